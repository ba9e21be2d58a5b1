#!/bin/sh
# Builds a release zip from a cross build and checks what it holds: every named file, and the
# README with CR LF line ends.
# usage: zip_test.sh BUILD_DIR CMAKE ZIP TOP README [FILE...]
#   ZIP: the zip's file name; TOP: the folder inside it that holds the files, or . for none.
set -eu
build=$1
cmake=$2
zip=$3
top=$4
readme=$5
shift 5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G ZIP -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
mkdir "$scratch/root"
(cd "$scratch/root" && "$cmake" -E tar xf "$scratch/package/$zip")
for name in "$readme" "$@"; do
  [ -f "$scratch/root/$top/$name" ] || { echo "missing from the zip: $name"; ls -R "$scratch/root"; exit 1; }
done
expected=$(printf '%s\n' "$readme" "$@" | sort)
found=$(cd "$scratch/root/$top" && find . -type f | sed 's|^\./||' | sort)
[ "$expected" = "$found" ] || { echo "the zip holds other files:"; echo "$found"; exit 1; }
lf=$(tr -cd '\n' <"$scratch/root/$top/$readme" | wc -l)
crlf=$(grep -c "$(printf '\r')\$" "$scratch/root/$top/$readme" || true)
[ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] || { echo "$readme: $lf lines, $crlf with CR LF"; exit 1; }
