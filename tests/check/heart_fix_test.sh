#!/bin/sh
# heart_fix_test.sh: the heart as a person types it, implicit products and
# fractions, turned by --fix into text that polyprim reads as the heart of
# the gallery: the same primitive, byte for byte.
# Usage: heart_fix_test.sh POLYPRIM_CHECK POLYPRIM SOURCE_DIR
set -eu
check=$1 polyprim=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$check" --fix "$source/tests/check_golden/heart_typed_naturally.in" > "$work/fixed.txt"
"$polyprim" < "$work/fixed.txt" > "$work/fixed.out"
"$polyprim" < "$source/examples/heart.txt" > "$work/gallery.out"
if ! cmp -s "$work/fixed.out" "$work/gallery.out"; then
  echo "the fixed heart gives another primitive; fixed text:"
  cat "$work/fixed.txt"
  diff "$work/gallery.out" "$work/fixed.out" || true
  exit 1
fi
