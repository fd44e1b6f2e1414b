#!/usr/bin/env bash
# Times polyprim-check --png beside a peer renderer, Debian's
# surf-alggeo-nox (an algebraic-surface renderer), in one hyperfine run per
# surface: both at 512x512 on one processor (the peer with its default
# settings), polyprim-check at one ray a pixel and at 2x2, and on all
# processors at one ray. Prints a markdown table; asserts nothing.
#   bench/peer_render.sh [path/to/polyprim-check]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/polyprim-check}
for tool in hyperfine surf-alggeo-nox taskset; do
  command -v "$tool" >/dev/null || { echo "peer_render.sh: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The one-thread runs of both programs share the first processor this shell
# may use, so a busy or idle processor favours neither.
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')

# name, then the expression (polyprim's input less its full stop)
surfaces=(
  "Chmutov octic|$(sed -n '1,/\.$/p' "$here/../examples/chmutov8.txt" | tr -d '\n' | sed 's/\.$//')"
  "x^20+y^20+z^20-1|x^20+y^20+z^20-1"
  "x^30+y^30+z^30-1|x^30+y^30+z^30-1"
  "dense order 34|(x^2+y^2+z^2-1)*(x^32-y^16*z^16)-0.01"
)

printf '| surface | peer, 1 thread | 1 thread, 1 ray | 1 thread, 2x2 | all threads, 1 ray |\n|---|---|---|---|---|\n'
for entry in "${surfaces[@]}"; do
  name=${entry%%|*}
  expression=${entry#*|}
  echo "$expression." >"$work/input.txt"
  printf 'width = 512;\nheight = 512;\nsurface = %s;\nclear_screen;\ndraw_surface;\nfilename = "%s";\ncolor_file_format = ppm;\nsave_color_image;\n' \
    "$expression" "$work/peer.ppm" >"$work/peer.pic"
  check="$program --png $work/out.png --size 512x512"
  hyperfine --style none --warmup 1 --runs 5 --output null --export-json "$work/times.json" \
    "taskset -c $cpu surf-alggeo-nox -q $work/peer.pic" \
    "taskset -c $cpu $check --threads 1 --rays 1 $work/input.txt" \
    "taskset -c $cpu $check --threads 1 --rays 4 $work/input.txt" \
    "$check --rays 1 $work/input.txt" >/dev/null 2>&1
  times=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(" | ".join("%.3f s" % x["median"] for x in r))' "$work/times.json")
  printf '| %s | %s |\n' "$name" "$times"
done
