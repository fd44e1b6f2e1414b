#!/usr/bin/env bash
# Runs every golden case that ends with status 0 under valgrind's memcheck:
# any invalid access, any use of an undefined value, any block definitely or
# indirectly lost, or a slab of records still in use at exit fails the case.
# The last one matters: records come from slabs that go back to the heap only
# when the last record is released, so a leaked node keeps its slab, which is
# still reachable, in use at exit. (The one other block left at exit is the
# C++ runtime's emergency exception pool.)
# Output is compared too, so a case that valgrind changes is caught.
#   tests/valgrind.sh [path/to/polyprim]      (default: build/polyprim)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/polyprim}
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

log=$(mktemp)
actual=$(mktemp)
trap 'rm -f "$log" "$actual"' EXIT
failed=0
checked=0
for input in "$root"/tests/golden/*.in; do
  case=${input%.in}
  [ "$(tr -d '[:space:]' <"$case.status")" = 0 ] || continue
  checked=$((checked + 1))
  valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
           --errors-for-leak-kinds=definite,indirect --log-file="$log" \
           "$program" <"$input" >"$actual" 2>/dev/null
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL $(basename "$case"): status $status (99: memcheck found errors)"
    cat "$log"
    failed=$((failed + 1))
  elif grep -q 'allocate_record' "$log"; then
    echo "FAIL $(basename "$case"): records still in use at exit"
    grep -A3 'HEAP SUMMARY' "$log"
    failed=$((failed + 1))
  elif ! cmp -s "$actual" "$case.out"; then
    echo "FAIL $(basename "$case"): output differs from $(basename "$case").out"
    failed=$((failed + 1))
  fi
done
echo "valgrind: $checked cases, $failed failed"
[ "$failed" -eq 0 ]
