#!/bin/sh
# Builds a release zip from a cross build and checks what it holds: exactly the named files,
# and each README with CR LF line ends in the encoding its readers' editors take, written for
# the people who unpack the zip: how the tool runs on this platform, in its own reasons, and
# nothing about building, testing or other platforms (a table of their words for each zip),
# tables turned into lines of a list, Japanese lines broken where Japanese text may break and
# never between a number and its counter, the English README of the MS-DOS zip in ASCII for a
# DOS without Japanese, and the size of the program in the zip as it is.
# usage: zip_test.sh BUILD_DIR CMAKE ZIP TOP ENCODING FILE...
#   ZIP: the zip's file name; TOP: the folder inside it that holds the files, or . for none;
#   ENCODING: UTF-8-BOM or CP932, for the files whose names begin with README.
set -eu
# The READMEs are UTF-8 and Shift_JIS text, read as such whatever locale the suite runs in.
export LC_ALL=C.UTF-8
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
  case $name in *JA*|*ja*) japanese=yes ;; *) japanese=no ;; esac
  # Every README quotes the success message; it must read back as the text it is.
  if [ "$japanese" = yes ] || [ "$encoding" = UTF-8-BOM ]; then success=設定ファイルは正常に作成されました; else success='The setup files were written.'; fi
  case $text in *"$success"*) ;; *) echo "$name: the messages do not read back"; exit 1 ;; esac
  # Each platform's own reason for a folder in an output's place.
  case $encoding in UTF-8-BOM) own='vornak: ip_bcast: Access is denied' ;; *) own='vornak: ip_bcast: access denied' ;; esac
  printf '%s\n' "$text" | tr -d '\r' | tr -s ' \n' '  ' | grep -q -F "$own" ||
    { echo "$name: does not give this platform's own reason, $own"; exit 1; }
  # Plain text for a DOS screen or Notepad: 78 columns (a Japanese character takes two, as its
  # two Shift_JIS bytes), no Markdown, and the names this zip gives its files.
  wide=$(printf '%s\n' "$text" | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//' | iconv -f UTF-8 -t CP932 | awk 'length($0) > 78' | wc -l)
  [ "$wide" -eq 0 ] || { echo "$name: $wide lines wider than 78 columns"; exit 1; }
  case $text in *'```'*|*'README.ja.md'*|*'examples/addresses.txt'*|*'](http'*|*'<!--'*) echo "$name: Markdown or a name the zip does not use"; exit 1 ;; esac
  for file in "$@"; do
    case $file in README*|*.EXE|*.exe) continue ;; esac
    case $text in *"$file"*) ;; *) echo "$name: does not name $file"; exit 1 ;; esac
  done
  lines=$(printf '%s\n' "$text" | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//')
  # A DOS without Japanese shows every byte beyond ASCII as garbage.
  if [ "$encoding" = CP932 ] && [ "$japanese" = no ] && printf '%s\n' "$lines" | grep -n -P '[^\x00-\x7f]'; then
    echo "$name: not ASCII"; exit 1
  fi
  # Tables become lines that read on their own, not rows of cells.
  if printf '%s\n' "$lines" | grep -n -E '^ *\||---\|'; then echo "$name: a table row left as it was"; exit 1; fi
  # A Japanese line neither begins with a closing mark, punctuation or a small kana nor ends in an
  # opening mark.
  if printf '%s\n' "$lines" | grep -n -E '^( *- | *)[、。，．）」』：；ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ]|[（「『]$'; then
    echo "$name: a Japanese line broken where Japanese text may not break"; exit 1
  fi
  # A Japanese line keeps a number with its counter or unit, and a short number with the word
  # before it: no line ends in a number that the next line's word counts, nor in a word that
  # the next line's number follows.
  if [ "$japanese" = yes ] && printf '%s\n' "$lines" | perl -CSD -Mutf8 -ne '
      chomp; my $next = s/^ *(- )?//r;
      print "$.: $_\n" if defined $last && (($last =~ /(^| )\d+$/ && $next =~ /^([\p{sc=Han}\p{sc=Hiragana}\p{sc=Katakana}ー]|KiB|MB|ms)/)
        || ($last =~ /[\p{sc=Han}\p{sc=Hiragana}\p{sc=Katakana}ー]$/ && $next =~ /^\d{1,5}( |$)/));
      $last = $_;' | grep .; then
    echo "$name: a number broken from its counter or from the word before it"; exit 1
  fi
  # Nothing about building or testing, nor about how other platforms work inside: a table of
  # the words of each zip's others. Windows answers a folder in an output's place with its own
  # reason and has no signals; MS-DOS has no links, no signals, no other runs to wait for, and
  # its README tells what the tool does, not which DOS calls it makes.
  forbidden='cmake CMakeLists preset apt-get ctest tests/ run.sh bench valgrind Debian MinGW localedef LC_ALL LC_MESSAGES LC_CTYPE SIGTERM SIGHUP SIGQUIT SIGKILL fcntl XXXXXX /dev/ ulimit inode iノード strerror FIFO Linux .md doc/ CI'
  # Nor does it name another platform: this zip's README is for the people of this one.
  case $encoding in CP932) forbidden="$forbidden Windows" ;; *) forbidden="$forbidden MS-DOS DOS" ;; esac
  case $encoding in
    CP932) forbidden="$forbidden ReplaceFileW LockFileEx FormatMessageW ~ipmsg32 Wine msvcrt kernel32 link リンク signal シグナル console コンソール waiting 待ちます folder フォルダー IOCTL 4400h 2Fh 1220h 1216h" ;;
    *) forbidden="$forbidden TRUENAME \$\$\$ IOCTL 2Fh DOSBox SUBST signal シグナル directory ディレクトリ" ;;
  esac
  # The option --directory is spelled so on every platform: its name is no word of the text.
  words=$(printf '%s\n' "$lines" | sed 's/--directory//g')
  for word in $forbidden; do
    # Whole words for the short ones, which longer words hold ("CI" in "ASCII").
    whole=; [ ${#word} -gt 2 ] || whole=-w
    if printf '%s\n' "$words" | grep -n $whole -F -- "$word"; then echo "$name: '$word' is none of this zip's users' business"; exit 1; fi
  done
  # Nor is it turned into another platform's word.
  if printf '%s\n' "$lines" | grep -n -F -e '--folder' -e '--フォルダー'; then echo "$name: an option that the tool does not have"; exit 1; fi
  # The size of the program as this zip holds it, where the README gives one.
  for program in "$@"; do
    case $program in *.EXE) ;; *) continue ;; esac
    size=$(wc -c <"$scratch/root/$top/$program" | tr -d ' ' | sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/; ta')
    printf '%s\n' "$lines" | tr -d ' \n' | grep -q -E "${program}(ofthiszipis|は)${size}(bytes|バイト)" ||
      { echo "$name: does not give the size of $program, $size bytes"; exit 1; }
  done
done
