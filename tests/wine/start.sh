#!/bin/sh
# Sets up Wine for the suite: the prefix, a Japanese locale generated into the build tree, and
# one wineserver that stays up until wine.stop. Wine's output goes to a log file, not a pipe:
# its helper processes can hold a pipe open long after the command has ended.
# usage: start.sh BUILD_DIR LOCALEDEF WINESERVER WINE   (WINEPREFIX and HOME set by the caller)
set -eu
build=$1
localedef=$2
wineserver=$3
wine=$4
log=$build/wine.log
mkdir -p "$build/locale" "$WINEPREFIX" "$HOME"
"$localedef" -i ja_JP -f UTF-8 "$build/locale/ja_JP.UTF-8"
# A server left running by an earlier suite would refuse to start a persistent one.
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w >/dev/null 2>&1 || true
"$wineserver" -p </dev/null >"$log" 2>&1 || { cat "$log"; exit 1; }
"$wine" wineboot -i </dev/null >>"$log" 2>&1 || { cat "$log"; exit 1; }
