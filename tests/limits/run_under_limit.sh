#!/usr/bin/env bash
# Runs PROGRAM on CASE.in under a virtual memory limit of LIMIT_KB, and
# expects: status 1, nothing on standard error, and on standard output the
# text of CASE.before (what was written before memory ran out, flushed)
# followed by exactly one of the three allocation messages.
#   run_under_limit.sh PROGRAM CASE LIMIT_KB
set -uo pipefail
program=$1
case=$2
limit_kb=$3
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

(ulimit -v "$limit_kb" && exec "$program") <"$case.in" >"$out" 2>"$err"
status=$?

before=$(cat "$case.before" 2>/dev/null; echo x)
before=${before%x}
actual=$(cat "$out"; echo x)
actual=${actual%x}
ok=1
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; ok=0; }
[ ! -s "$err" ] || { echo "standard error is not empty:"; head -c 2000 "$err"; ok=0; }
case "$actual" in
  "$before"'Failed to allocate a node'$'\n' | \
  "$before"'Failed to allocate a value node'$'\n' | \
  "$before"'Failed to allocate list node'$'\n') ;;
  *) echo "standard output is not the expected text and an allocation message:"
     printf '%s' "$actual" | head -c 2000; ok=0 ;;
esac
[ "$ok" -eq 1 ]
