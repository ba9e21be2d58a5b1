#!/bin/sh
# Builds a release package twice from the same sources, copied into two folders of different
# names and built some seconds apart, and compares the two byte for byte: neither the time nor
# the folder may show in the package.
# usage: reproducible_test.sh SOURCE_DIR PACKAGE_FILE [CMAKE_ARGUMENT...]
set -eu
source=$1
package=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The commit's time, as a checkout would give it; the copies have no git history.
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 1797724800)

build() {
  folder=$scratch/$1
  mkdir -p "$folder/src"
  (cd "$source" && tar -c --exclude=./build --exclude=./.git -f - .) | tar -x -C "$folder/src" -f -
  { SOURCE_DATE_EPOCH=$epoch cmake -S "$folder/src" -B "$folder/build" -DBUILD_TESTING=OFF "$@" &&
    cmake --build "$folder/build" -j 4 &&
    (cd "$folder/build" && SOURCE_DATE_EPOCH=$epoch cpack -B "$folder/build/package"); } >"$scratch/log" 2>&1 ||
    { cat "$scratch/log"; exit 1; }
}

build first "$@"
sleep 2
build second-folder-of-another-length "$@"
cmp "$scratch/first/build/package/$package" "$scratch/second-folder-of-another-length/build/package/$package" || {
  echo "$package differs between two builds in two folders"
  exit 1
}
