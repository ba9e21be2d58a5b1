#!/bin/sh
# The documents as a reader meets them: every link of the READMEs and of doc/ leads to a file of
# the tree, and the Japanese documents and manual page follow one rule for Latin letters and
# digits beside Japanese (a half-width blank between them, as the tool's messages have it), use
# one term for each thing, and have no line that ends in an opening mark.
# usage: docs_test.sh SOURCE_DIR
set -eu
# The documents are UTF-8, read as such whatever locale the suite runs in.
export LC_ALL=C.UTF-8
cd "$1"
bad=0

for file in README.md README.ja.md doc/*.md; do
  dir=$(dirname "$file")
  for target in $(grep -o -E '\]\([^)#]+\)' "$file" | sed 's/^](//; s/)$//' | grep -v -E '^[a-z]+:'); do
    [ -e "$dir/$target" ] || { echo "$file: the link to $target leads nowhere"; bad=1; }
  done
done

# The man page's text as it shows, its requests and comments left out, so that one rule reads both.
man_text() {
  sed -n '/^\.\\"/d; s/^\.[A-Z][A-Z]* *//; s/\\f[BIRP]//g; s/\\c$//; s/\\(aq/'"'"'/g; s/\\\[rs\]/\\/g; s/\\\[dq\]/"/g; s/\\-/-/g; s/\\ / /g; s/\\&//g; p' "$1"
}

for file in README.ja.md doc/*.ja.md doc/vornak.ja.1.in; do
  case $file in
    *.1.in) man_text "$file" ;;
    *) awk '/^```/ { code = !code; print ""; next } { print code ? "" : $0 }' "$file" ;;
  esac | perl -CSD -Mutf8 -ne '
    BEGIN { $name = shift @ARGV; $windows = $name =~ /windows/; $file_bad = 0 }
    chomp;
    our $line = $_;
    # The result lines of the tool stand as it prints them, whatever the rule.
    s/(Win32|Win16|Mac|Java,X)用//g;
    s/入力するファイル名を指定して下さい//g;
    # A code span counts as one Latin word beside the text around it.
    s/`[^`]*`/x/g;
    sub say { print "$name:$.: $_[0]: $line\n"; $file_bad = 1 }
    my $ja = qr/[\p{sc=Han}\p{sc=Hiragana}\p{sc=Katakana}ー]/;
    say("no blank between Japanese and Latin") if /$ja[A-Za-z0-9]|[A-Za-z0-9]$ja/;
    say("ends in an opening mark") if /[（「]$/;
    say("メモリ, not メモリー") if /メモリー/;
    say("Mac 用の表") if $line =~ /Mac ?版の表|Mac用の表/;
    say("1 つ") if /ひとつ|一つ/;
    say("ください") if /下さい/;
    # A table with a column per platform names Windows in its header, for every row below it.
    our $platforms = /^\|.*\| Windows \|/ ? 1 : /^\|/ ? $platforms : 0;
    # The Windows zip says フォルダー for the shared parts too (its README is checked on its own).
    say("フォルダー on Windows, ディレクトリ elsewhere")
      if $windows ? /ディレクトリ/ : (/フォルダー/ && !/Windows|zip: windows/ && !$platforms);
    END { exit $file_bad }
  ' "$file" || bad=1
done
exit $bad
