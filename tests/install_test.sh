#!/bin/sh
# install_test.sh: installs a build into a fresh prefix and checks the layout
# (bin/, share/man/man1/) and that the installed programs run an example;
# the studio too, where the build made it.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -eu
cmake=$1 build=$2 source=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

status=0
for file in bin/polyprim bin/polyprim-check share/man/man1/polyprim.1 share/man/man1/polyprim-check.1; do
  if [ ! -f "$prefix/$file" ]; then
    echo "not installed: $file"
    status=1
  fi
done
for program in polyprim polyprim-check; do
  if [ ! -x "$prefix/bin/$program" ]; then
    echo "bin/$program is not executable"
    exit 1
  fi
done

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
# polyprim-check writes the same primitive, reading the file operand.
if ! "$prefix/bin/polyprim-check" "$source/examples/sphere.txt" | cmp -s - "$source/tests/gallery/sphere.out"; then
  echo "installed polyprim-check wrote something else for examples/sphere.txt"
  status=1
fi
# The studio reads each text with the polyprim-check beside it, so both must
# land in one folder.
if [ -x "$build/polyprim-studio" ]; then
  for file in bin/polyprim-studio share/man/man1/polyprim-studio.1; do
    if [ ! -f "$prefix/$file" ]; then
      echo "not installed: $file"
      status=1
    fi
  done
  if ! "$prefix/bin/polyprim-studio" --help >/dev/null; then
    echo "installed polyprim-studio --help failed"
    status=1
  fi
fi
exit $status
