#!/bin/sh
# Builds the Windows zip from the cross build and checks what it holds: the tool, the example
# list and the README with CR LF line ends.
# usage: zip_test.sh WINDOWS_BUILD_DIR CMAKE
set -eu
build=$1
cmake=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G ZIP -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
zip="$scratch/package/vornak-0.70-windows-x86_64.zip"
mkdir "$scratch/root"
(cd "$scratch/root" && "$cmake" -E tar xf "$zip")
top="$scratch/root/vornak-0.70-windows-x86_64"
for name in vornak.exe README.txt addresses.txt; do
  [ -f "$top/$name" ] || { echo "missing from the zip: $name"; exit 1; }
done
lf=$(tr -cd '\n' <"$top/README.txt" | wc -c)
crlf=$(grep -c "$(printf '\r')\$" "$top/README.txt" || true)
[ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] || { echo "README.txt: $lf lines, $crlf with CR LF"; exit 1; }
