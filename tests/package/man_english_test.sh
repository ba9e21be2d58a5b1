#!/bin/sh
# The English page as man renders it: registry keys whole on their lines, so that a copied key
# is right, and no word hyphenated at a line end.
# usage: man_english_test.sh GROFF PAGE
set -eu
shown=$("$1" -Kutf8 -Tutf8 -man -rLL=78n "$2" 2>&1 | sed 's/.\x08//g')
keys=$(printf '%s\n' "$shown" | grep -c 'HKEY_' || true)
whole=$(printf '%s\n' "$shown" | grep -c -e 'HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast\\' \
  -e 'HKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast\\' || true)
[ "$keys" -gt 0 ] && [ "$keys" -eq "$whole" ] || { echo "a registry key is broken across lines:"; printf '%s\n' "$shown" | grep -A1 'HKEY_'; exit 1; }
if printf '%s\n' "$shown" | grep -n -E '(‐|[a-z]-)$'; then
  echo "hyphenated at a line end"
  exit 1
fi
