#!/usr/bin/env bash
# Times the streaming expansion on the inputs it was built for, beside the
# term-by-term program where that can finish: products of 10, 12 and 14
# planes with one-decimal coefficients, ((x+y+z+1)^2)^17 and the
# 200,000-monomial sum. Wall time by hyperfine (median), peak memory by GNU
# time. Prints a markdown table; asserts nothing.
#   bench/stream_targets.sh [build directory]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/both_programs.sh" "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
def planes(n):
    rng = random.Random(10)
    factors = []
    for _ in range(n):
        a, b, c, d = [rng.choice([-1, 1]) * rng.randint(1, 19) / 10 for _ in range(4)]
        factors.append("(%.1f*x + %.1f*y + %.1f*z + %.1f)" % (a, b, c, d))
    return "*".join(factors).replace("+ -", "- ") + ".\n"
for n in (10, 12, 14):
    open("%s/decimal_planes_%d.txt" % (sys.argv[1], n), "w").write(planes(n))
PY
cp "$here/inputs/square_to_the_17th.txt" "$here/inputs/random_sum_200k.txt" "$work/"

median_ms() {
  hyperfine --style none --warmup 1 --min-runs "$2" --max-runs 20 --export-json "$work/run.json" "$1" >/dev/null 2>&1
  python3 -c 'import json,sys; print("%.1f ms" % (1000 * json.load(open(sys.argv[1]))["results"][0]["median"]))' "$work/run.json"
}
peak_mb() { /usr/bin/time -f %M sh -c "$1 >/dev/null" 2>&1 | tail -n 1 | awk '{printf "%.0f MB", $1 / 1024}'; }

printf '| input | polyprim | peak | polyprim_tree | peak |\n|---|---|---|---|---|\n'
# name, then whether the tree program should run too (14 planes: 4.5 GB, a minute)
for entry in "decimal_planes_10 tree" "decimal_planes_12 tree" "decimal_planes_14 none" \
             "square_to_the_17th tree" "random_sum_200k tree"; do
  read -r name with_tree <<<"$entry"
  input=$work/$name.txt
  row="| $name | $(median_ms "$program < $input" 5) | $(peak_mb "$program < $input")"
  if [ "$with_tree" = tree ]; then
    row="$row | $(median_ms "$tree < $input" 3) | $(peak_mb "$tree < $input") |"
  else
    row="$row | not run | |"
  fi
  echo "$row"
done
