#!/bin/sh
# check_memory.sh: peak resident memory of polyprim-check against polyprim's
# on the long sums, where the reader's notes (every token's place) are the
# most it holds beyond polyprim's tree. GNU time's maximum resident set
# size, one run each; the goal is at most twice polyprim's.
#   bench/check_memory.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
python3 "$here/make_inputs.py"
[ -x /usr/bin/time ] || { echo "GNU time is missing (apt-get install time)" >&2; exit 1; }
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
printf '| input | polyprim | polyprim-check | ratio |\n|---|---|---|---|\n'
for name in sum_1m random_sum_1m random_sum_200k; do
  input=$here/inputs/$name.txt
  plain=$(peak_kb "$build/polyprim" < "$input")
  check=$(peak_kb "$build/polyprim-check" "$input")
  awk -v n="$name" -v p="$plain" -v c="$check" \
      'BEGIN { printf "| %s | %.0f MB | %.0f MB | %.2fx |\n", n, p / 1024, c / 1024, c / p }'
done
