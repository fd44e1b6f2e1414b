#!/usr/bin/env bash
# Times polyprim on every input of bench/inputs with hyperfine (median of
# repeated whole-process runs) and reports the peak resident memory of one
# run (GNU time). Prints a markdown table; nothing here asserts a timing.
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

printf '| input | median wall time | peak memory |\n|---|---|---|\n'
for name in "${inputs[@]}"; do
  input=$here/inputs/$name.txt
  # hyperfine 1.15 has no --input: let a shell do the redirection, and
  # hyperfine subtracts the shell start-up from its figures itself.
  hyperfine --style none --warmup 2 --min-runs 10 --output null \
            --export-json "$results/$name.json" "$program < $input" >/dev/null
  median=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.2f ms" % (1000*r["median"]))' "$results/$name.json")
  peak_kb=$(/usr/bin/time -f %M "$program" <"$input" 2>&1 >/dev/null | tail -n 1)
  printf '| %s | %s | %s MB |\n' "$name" "$median" "$(python3 -c "print('%.1f' % ($peak_kb/1024))")"
done
