#!/usr/bin/env bash
# long_run.sh: the differential test on many cases, one process per core.
# Usage: tests/differential/long_run.sh [PROGRAM [CASES [SEED [JOBS [REFERENCE]]]]]
# REFERENCE, the term-by-term program (by default polyprim_tree beside the
# tests of PROGRAM's build), judges the powers of sums above 34.
# Worker w runs the cases w*CASES/JOBS onwards of SEED, so a failure it
# reports replays with:
#   differential.py --seed SEED --first K --count 1 --reference REFERENCE.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:-$here/../../build/polyprim}")"
cases="${2:-20000}"
seed="${3:-1}"
jobs="${4:-$(nproc)}"
reference="$(realpath "${5:-$(dirname "$program")/tests/polyprim_tree}")"
logs="$(mktemp -d)"

share=$(( (cases + jobs - 1) / jobs ))
started=$SECONDS
pids=()
for (( w = 0; w < jobs; w++ )); do
  first=$(( w * share ))
  count=$(( cases - first < share ? cases - first : share ))
  (( count > 0 )) || break
  python3 "$here/differential.py" --program "$program" --reference "$reference" --seed "$seed" \
    --first "$first" --count "$count" >"$logs/$w.log" 2>&1 &
  pids+=($!)
done

failed=0
for (( w = 0; w < ${#pids[@]}; w++ )); do
  wait "${pids[$w]}" || failed=1
done
# Failure reports as they are; the workers' counts summed into one summary.
cat "$logs"/*.log | grep -v '^seed \|^  \(kinds\|forms\):' || true
cat "$logs"/*.log | awk -v cases="$cases" -v seed="$seed" -v jobs="$jobs" -v took=$(( SECONDS - started )) '
  /^seed / { differences += $5 }
  /^  (kinds|forms):/ {
    sub(/^  [a-z]+: /, "")
    n = split($0, items, ", ")
    for (i = 1; i <= n; i++) {
      label = items[i]; sub(/ [0-9]+$/, "", label)
      value = items[i]; sub(/.* /, "", value)
      total[label] += value
    }
  }
  END {
    printf "long run: %d cases of seed %d on %d processes, %d differences, %d s\n", cases, seed, jobs, differences, took
    for (label in total) printf "  %s %d\n", label, total[label]
  }' | sort
echo "logs in $logs"
exit $failed
