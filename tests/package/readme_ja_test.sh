#!/bin/sh
# Markdown turns a line end inside a paragraph into a blank, and a blank between two Japanese
# characters is a stray one: each paragraph and list item of the Japanese documents is one line.
# A line that only says which zip takes the next part is no part of a paragraph.
# usage: readme_ja_test.sh DOCUMENT...
set -eu
# The READMEs are UTF-8 and Shift_JIS text, read as such whatever locale the suite runs in.
export LC_ALL=C.UTF-8
awk '
  FNR == 1 { previous = "" }
  /^```/ { code = !code; previous = ""; next }
  /^<!-- zip:.*-->$/ { previous = ""; next }
  code { next }
  previous != "" && $0 != "" && $0 !~ /^( *- |\||#)/ && previous !~ /^(\||#)/ {
    print FILENAME ":" FNR ": continues the paragraph of the line before"; bad = 1
  }
  { previous = $0 }
  END { exit bad }
' "$@"
