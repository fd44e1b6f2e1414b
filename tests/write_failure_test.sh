#!/bin/sh
# write_failure_test.sh: a run whose standard output cannot be written ends
# with status 1 and one line naming the error on standard error, whether the
# run had succeeded (status 0) or failed (status 1), and whether the bytes
# fit the output buffer or the buffer filled earlier in the run.
# Exits with 77, a skip, where there is no /dev/full. The message begins
# with the program's own name. With "primitives" as the third argument only
# runs that write a primitive are tried (polyprim-check writes its
# diagnostics of a failed parse on standard error too); with "options" only
# --help and --version (polyprim-studio reads no expression).
# Usage: write_failure_test.sh PROGRAM SOURCE_DIR [primitives|options]
set -eu
program=$1 source=$2 only=${3:-}
program_name=$(basename "$program")
[ -c /dev/full ] || { echo "no /dev/full: write failures not checked"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '(x+y+z+1)^34.' > "$work/larger_than_the_buffer.in"
printf 'x + * y.' > "$work/syntax_error.in"

failures=0
# expect NAME INPUT HOW MESSAGE [ARGUMENTS...]: runs the program with the
# arguments on INPUT with standard output on /dev/full (HOW full) or closed
# (HOW closed).
expect() {
  name=$1 input=$2 how=$3 want="$program_name: cannot write standard output: $4"
  shift 4
  status=0
  if [ "$how" = full ]; then
    "$program" "$@" < "$input" > /dev/full 2> "$work/err" || status=$?
  else
    "$program" "$@" < "$input" >&- 2> "$work/err" || status=$?
  fi
  got=$(cat "$work/err")
  lines=$(wc -l < "$work/err")
  if [ "$status" -ne 1 ] || [ "$got" != "$want" ] || [ "$lines" -ne 1 ]; then
    echo "$name: status $status (want 1), standard error:"
    cat "$work/err"
    echo "want: $want"
    failures=$((failures + 1))
  fi
}

if [ "$only" != options ]; then
  expect "primitive on a full disk" "$source/examples/sphere.txt" full "No space left on device"
  expect "primitive with output closed" "$source/examples/sphere.txt" closed "Bad file descriptor"
  if [ "$only" != primitives ]; then
    expect "syntax error on a full disk" "$work/syntax_error.in" full "No space left on device"
    expect "syntax error with output closed" "$work/syntax_error.in" closed "Bad file descriptor"
  fi
  expect "buffer filled before the end" "$work/larger_than_the_buffer.in" full "No space left on device"
fi
# The companions' help and version are output too.
if [ -n "$only" ]; then
  expect "help on a full disk" /dev/null full "No space left on device" --help
  expect "version with output closed" /dev/null closed "Bad file descriptor" --version
fi
[ "$failures" -eq 0 ]
