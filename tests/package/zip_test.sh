#!/bin/sh
# Builds a release zip from a cross build and checks what it holds: exactly the named files,
# and each README with CR LF line ends in the encoding its readers' editors take.
# usage: zip_test.sh BUILD_DIR CMAKE ZIP TOP ENCODING FILE...
#   ZIP: the zip's file name; TOP: the folder inside it that holds the files, or . for none;
#   ENCODING: UTF-8-BOM or CP932, for the files whose names begin with README.
set -eu
build=$1
cmake=$2
zip=$3
top=$4
encoding=$5
shift 5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G ZIP -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
mkdir "$scratch/root"
(cd "$scratch/root" && "$cmake" -E tar xf "$scratch/package/$zip")
expected=$(printf '%s\n' "$@" | sort)
found=$(cd "$scratch/root/$top" && find . -type f | sed 's|^\./||' | sort)
[ "$expected" = "$found" ] || { echo "the zip holds:"; echo "$found"; echo "expected:"; echo "$expected"; exit 1; }

for name in "$@"; do
  case $name in README*) ;; *) continue ;; esac
  file="$scratch/root/$top/$name"
  lf=$(tr -cd '\n' <"$file" | wc -c)
  crlf=$(grep -c "$(printf '\r')\$" "$file" || true)
  [ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] || { echo "$name: $lf lines, $crlf with CR LF"; exit 1; }
  case $encoding in
    UTF-8-BOM)
      [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] || { echo "$name: no byte order mark"; exit 1; }
      text=$(iconv -f UTF-8 -t UTF-8 "$file") || { echo "$name: not UTF-8"; exit 1; } ;;
    CP932)
      text=$(iconv -f CP932 -t UTF-8 "$file") || { echo "$name: not Shift_JIS"; exit 1; } ;;
  esac
  # Every README quotes the success message; it must read back as the Japanese it is.
  case $text in *設定ファイルは正常に作成されました*) ;; *) echo "$name: the messages do not read back"; exit 1 ;; esac
  # Plain text for a DOS screen or Notepad: 78 columns (a Japanese character takes two, as its
  # two Shift_JIS bytes), no Markdown, and the names this zip gives its files.
  wide=$(printf '%s\n' "$text" | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//' | iconv -f UTF-8 -t CP932 | awk 'length($0) > 78' | wc -l)
  [ "$wide" -eq 0 ] || { echo "$name: $wide lines wider than 78 columns"; exit 1; }
  case $text in *'```'*|*'README.ja.md'*|*'examples/addresses.txt'*|*'](http'*) echo "$name: Markdown or a name the zip does not use"; exit 1 ;; esac
  for file in "$@"; do
    case $file in README*|*.EXE|*.exe) continue ;; esac
    case $text in *"$file"*) ;; *) echo "$name: does not name $file"; exit 1 ;; esac
  done
done
