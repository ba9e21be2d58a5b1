#!/bin/sh
# Builds the Debian package, unpacks it into a scratch root and runs the installed tool on the
# installed example list; the documents for users are installed, those for developers are not,
# and every link of an installed document leads to an installed file; lintian must find nothing
# to report.
# usage: deb_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/package/vornak_*_amd64.deb)
case "$deb" in */vornak_"$version"_amd64.deb) ;; *) echo "unexpected package name: $deb"; exit 1 ;; esac
dpkg-deb -x "$deb" "$scratch/root"

for path in usr/bin/vornak usr/share/man/man1/vornak.1.gz usr/share/man/ja/man1/vornak.1.gz \
            usr/share/doc/vornak/copyright usr/share/doc/vornak/examples/addresses.txt; do
  [ -e "$scratch/root/$path" ] || { echo "missing from the package: /$path"; exit 1; }
done
docs=$scratch/root/usr/share/doc/vornak
for name in README formats guarantees windows dos; do
  for language in "" .ja; do
    [ -e "$docs/$name$language.md.gz" ] || { echo "missing from the package: $name$language.md.gz"; exit 1; }
  done
done
for name in building performance; do
  ! ls "$docs" | grep -q "^$name" || { echo "a document for developers in the package: $(ls "$docs" | grep "^$name")"; exit 1; }
done
# Links as a reader follows them where the documents are installed: relative to the document,
# to a file that is there (an anchor or an address needs no file).
for doc in "$docs"/*.md.gz; do
  for target in $(zcat "$doc" | tr '\n' ' ' | grep -o -E '\]\([^)#]+' | sed 's/^](//' | grep -v -E '^[a-z]+:'); do
    [ -e "$docs/$target" ] || { echo "${doc##*/}: the link to $target leads nowhere where it is installed"; exit 1; }
  done
done
zcat "$scratch/root/usr/share/man/ja/man1/vornak.1.gz" | grep -q '^\.SH 名前$' ||
  { echo "the Japanese manual page is not the one installed"; exit 1; }

mkdir "$scratch/run"
cd "$scratch/run"
"$scratch/root/usr/bin/vornak" "$scratch/root/usr/share/doc/vornak/examples/addresses.txt" >out
expected=$(printf '255.255.255.255,192.168.0.255,192.168.1.255,192.168.10.255,10.1.255.255,172.16.3.255\r\n')
[ "$(cat ip.lst)" = "$expected" ] || { echo "ip.lst is wrong:"; od -c ip.lst; exit 1; }
[ "$(od -An -tx1 ip_bcast | tr -d ' \n')" = "0006ffffffffc0a800ffc0a801ffc0a80aff0a01ffffac1003ff" ] || { echo "ip_bcast is wrong"; exit 1; }

if command -v lintian >/dev/null; then
  lintian --pedantic --fail-on error,warning,info,pedantic "$deb"
else
  echo "lintian not installed: package not linted"
fi
