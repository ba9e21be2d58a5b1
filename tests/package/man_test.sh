#!/bin/sh
# Both manual pages as a user gets them: installed into a tree of their own and shown by man in
# an English and a Japanese UTF-8 locale (man-db loads ja.tmac for the Japanese page, which
# breaks lines between Japanese characters), and rendered by groff and mandoc directly.
# Each rendering must show every registry key and every message of the tool in its language
# (the English page English texts only, the Japanese page Japanese ones) whole on one line,
# no hyphen at a line end or left in the text by a break, no text lost (groff drops the rest of
# a source line behind a \c in its middle: what it shows must be what mandoc shows), and the
# Japanese no blank between two Japanese characters. In the C locale, as a login shell has it,
# man shows the English page without a warning. Copied out of the tree, into a folder that names
# no language, each page shows the same with man -l, the Japanese one breaking its own lines.
# usage: man_test.sh BUILD_DIR CMAKE LOCALEDEF GROFF MANDOC MESSAGES_INC
set -eu
# The texts compared below are UTF-8, whatever locale the suite runs in; man gets its own.
export LC_ALL=C.UTF-8
build=$1
cmake=$2
localedef=$3
groff=$4
mandoc=$5
messages=$6
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$cmake" --install "$build" --prefix "$scratch/root" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; exit 1; }
man_dir=$scratch/root/share/man
for page in "$man_dir/man1/vornak.1.gz" "$man_dir/ja/man1/vornak.1.gz"; do
  [ "$(zcat "$page" | head -n 1)" = "'\\\" -*- coding: UTF-8 -*-" ] || { echo "$page: no coding line for man"; exit 1; }
done

mkdir "$scratch/locale"
for locale in en_US ja_JP; do
  "$localedef" -i "$locale" -f UTF-8 "$scratch/locale/$locale.UTF-8" >"$scratch/localedef.log" 2>&1 ||
    { cat "$scratch/localedef.log"; echo "localedef cannot make $locale.UTF-8: pages not shown as man shows them"; exit 77; }
done

# As a user's shell runs it: the locale alone chooses the page and its rendering.
show() {
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u MANOPT -u MANROFFOPT LANG="$1" LOCPATH="$scratch/locale" \
    MANPATH="$man_dir" MANWIDTH=80 MANPAGER=cat PAGER=cat MAN_DISABLE_SECCOMP=1 man vornak
}
# Overstrikes out, and mandoc's no-break space for \  taken as the blank it is.
plain() { sed 's/.\x08//g; s/\xc2\xa0/ /g'; }

show en_US.UTF-8 >"$scratch/man.en" 2>"$scratch/man.en.err"
show ja_JP.UTF-8 >"$scratch/man.ja" 2>"$scratch/man.ja.err"
show C >"$scratch/man.c" 2>"$scratch/man.c.err"
[ ! -s "$scratch/man.c.err" ] || { echo "man in the C locale warns:"; head "$scratch/man.c.err"; exit 1; }
grep -q '^NAME$' "$scratch/man.c" || { echo "man in the C locale does not show the English page:"; head "$scratch/man.c"; exit 1; }
zcat "$man_dir/man1/vornak.1.gz" | "$groff" -Kutf8 -Tutf8 -man -rLL=78n 2>"$scratch/groff.en.err" | plain >"$scratch/groff.en"
zcat "$man_dir/ja/man1/vornak.1.gz" | "$groff" -mja -Kutf8 -Tutf8 -man -rLL=78n 2>"$scratch/groff.ja.err" | plain >"$scratch/groff.ja"
zcat "$man_dir/man1/vornak.1.gz" | "$mandoc" -Tutf8 -Owidth=80 2>"$scratch/mandoc.en.err" | plain >"$scratch/mandoc.en"
zcat "$man_dir/ja/man1/vornak.1.gz" | "$mandoc" -Tutf8 -Owidth=80 2>"$scratch/mandoc.ja.err" | plain >"$scratch/mandoc.ja"
# As a user reads a page that was downloaded or unpacked: with man -l, from a folder that names
# no language, so that man-db loads nothing for Japanese. Each page must break its own lines as
# where it is installed: the same text, no warning, no line wider than the terminal.
mkdir "$scratch/copied"
for shown in "en man1 en_US.UTF-8" "ja ja/man1 ja_JP.UTF-8"; do
  set -- $shown
  zcat "$man_dir/$2/vornak.1.gz" >"$scratch/copied/vornak.1"
  (cd "$scratch/copied" &&
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u MANOPT -u MANROFFOPT LANG="$3" LOCPATH="$scratch/locale" \
      MANWIDTH=80 MANPAGER=cat PAGER=cat MAN_DISABLE_SECCOMP=1 man --warnings -l vornak.1) >"$scratch/copied.$1" 2>"$scratch/copied.$1.err"
  [ ! -s "$scratch/copied.$1.err" ] || { echo "man -l warns on the $1 page outside its folder:"; head "$scratch/copied.$1.err"; exit 1; }
  widest=$(plain <"$scratch/copied.$1" | wc -L)
  [ "$widest" -le 80 ] || { echo "man -l shows a line of $widest columns of the $1 page outside its folder"; exit 1; }
  cmp -s "$scratch/copied.$1" "$scratch/man.$1" ||
    { echo "man -l shows the $1 page outside its folder otherwise than installed:"; diff "$scratch/man.$1" "$scratch/copied.$1" | head; exit 1; }
done
grep -q '^名前$' "$scratch/man.ja" || { echo "man in a Japanese locale does not show the Japanese page:"; head "$scratch/man.ja"; exit 1; }
grep -q '^NAME$' "$scratch/man.en" || { echo "man in an English locale does not show the English page:"; head "$scratch/man.en"; exit 1; }

# Every text of the tool in each language, named, with its blanks, cut where a value or the
# edition's word for a folder stands in it (the words themselves are no message). A text wider
# than a heading at 80 columns may stand on two lines, cut behind a "; ", 、 or 。.
for language in en ja; do
  field=3
  [ "$language" = en ] || field=2
  sed -n 's/^VORNAK_MESSAGE(\([a-z_0-9]*\), "\(.*\)", "\(.*\)")$/\1\t\2\t\3/p' "$messages" | grep -v '^\(help\|directory_word\|folder_word\)	' |
    cut -f 1,$field | while IFS='	' read -r name text; do
      if [ "$(printf '%s' "$text" | iconv -f UTF-8 -t CP932 | wc -c)" -gt 64 ]; then
        printf '%s\n' "$text" | sed 's/; /;\n/g; s/、/、\n/g; s/。/。\n/g'
      else
        printf '%s\n' "$text"
      fi | sed 's/%s/\n/g; s/{folder}/\n/g' | sed 's/^ *//; s/ *$//' | grep -v '^$' | sed "s/^/$name	/"
    done >"$scratch/texts.$language"
  printf 'usage\tusage: vornak inputfilename\n' >>"$scratch/texts.$language"
done

failed=0
fail() { echo "$1: $2"; failed=1; }
for language in en ja; do
  # The text without its layout: headers, footers and blanks go, characters stay.
  for shown in man mandoc; do
    grep -v 'VORNAK(1)' "$scratch/$shown.$language" | tr -d ' \t\n' | sed 's/⟨/</g; s/⟩/>/g' >"$scratch/$shown.$language.text"
  done
  cmp -s "$scratch/man.$language.text" "$scratch/mandoc.$language.text" || {
    fail "man.$language" "man and mandoc show different text (man first):"
    sed 's/。/。\n/g' "$scratch/man.$language.text" >"$scratch/a"
    sed 's/。/。\n/g' "$scratch/mandoc.$language.text" >"$scratch/b"
    diff "$scratch/a" "$scratch/b" | head -20
  }
  # The tool's texts that the page quotes, found in its text without blanks; a message counts
  # where every piece of it is found.
  while IFS='	' read -r name text; do
    case $(cat "$scratch/mandoc.$language.text") in *"$(printf '%s' "$text" | tr -d ' ')"*) echo "$name	$text" ;; *) echo "$name	" ;; esac
  done <"$scratch/texts.$language" >"$scratch/pieces.$language"
  grep -v '	$' "$scratch/pieces.$language" | cut -f 2 >"$scratch/quoted.$language"
  cut -f 1 "$scratch/pieces.$language" | sort -u >"$scratch/names.$language"
  grep '	$' "$scratch/pieces.$language" | cut -f 1 | sort -u | comm -23 "$scratch/names.$language" - >"$scratch/messages.$language"
  # The English page is English: a Japanese character in it is what the C locale cannot show.
  if [ "$language" = en ] && grep -n -P '[\x{3000}-\x{9fff}\x{ff00}-\x{ffef}]' "$scratch/man.en"; then fail "man.en" "Japanese in the English page"; fi
done
cmp -s "$scratch/messages.en" "$scratch/messages.ja" || {
  fail "pages" "the English page quotes other messages of the tool than the Japanese one (English first):"
  diff "$scratch/messages.en" "$scratch/messages.ja"
}
for shown in man.en man.ja groff.en groff.ja mandoc.en mandoc.ja; do
  file=$scratch/$shown
  [ ! -s "$file.err" ] || { fail "$shown" "warnings:"; cat "$file.err"; }
  keys=$(grep -c 'HKEY_' "$file" || true)
  whole=$(grep -c -e 'HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast\\n' \
    -e 'HKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast\\n' "$file" || true)
  [ "$keys" -eq 2 ] && [ "$whole" -eq 2 ] || { fail "$shown" "a registry key is not whole on its line:"; grep -A1 'HKEY_' "$file"; }
  if grep -n -E '[[:alnum:]](-|‐)$' "$file"; then fail "$shown" "hyphenated at a line end"; fi
  if grep -n '‐' "$file"; then fail "$shown" "a hyphen that the source does not hold"; fi
  while IFS= read -r text; do
    grep -q -F -- "$text" "$file" || fail "$shown" "the tool's text '$text' is not whole on one line"
  done <"$scratch/quoted.${shown#*.}"
  if grep -n '「[^」]*$' "$file"; then fail "$shown" "a quotation broken across lines"; fi
done
[ "$(wc -l <"$scratch/messages.en")" -gt 20 ] || fail "pages" "hardly any message of the tool found: $(cat "$scratch/messages.en")"
if grep -n -P '[^\x00-\x7f] +[^\x00-\x7f]|[、。] +[^ ]' "$scratch/man.ja" "$scratch/groff.ja"; then
  fail "man.ja" "a blank between two Japanese characters"
fi
exit $failed
