#!/usr/bin/env bash
# Runs PROGRAM on CASE.in under a memory limit, and expects: status 1, nothing
# on standard error, and on standard output the text of CASE.before (what was
# written before memory ran out, flushed) followed by exactly one of the three
# allocation messages.
#   run_under_limit.sh PROGRAM CASE LIMIT_KB [address-space|control-group]
# address-space (the default) sets the limit with ulimit -v. control-group
# runs the program in a new control group whose memory limit is LIMIT_KB, as
# a container's is; that needs root and a writable memory controller (cgroup
# v2, or v1's memory hierarchy), and the test is skipped (77) without them.
set -uo pipefail
program=$1
case=$2
limit_kb=$3
kind=${4:-address-space}
out=$(mktemp)
err=$(mktemp)
group=
cleanup() {
  rm -f "$out" "$err"
  [ -z "$group" ] || rmdir "$group" 2>/dev/null || true
}
trap cleanup EXIT

# A new group with the limit, in $group, and the file that sets it. Under v2
# the group goes below the root, where the memory controller can be enabled
# for children; under v1, below the group this script runs in.
make_limited_group() {
  [ "$(id -u)" -eq 0 ] || return 1
  local parent
  if grep -qw memory /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
    parent=/sys/fs/cgroup
    grep -qw memory "$parent/cgroup.subtree_control" || echo +memory >"$parent/cgroup.subtree_control" || return 1
    group=$(mktemp -d "$parent/polyprim_limit.XXXXXX") || return 1
    echo $((limit_kb * 1024)) >"$group/memory.max" || return 1
    [ ! -e "$group/memory.swap.max" ] || echo 0 >"$group/memory.swap.max" || return 1
  else
    local line
    line=$(grep -E '^[0-9]+:([^:]*,)?memory(,[^:]*)?:' /proc/self/cgroup) || return 1
    parent=/sys/fs/cgroup/memory${line#*:*:}
    [ -w "$parent" ] || return 1
    group=$(mktemp -d "$parent/polyprim_limit.XXXXXX") || return 1
    echo $((limit_kb * 1024)) >"$group/memory.limit_in_bytes" || return 1
    [ ! -e "$group/memory.memsw.limit_in_bytes" ] ||
      echo $((limit_kb * 1024)) >"$group/memory.memsw.limit_in_bytes" 2>/dev/null || true
  fi
}

case $kind in
  address-space)
    (ulimit -v "$limit_kb" && exec "$program") <"$case.in" >"$out" 2>"$err"
    status=$? ;;
  control-group)
    if ! make_limited_group; then
      echo "no control group with a memory limit can be made here: skipped"
      exit 77
    fi
    # The shell moves itself into the group, then becomes the program.
    sh -c 'echo $$ >"$1/cgroup.procs" && exec "$2"' sh "$group" "$program" <"$case.in" >"$out" 2>"$err"
    status=$? ;;
  *) echo "unknown kind of limit: $kind"; exit 2 ;;
esac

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
