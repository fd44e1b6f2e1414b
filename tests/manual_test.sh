#!/bin/sh
# manual_test.sh: renders the manual page and fails on any warning that groff
# (and man, when present) reports. Exits with 77, a skip, without groff.
# Usage: manual_test.sh PAGE
set -eu
page=$1

if ! command -v groff >/dev/null 2>&1; then
  echo "groff is not installed (apt-get install groff-base): manual page not checked"
  exit 77
fi
warnings=$(groff -man -ww -z "$page" 2>&1)
if command -v man >/dev/null 2>&1; then
  from_man=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$from_man" ] || warnings=$(printf '%s\n%s' "$warnings" "$from_man")
fi
if [ -n "$warnings" ]; then
  echo "$page renders with warnings:"
  echo "$warnings"
  exit 1
fi
