#!/bin/sh
# same_primitive_test.sh: polyprim-check writes polyprim's standard output,
# byte for byte, on inputs whose bytes hang on the shape of the parsed tree
# (the merging in plain doubles beyond the streaming limit follows it down to
# the last digits), so both programs must parse alike.
# Usage: same_primitive_test.sh POLYPRIM POLYPRIM_CHECK INPUT...
set -eu
polyprim=$1 check=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for input in "$@"; do
  "$polyprim" < "$input" > "$work/polyprim.out" || true
  "$check" "$input" > "$work/check.out" 2> /dev/null || true
  if ! cmp -s "$work/polyprim.out" "$work/check.out"; then
    echo "$input: polyprim-check's standard output differs from polyprim's:"
    diff "$work/polyprim.out" "$work/check.out" | head -20
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
