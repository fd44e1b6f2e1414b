#!/bin/sh
# install_test.sh: installs a build into a fresh prefix and checks the layout
# (bin/, share/man/man1/) and that the installed program runs an example.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -eu
cmake=$1 build=$2 source=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

status=0
for file in bin/polyprim share/man/man1/polyprim.1; do
  if [ ! -f "$prefix/$file" ]; then
    echo "not installed: $file"
    status=1
  fi
done
if [ ! -x "$prefix/bin/polyprim" ]; then
  echo "bin/polyprim is not executable"
  exit 1
fi

# The installed program must not depend on anything left in the build tree.
actual=$prefix/sphere.out
"$prefix/bin/polyprim" < "$source/examples/sphere.txt" > "$actual" || {
  echo "installed polyprim failed on examples/sphere.txt (status $?)"
  exit 1
}
if ! cmp -s "$actual" "$source/tests/gallery/sphere.out"; then
  echo "installed polyprim wrote, for examples/sphere.txt:"
  cat "$actual"
  echo "expected:"
  cat "$source/tests/gallery/sphere.out"
  status=1
fi
exit $status
