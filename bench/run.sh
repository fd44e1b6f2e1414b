#!/usr/bin/env bash
# Times polyprim on every input of bench/inputs with hyperfine (median of
# repeated whole-process runs), paired in the same hyperfine run with cat on
# the same input, the floor that process start-up and reading the bytes set;
# and reports the peak resident memory of one run (GNU time). Prints a
# markdown table; nothing here asserts a timing. power_32767 ends with the
# order message and status 1 by design, so failing statuses are ignored.
#   bench/run.sh [path/to/polyprim]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/polyprim}
python3 "$here/make_inputs.py"
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 1; }

inputs=(sphere torus power_of_sum_34 square_to_the_17th product_of_10_planes
        random_sum_200k sum_1m power_32767)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

printf '| input | median wall time | cat, same input | peak memory |\n|---|---|---|---|\n'
for name in "${inputs[@]}"; do
  input=$here/inputs/$name.txt
  # hyperfine 1.15 has no --input: let a shell do the redirection, and
  # hyperfine subtracts the shell start-up from its figures itself.
  hyperfine --style none --warmup 2 --min-runs 10 --ignore-failure --output null \
            --export-json "$results/$name.json" "$program < $input" "cat < $input" >/dev/null 2>&1
  times=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(" | ".join("%.2f ms" % (1000*x["median"]) for x in r))' "$results/$name.json")
  peak_kb=$( (/usr/bin/time -f %M "$program" <"$input" >/dev/null) 2>&1 | tail -n 1 || true)
  printf '| %s | %s | %s MB |\n' "$name" "$times" "$(python3 -c "print('%.1f' % ($peak_kb/1024))")"
done
