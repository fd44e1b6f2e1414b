#!/usr/bin/env bash
# Builds the libFuzzer target with clang, AddressSanitizer and UBSan:
#   fuzz/build.sh [output directory]      (default: build-fuzz)
# It links the library's sources as the CMake build lists them and
# polyprim-check's (without its main() and its picture file, which needs
# libpng; the option readers of the preview come along), except the four
# files whose fuzz-build replacements are in fuzz/: the exit point, the
# record heap, operator new and the float traps. Their memory budgets count
# what one run holds, where the program's looks at the whole process.
# Streaming stops at 2^22 summands here, not 2^30, so that an input streams
# within the fuzzer's time limit under the sanitizers; larger input that the
# program would stream goes to the tree, which runs out of the fuzz build's
# memory budget quickly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
mkdir -p "$out"
cmake -DOUTPUT="$out/library_sources.txt" -P "$root/fuzz/list_sources.cmake"
mapfile -t sources < <(grep -v -e '/program_exit\.cpp$' -e '/record_heap\.cpp$' -e '/budgeted_new\.cpp$' \
                            -e '/float_traps\.cpp$' \
                            "$out/library_sources.txt")
mapfile -t -O "${#sources[@]}" sources < <(find "$root/src/check" -name '*.cpp' ! -name main.cpp ! -name picture.cpp | sort)
sources+=("$root/src/preview/option_text.cpp")
# With nlohmann-json the JSON diagnostics are built too, and the target reads
# a fixed text's diagnostics in that form.
json_flags=()
[ -f /usr/include/nlohmann/json.hpp ] && json_flags=(-DPOLYPRIM_JSON_DIAGNOSTICS)
clang++ -std=c++17 -O1 -g -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror -DPOLYPRIM_STREAM_LIMIT_BITS=22 -DPOLYPRIM_STREAM_PAST_LIMIT=0 "${json_flags[@]}" \
        -I"$root/src" -I"$root" \
        "${sources[@]}" "$root"/fuzz/*.cpp ${FUZZ_EXTRA_SOURCES:-} -o "$out/polyprim_fuzz"
echo "$out/polyprim_fuzz"
