#!/usr/bin/env bash
# Builds the libFuzzer target with clang, AddressSanitizer and UBSan:
#   fuzz/build.sh [output directory]      (default: build-fuzz)
# It links the program's own sources, polyprim-check's among them, except the
# main() functions, the renderer in src/preview/ and the three files whose
# fuzz-build replacements are in fuzz/: the exit point, the record heap and
# the float traps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
mkdir -p "$out"
mapfile -t sources < <(find "$root/src" -name '*.cpp' ! -path '*/src/preview/*' ! -name main.cpp ! -name program_exit.cpp \
                            ! -name record_heap.cpp ! -name float_traps.cpp | sort)
clang++ -std=c++17 -O1 -g -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -Wall -Wextra -Wpedantic -Wshadow -Werror \
        -I"$root/src" -I"$root" \
        "${sources[@]}" "$root"/fuzz/*.cpp ${FUZZ_EXTRA_SOURCES:-} -o "$out/polyprim_fuzz"
echo "$out/polyprim_fuzz"
