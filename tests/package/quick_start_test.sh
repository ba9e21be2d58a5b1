#!/bin/sh
# The quick start as a newcomer meets it, and as CI runs it: both READMEs show the same three
# commands within their first screen (the packages to install, the example, the tests), CI
# installs every package that the first names and runs the other two as they are written, and
# the full list of packages in the building document holds the first's.
# usage: quick_start_test.sh SOURCE_DIR
set -eu
export LC_ALL=C.UTF-8
cd "$1"
bad=0

# The first code block after the heading, and the line it ends on.
commands() {
  awk -v heading="$2" '
    $0 == heading { found = 1; next }
    found && /^```/ { if (inside) { print "end " NR; exit } inside = 1; next }
    inside { print "line " $0 }
  ' "$1"
}

first_screen=40
for readme in README.md:'## Quick start' README.ja.md:'## クイックスタート'; do
  file=${readme%%:*}
  block=$(commands "$file" "${readme#*:}")
  end=$(printf '%s\n' "$block" | sed -n 's/^end //p')
  [ -n "$end" ] || { echo "$file: no quick start"; bad=1; continue; }
  [ "$end" -le $first_screen ] || { echo "$file: the quick start ends on line $end, past the first screen"; bad=1; }
  printf '%s\n' "$block" | sed -n 's/^line //p' >"${TMPDIR:-/tmp}/quick_start.$$.$file"
done
lines=${TMPDIR:-/tmp}/quick_start.$$
trap 'rm -f "$lines".*' EXIT
[ $bad -eq 0 ] || exit 1
cmp -s "$lines.README.md" "$lines.README.ja.md" || { echo "the two READMEs give different quick starts"; exit 1; }

count=$(wc -l <"$lines.README.md")
[ "$count" -eq 3 ] || { echo "the quick start has $count commands, not three"; bad=1; }
install=$(sed -n 1p "$lines.README.md")
case $install in "apt-get install "*) ;; *) echo "the quick start does not begin with apt-get install: $install"; bad=1 ;; esac
# The packages that .ci/run installs, and those of the building document's full list.
ci_packages=$(sed -n '/^packages=(/,/)/p' .ci/run | tr -d '()\\' | sed 's/packages=//' | tr -s ' \n' '\n\n')
full_list=$(sed -n '/^apt-get install /,/^```/p' doc/building.md | tr -d '\\' | sed 's/apt-get install//' | tr -s ' \n' '\n\n')
for package in ${install#apt-get install }; do
  printf '%s\n' "$ci_packages" | grep -q -x -F -- "$package" || { echo "CI does not install $package"; bad=1; }
  printf '%s\n' "$full_list" | grep -q -x -F -- "$package" || { echo "doc/building.md's full list lacks $package"; bad=1; }
done
# CI runs each other command as a line of its own, as the README writes it.
sed -n '2,$p' "$lines.README.md" | while IFS= read -r command; do
  grep -q -x -F -- "$command" .ci/run || { echo "CI does not run the README's command: $command"; exit 1; }
done || bad=1
exit $bad
