#!/usr/bin/env bash
# Renders every examples/NAME.txt into doc/gallery/NAME.png with
# polyprim-check --png, at one size and from the default view, each clipped
# to the ball that its table row gives. The pictures are committed; running
# this again must leave them byte for byte as they are.
#   doc/gallery/render.sh [path/to/polyprim-check]     (default: build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${1:-$root/build/polyprim-check}
size=256x256

# The radius of the clipping ball: large enough to hold the shape, or, for
# the unbounded surfaces, the part of it worth seeing.
declare -A radius=(
  [sphere]=1.5
  [torus]=3.2
  [clebsch]=3
  [roman]=0.6
  [kummer]=2.5
  [fermat_quintic]=2
  [barth_sextic]=2.2
  [heart]=1.6
  [chmutov8]=1.8
)

for input in "$root"/examples/*.txt; do
  name=$(basename "$input" .txt)
  if [ -z "${radius[$name]:-}" ]; then
    echo "render.sh: no radius for examples/$name.txt: add it to the table" >&2
    exit 1
  fi
  "$program" --png "$here/$name.png" --size "$size" --radius "${radius[$name]}" "$input" >/dev/null
  echo "doc/gallery/$name.png"
done
