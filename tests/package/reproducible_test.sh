#!/bin/sh
# Builds a release package twice from the same sources, in the same folder and some seconds
# apart, and compares the two byte for byte.
# usage: reproducible_test.sh SOURCE_DIR PACKAGE_FILE [CMAKE_ARGUMENT...]
set -eu
source=$1
package=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

build() {
  rm -rf "$scratch/build"
  { cmake -S "$source" -B "$scratch/build" -DBUILD_TESTING=OFF "$@" &&
    cmake --build "$scratch/build" -j 4 &&
    (cd "$scratch/build" && cpack -B "$scratch/build/package"); } >"$scratch/log" 2>&1 ||
    { cat "$scratch/log"; exit 1; }
}

build "$@"
cp "$scratch/build/package/$package" "$scratch/first"
sleep 2
build "$@"
cmp "$scratch/first" "$scratch/build/package/$package" || {
  echo "$package differs between two builds"
  exit 1
}
