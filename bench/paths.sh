#!/usr/bin/env bash
# Times the term-by-term expansion (the test-only polyprim_tree) beside the
# program, which merges wherever its analysis allows, on the same inputs in
# one hyperfine run per input. Prints markdown tables; asserts nothing.
#   bench/paths.sh [build directory]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/both_programs.sh" "$@"
# More planes from the same generator as product_of_10_planes; the golden
# product of 20 planes has coefficients small enough for the exact path.
python3 - "$here" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import make_inputs
for n in (12, 20):
    make_inputs.write("product_of_%d_planes" % n, make_inputs.planes(n))
PY
cp "$here/../tests/golden/product_of_20_planes.in" "$here/inputs/product_of_20_small_planes.txt"

# name, then whether the tree program can finish it in memory
cases=(
  "product_of_10_planes tree"
  "product_of_12_planes tree"
  "product_of_20_small_planes none"
  "product_of_20_planes none"
  "square_to_the_17th tree"
)
for entry in "${cases[@]}"; do
  read -r name with_tree <<<"$entry"
  input=$here/inputs/$name.txt
  commands=("$program < $input")
  names=(polyprim)
  if [ "$with_tree" = tree ]; then
    commands=("$tree < $input" "${commands[@]}")
    names=(polyprim_tree "${names[@]}")
  fi
  args=()
  for i in "${!commands[@]}"; do args+=(--command-name "${names[$i]}" "${commands[$i]}"); done
  echo "### $name"
  # The slow tree runs get few repetitions; the fast ones many.
  hyperfine --style none --warmup 1 --min-runs 3 --max-runs 20 --output null \
            --export-markdown /dev/stdout "${args[@]}" >/tmp/paths_bench.$$ 
  cat /tmp/paths_bench.$$
  rm -f /tmp/paths_bench.$$
  for i in "${!commands[@]}"; do
    peak_kb=$(/usr/bin/time -f %M sh -c "${commands[$i]} >/dev/null" 2>&1 | tail -n 1)
    echo "peak memory of ${names[$i]}: $((peak_kb / 1024)) MB"
  done
  echo
done
