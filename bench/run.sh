#!/bin/sh
# Speed and memory of a whole run against its floor: the same system work and nothing else.
# On Linux (bench/floor.c -c -l): the list read whole in the tool's 32 KiB reads, then four new
# files of the outputs' sizes written in 32 KiB writes, one file after another, from one buffer in
# the processor's cache, as the tool's buffers are, each on the disk before the first exchange
# with its old file (writeback started as it is written, then waited for), the old ones removed
# at the end and the folder flushed; processor time and wall time, at 65534 entries and at 10. The
# same floor also in writes of 32 KiB to 1 MiB, the list read in 32 or 128 KiB: no write size is
# more the floor than another, so the large run is set against the fastest of them. Also against
# the floor that writes a run's own bytes, mapped into memory, and against one that writes as the
# tool does: in writes of its buffer's size, VORNAK_BENCH_WRITE bytes (131072 unless set, the
# Linux build's), the four files in turn. On MS-DOS, where VORNAK.EXE is given and DOSBox installed
# (bench/dos_floor.c, built as VORNAK.EXE is): the edition under DOSBox at 65534 entries against a
# DOS program that does the edition's system work, each run in a fresh folder, each less a DOSBox
# run that starts no program. Uses only the tools, a C compiler (clang, GNU ld and objcopy for the DOS
# floor), coreutils and /usr/bin/time (and the shell that runs it); valgrind, where installed,
# for the instructions per entry. Prints the figures and writes them as the rows of the READMEs'
# table, in English and in Japanese, to figures.md in the work folder.
# VORNAK_BENCH_CYCLES sets DOSBox's cycles (max unless set, "fixed 100000" for instance).
# usage: bench/run.sh VORNAK [WORK_DIR] [RUNS] [VORNAK.EXE]
set -eu
work=${2:-$(mktemp -d)}
runs=${3:-15}
dos_exe=${4:-}
cycles=${VORNAK_BENCH_CYCLES:-max}
bench=$(dirname "$(realpath "$0")")
mkdir -p "$work"
# Copies, so that a build during the runs cannot change what is measured.
cp "$1" "$work/vornak"
[ -z "$dos_exe" ] || { mkdir -p "$work/dos_bin" && cp "$dos_exe" "$work/dos_bin/VORNAK.EXE"; }
cd "$work"
work=$(pwd)
vornak=$work/vornak
write_bytes=${VORNAK_BENCH_WRITE:-131072}
# The floors of the row: each write size with each list read size, "WRITE:READ", but the floor's own.
row=
for write in 32768 131072 262144 1048576; do
  for list_read in 32768 131072; do
    [ "$write:$list_read" = 32768:32768 ] || row="$row $write:$list_read"
  done
done
rm -rf big middle small endless floor own_floor small_floor mapped_floor row_* dos
mkdir big middle small endless floor own_floor small_floor mapped_floor
for pair in $row; do mkdir "row_${pair%:*}_${pair#*:}"; done
${CC:-cc} -O2 -o floor_bin "$bench/floor.c"
${CC:-cc} -O2 -o clock_bin "$bench/clock.c"
floor_bin=$work/floor_bin
clock_bin=$work/clock_bin

# The largest list the tool takes: 65534 entries, CR LF line ends, about 1 MB.
n=0
while [ $n -lt 65534 ]; do
  printf '10.%d.%d.255\r\n' $((n / 256 % 256)) $((n % 256))
  n=$((n + 1))
done >big/list.txt
n=1
while [ $n -le 10 ]; do
  printf '192.168.%d.255\r\n' $n
  n=$((n + 1))
done >small/list.txt
# The first entries of the largest list, enough that a run fills every buffer, the Mac table's
# of four bytes an entry among them, so that its memory is all that a run can have in use: as
# many as the write size, where the buffers are of that size.
middle_entries=32768
[ "$((middle_entries * 4))" -ge "$write_bytes" ] || middle_entries=$((write_bytes / 4))
head -n "$middle_entries" big/list.txt >middle/list.txt
# 1 GiB with no line end at all: the tool cuts it into 16-byte entries and must refuse it at
# entry 65535, having read about 1 MB of it. Sparse, so it costs no disk.
truncate -s 1G endless/list.txt

# The floors' sources: the four files of a run, made once beforehand. Each floor writes beside
# copies of them, as a run writes beside the files of the run before, and reads a copy of the list.
names='ipmsg32.reg ipmsg16.reg ip_bcast ip.lst'
(cd big && "$vornak" list.txt >/dev/null)
(cd small && "$vornak" list.txt >/dev/null)
(cd middle && "$vornak" list.txt >/dev/null)
mkdir mapped_floor/src
cp big/list.txt floor/ && cp big/list.txt own_floor/ && cp small/list.txt small_floor/
for pair in $row; do cp big/list.txt "row_${pair%:*}_${pair#*:}/"; done
bytes=0
small_bytes=0
sized=
small_sized=
for name in $names; do
  cp big/$name mapped_floor/src/ && cp big/$name mapped_floor/ && cp big/$name floor/ && cp big/$name own_floor/
  for pair in $row; do cp big/$name "row_${pair%:*}_${pair#*:}/"; done
  cp small/$name small_floor/
  size=$(wc -c <big/$name)
  small_size=$(wc -c <small/$name)
  sized="$sized $name=$size"
  small_sized="$small_sized $name=$small_size"
  bytes=$((bytes + size))
  small_bytes=$((small_bytes + small_size))
done

# Microseconds as milliseconds with two decimals.
ms() { printf '%d.%02d ms' $(($1 / 1000)) $(($1 % 1000 / 10)); }
# The median of column $2 (1: wall, 2: processor) of the file $1.
median() {
  while read -r wall cpu; do if [ "$2" = 1 ]; then echo "$wall"; else echo "$cpu"; fi; done <"$1" |
    sort -n | head -n $(((runs + 1) / 2)) | tail -n 1
}

# One run of the tool, then one of its floor, and so on: whatever else the machine does then
# falls on both alike. Each round starts one run further on, so that no run always comes after
# the same one: what a run frees or leaves in the page cache changes the cost of the next, and
# one floor timed in three places of a fixed round took up to 6 % longer in one than in another.
# A 10-entry run takes about as long as starting a process, so those are timed 20 at a time.
# A check of each list, which writes nothing, tells what the tool's own work on 65534 entries
# costs beyond its start: the part of what the run takes beyond the floor that no system call has.
# measure K: the Kth run of a round.
# shellcheck disable=SC2086 # $sized and $small_sized: one word a file
measure() {
  case $1 in
  0) "$clock_bin" big 1 "$vornak" list.txt >>big/times ;;
  1) "$clock_bin" floor 1 "$floor_bin" -c -l list.txt $sized >>floor/times ;;
  2) "$clock_bin" own_floor 1 "$floor_bin" -c -l list.txt -b "$write_bytes" -t $sized >>own_floor/times ;;
  3) "$clock_bin" mapped_floor 1 "$floor_bin" src/ipmsg32.reg src/ipmsg16.reg src/ip_bcast src/ip.lst >>mapped_floor/times ;;
  4) "$clock_bin" small 20 "$vornak" list.txt >>small/times ;;
  5) "$clock_bin" small_floor 20 "$floor_bin" -c -l list.txt $small_sized >>small_floor/times ;;
  6) "$clock_bin" endless 1 "$vornak" list.txt >>endless/times ;;
  7) "$clock_bin" big 1 "$vornak" --check list.txt >>big/check_times ;;
  8) "$clock_bin" small 20 "$vornak" --check list.txt >>small/check_times ;;
  *)
    # shellcheck disable=SC2086 # $row: one word a floor
    pair=$(printf '%s\n' $row | sed -n "$(($1 - 8))p")
    folder=row_${pair%:*}_${pair#*:}
    "$clock_bin" "$folder" 1 "$floor_bin" -c -l list.txt -r "${pair#*:}" -b "${pair%:*}" $sized >>"$folder/times"
    ;;
  esac
}
for file in big/times floor/times own_floor/times mapped_floor/times small/times small_floor/times endless/times big/check_times small/check_times; do : >$file; done
for pair in $row; do : >"row_${pair%:*}_${pair#*:}/times"; done
# shellcheck disable=SC2086 # $row: one word a floor
kinds=$((9 + $(printf '%s\n' $row | wc -l)))
n=0
while [ $n -lt "$runs" ]; do
  k=0
  while [ $k -lt "$kinds" ]; do
    measure $(((n + k) % kinds))
    k=$((k + 1))
  done
  n=$((n + 1))
done
run_us=$(median big/times 1)
run_cpu_us=$(median big/times 2)
floor_us=$(median floor/times 1)
floor_cpu_us=$(median floor/times 2)
mapped_floor_us=$(median mapped_floor/times 1)
own_floor_us=$(median own_floor/times 1)
own_floor_cpu_us=$(median own_floor/times 2)
small_batch_us=$(median small/times 1)
small_batch_cpu_us=$(median small/times 2)
small_floor_batch_us=$(median small_floor/times 1)
small_floor_batch_cpu_us=$(median small_floor/times 2)
small_us=$((small_batch_us / 20))
small_floor_us=$((small_floor_batch_us / 20))
endless_us=$(median endless/times 1)
# Processor time of the check of 65534 entries beyond one of 10: the tool's work on its entries.
entries_cpu_us=$(($(median big/check_times 2) - $(median small/check_times 2) / 20))
# The row of floors, the floor's own first, and the fastest of them in wall and in processor time.
fastest_us=$floor_us
fastest_cpu_us=$floor_cpu_us
fastest=32768:32768
fastest_cpu=32768:32768
row_text="32 KiB writes, 32 KiB reads $(ms "$floor_us") (processor $(ms "$floor_cpu_us"))"
row_table="32 KiB, 32 KiB: $(ms "$floor_us"), $(ms "$floor_cpu_us")"
row_table_ja="32 KiB、32 KiB: $(ms "$floor_us")、$(ms "$floor_cpu_us")"
for pair in $row; do
  folder=row_${pair%:*}_${pair#*:}
  wall=$(median "$folder/times" 1)
  cpu=$(median "$folder/times" 2)
  [ "$wall" -ge "$fastest_us" ] || { fastest_us=$wall; fastest=$pair; }
  [ "$cpu" -ge "$fastest_cpu_us" ] || { fastest_cpu_us=$cpu; fastest_cpu=$pair; }
  row_text="$row_text; $((${pair%:*} / 1024)) KiB, $((${pair#*:} / 1024)) KiB $(ms "$wall") ($(ms "$cpu"))"
  row_table="$row_table; $((${pair%:*} / 1024)) KiB, $((${pair#*:} / 1024)) KiB: $(ms "$wall"), $(ms "$cpu")"
  row_table_ja="$row_table_ja。$((${pair%:*} / 1024)) KiB、$((${pair#*:} / 1024)) KiB: $(ms "$wall")、$(ms "$cpu")"
done
# "W KiB writes, R KiB reads" for a floor's pair of sizes, W:R in bytes.
sizes_of() { printf '%d KiB writes, %d KiB reads' $((${1%:*} / 1024)) $((${1#*:} / 1024)); }
sizes_ja() { printf '%d KiB ずつ書き %d KiB ずつ読む' $((${1%:*} / 1024)) $((${1#*:} / 1024)); }
for name in $names; do
  cmp -s big/$name mapped_floor/$name || { echo "the floor did not write what the tool writes: $name"; exit 1; }
  [ "$(wc -c <big/$name)" = "$(wc -c <floor/$name)" ] || { echo "the floor did not write as many bytes as the tool: $name"; exit 1; }
  [ "$(wc -c <big/$name)" = "$(wc -c <own_floor/$name)" ] || { echo "the floor in the tool's writes did not write as many bytes as the tool: $name"; exit 1; }
  [ "$(wc -c <small/$name)" = "$(wc -c <small_floor/$name)" ] || { echo "the floor did not write as many bytes as the tool: $name"; exit 1; }
done
if (cd endless && "$vornak" list.txt >/dev/null 2>&1); then
  echo "the 1 GiB list was not refused"
  exit 1
fi

# MS-DOS: DOSBox as the DOS suites run it, headless, with the tool's or the floor's folder as C:
# and the programs' folder as D:. Each run gets a fresh copy of a folder that holds the list and
# the files of a run before, so that no run finds what another left. A third configuration
# starts no program at all: DOSBox's own start and exit, taken off the other two.
dos_us=
if [ -n "$dos_exe" ] && command -v dosbox >/dev/null && command -v clang >/dev/null; then
  mkdir -p dos/home dos/template
  clang --target=i386-linux-gnu -march=i386 -m16 -Os -ffreestanding -fno-pic -fno-asynchronous-unwind-tables \
    -fno-stack-protector -ffunction-sections -fdata-sections -c "$bench/dos_floor.c" -o dos/dos_floor.o
  # Linked as VORNAK.EXE is: as ELF, then written out as the bare image behind its MZ header.
  ld.bfd -m elf_i386 --gc-sections --no-warn-rwx-segments -T "$bench/../cmake/dos.ld" dos/dos_floor.o -o dos/dos_floor.elf
  objcopy -O binary dos/dos_floor.elf dos_bin/DFLOOR.EXE
  [ "$(head -c 2 dos_bin/DFLOOR.EXE)" = MZ ] || { echo "the DOS floor was not linked as an MZ image"; exit 1; }
  cp big/list.txt dos/template/LIST.TXT
  # dos_conf NAME FOLDER [COMMAND]: a configuration that runs COMMAND in FOLDER as C:.
  dos_conf() {
    {
      printf '[sdl]\noutput=surface\n[dosbox]\nmemsize=4\n[cpu]\ncore=auto\ncycles=%s\n' "$cycles"
      printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n'
      printf '[autoexec]\nmount c "%s"\nmount d "%s"\nc:\n' "$work/dos/$2" "$work/dos_bin"
      [ -z "${3:-}" ] || printf '%s >NUL\n' "$3"
      printf 'exit\n'
    } >"dos/$1.conf"
  }
  # dos_run NAME: one timed run of configuration NAME in a fresh folder. DOSBox tells nothing of
  # how the program ended, so a run counts only where it put four files in place after the copy;
# one that hangs is stopped after five minutes, and then it has put none.
  dos_run() {
    rm -rf "dos/$1" && cp -R dos/template "dos/$1" && touch "dos/$1.copied"
    HOME=$work/dos/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      "$clock_bin" "dos/$1" 1 timeout 300 dosbox -conf "$work/dos/$1.conf" -exit >>"dos/$1.times"
    [ "$1" = empty ] && return
    for name in IPMSG32.REG IPMSG16.REG IP_BCAST IP.LST; do
      [ -n "$(find "dos/$1/$name" -newer "dos/$1.copied")" ] || { echo "$1 under DOSBox did not write $name"; exit 1; }
    done
  }
  # The files of a run before, made by the edition itself; the first DOSBox start also makes its
  # own settings file in HOME, which no timed run then pays for.
  dos_conf tool tool 'd:\VORNAK.EXE LIST.TXT'
  rm -rf dos/tool && cp -R dos/template dos/tool
  HOME=$work/dos/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$clock_bin" dos/tool 1 dosbox -conf "$work/dos/tool.conf" -exit >/dev/null
  for name in IPMSG32.REG IPMSG16.REG IP_BCAST IP.LST; do
    [ -f dos/tool/$name ] || { echo "VORNAK.EXE under DOSBox did not write $name"; exit 1; }
    cp dos/tool/$name dos/template/
  done
  dos_sizes=
  for name in IPMSG32.REG IPMSG16.REG IP_BCAST IP.LST; do dos_sizes="$dos_sizes $name $(wc -c <dos/template/$name)"; done
  dos_conf floor floor "d:\\DFLOOR.EXE LIST.TXT$dos_sizes"
  dos_conf empty empty
  : >dos/tool.times
  : >dos/floor.times
  : >dos/empty.times
  n=0
  while [ $n -lt "$runs" ]; do
    dos_run tool
    dos_run floor
    dos_run empty
    n=$((n + 1))
  done
  for name in IPMSG32.REG IPMSG16.REG IP_BCAST IP.LST; do
    cmp -s dos/template/$name dos/tool/$name || { echo "VORNAK.EXE under DOSBox did not write $name again"; exit 1; }
    [ "$(wc -c <dos/template/$name)" = "$(wc -c <dos/floor/$name)" ] || { echo "the DOS floor did not write as many bytes as the tool: $name"; exit 1; }
  done
  dos_empty_us=$(median dos/empty.times 1)
  dos_us=$(($(median dos/tool.times 1) - dos_empty_us))
  dos_floor_us=$(($(median dos/floor.times 1) - dos_empty_us))
  dos_bytes=$(wc -c <dos_bin/VORNAK.EXE)
fi

# Peak RSS of a run in folder $1, the median of nine: the pages of the C library that a run
# touches, and those that the kernel maps around each of its page faults, vary from run to run.
rss() {
  for _ in 1 2 3 4 5 6 7 8 9; do
    (cd "$1" && /usr/bin/time -f %M "$vornak" list.txt 2>&1 >/dev/null | tail -n 1)
  done | sort -n | head -n 5 | tail -n 1
}
rss_small=$(rss small)
rss_middle=$(rss middle)
rss_big=$(rss big)
# Whether memory grows with the list, between two lists that both fill every buffer: a run of
# 10 entries never reaches most of the buffers' pages, whatever the list would take.
growth=$((rss_big - rss_middle))

instructions=
if command -v valgrind >/dev/null; then
  instructions=$(cd big && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$vornak" list.txt 2>&1 >/dev/null |
    while read -r _ key _ value; do if [ "$key" = Collected ]; then echo "$value" | tr -d ,; fi; done)
  instructions=$((instructions / 65534))
fi

# Microseconds as seconds with two decimals.
seconds() { printf '%d.%02d s' $(($1 / 1000000)) $(($1 % 1000000 / 10000)); }
# $1 / $2 with two decimals, rounded.
ratio() {
  hundredths=$((($1 * 100 + $2 / 2) / $2))
  printf '%d.%02d' $((hundredths / 100)) $((hundredths % 100))
}
# 1 when $1 / $2, rounded to hundredths, is at most $3 hundredths, else 0.
within() { echo $(((($1 * 100 + $2 / 2) / $2) <= $3)); }
# "met" or "MISSED" for the test $1 (1 or 0).
verdict() { if [ "$1" -ne 0 ]; then echo met; else echo MISSED; fi; }
big_ok=$(within "$run_us" "$fastest_us" 115)
big_cpu_ok=$(within "$run_cpu_us" "$fastest_cpu_us" 115)
# What the large run takes beyond the fastest floor in processor time, what 1.15 leaves it, and
# the tool's work on the entries within it (none below zero: the medians are of different runs).
beyond_cpu_us=$((run_cpu_us - fastest_cpu_us))
[ "$beyond_cpu_us" -ge 0 ] || beyond_cpu_us=0
[ "$entries_cpu_us" -ge 0 ] || entries_cpu_us=0
allowed_cpu_us=$((fastest_cpu_us * 15 / 100))
small_ok=$(within "$small_batch_us" "$small_floor_batch_us" 105)
endless_ok=$((endless_us <= run_us))
growth_ok=$((growth <= 128))
model=unknown
while IFS=: read -r key value; do
  case $key in "model name"*) model=${value# }; break ;; esac
done </proc/cpuinfo
# Megabytes with one decimal.
megabytes="$((bytes / 1000000)).$(((bytes % 1000000 + 50000) / 100000))"

echo "machine: $(nproc) cores, $model"
echo "medians of $runs runs each, the tool's and the floor's taken in turn"
echo "floor (the list read, then the $bytes bytes a run writes from one buffer in cache into four new files exchanged with the old): $(ms "$floor_us"), processor $(ms "$floor_cpu_us")"
echo "the floor at each size of write and of the list's reads, wall (processor): $row_text"
echo "  fastest: $(ms "$fastest_us") ($(sizes_of "$fastest")); in processor time $(ms "$fastest_cpu_us") ($(sizes_of "$fastest_cpu"))"
echo "vornak on 65534 entries:  $(ms "$run_us"), $(ratio "$run_us" "$floor_us") x the floor, $(ratio "$run_us" "$fastest_us") x the fastest   (target <= 1.15 x the fastest: $(verdict "$big_ok"))"
echo "  processor time: $(ms "$run_cpu_us"), $(ratio "$run_cpu_us" "$floor_cpu_us") x the floor's, $(ratio "$run_cpu_us" "$fastest_cpu_us") x the fastest   (target <= 1.15 x the fastest: $(verdict "$big_cpu_ok"))"
echo "  beyond the fastest floor: $(ms "$beyond_cpu_us") of processor time, where 1.15 leaves $(ms "$allowed_cpu_us"); of it the work on the entries, a check of the 65534 less one of 10 (neither writes): $(ms "$entries_cpu_us")"
echo "  against the floor that writes the run's own bytes, mapped ($(ms "$mapped_floor_us")): $(ratio "$run_us" "$mapped_floor_us") x"
echo "  against the floor that writes as the tool does, $write_bytes bytes at a time and the four files in turn ($(ms "$own_floor_us"), processor $(ms "$own_floor_cpu_us")): $(ratio "$run_us" "$own_floor_us") x, processor $(ratio "$run_cpu_us" "$own_floor_cpu_us") x"
echo "vornak on 10 entries:     $small_us us a run, $(ratio "$small_batch_us" "$small_floor_batch_us") x the floor of its $small_bytes bytes ($small_floor_us us)   (target <= 1.05: $(verdict "$small_ok"))"
echo "  processor time: $(ratio "$small_batch_cpu_us" "$small_floor_batch_cpu_us") x the floor's"
if [ -n "$dos_us" ]; then
  dos_ok=$(within "$dos_us" "$dos_floor_us" 110)
  dos_size_ok=$((dos_bytes <= 36864))
  echo "MS-DOS (DOSBox, cycles=$cycles), 65534 entries, less DOSBox's own start ($(seconds "$dos_empty_us")):"
  echo "  VORNAK.EXE $(seconds "$dos_us"), $(ratio "$dos_us" "$dos_floor_us") x the DOS floor ($(seconds "$dos_floor_us"))   (target <= 1.1: $(verdict "$dos_ok"))"
  echo "  VORNAK.EXE is $dos_bytes bytes   (target <= 36864: $(verdict "$dos_size_ok"))"
else
  echo "MS-DOS: not measured (no VORNAK.EXE given, or no dosbox or clang)"
fi
echo "vornak on 1 GiB without line ends (refused): $(ms "$endless_us")   (target <= the 65534-entry run: $(verdict "$endless_ok"))"
echo "peak RSS: $rss_small KiB at 10 entries, $rss_middle KiB at $middle_entries, $rss_big KiB at 65534, growth from $middle_entries $growth KiB   (target <= 128: $(verdict "$growth_ok"))"
if [ -n "$instructions" ]; then
  instructions_ok=$((instructions <= 100))
  echo "instructions per entry at 65534 entries (callgrind): $instructions   (target <= 100: $(verdict "$instructions_ok"))"
fi

# The READMEs' table, from this run. A missed target says so beside it.
missed() { if [ "$1" -eq 0 ]; then printf '%s' "$2"; fi; }
small_ms=$(ms "$small_us")
small_floor_ms=$(ms "$small_floor_us")
{
  echo "Taken on $(date +%Y-%m-%d), $(nproc) cores, $model; medians of $runs runs each."
  echo
  echo '| Figure | Result | Target |'
  echo '|---|---|---|'
  echo "| floor: the list read, then the $megabytes MB a run writes, from one 32 KiB buffer in cache into four new files exchanged with the old ones | $(ms "$floor_us"), $(ms "$floor_cpu_us") of processor time | |"
  echo "| the same floor in writes of 32 KiB to 1 MiB, the list read in 32 or 128 KiB: wall, processor time | $row_table; fastest $(ms "$fastest_us") ($(sizes_of "$fastest")), in processor time $(ms "$fastest_cpu_us") ($(sizes_of "$fastest_cpu")) | |"
  echo "| vornak on 65534 entries | $(ms "$run_us"), $(ratio "$run_us" "$fastest_us") × the fastest floor ($(ratio "$run_us" "$floor_us") × the floor of 32 KiB); processor time $(ms "$run_cpu_us"), $(ratio "$run_cpu_us" "$fastest_cpu_us") × ($(ratio "$run_cpu_us" "$floor_cpu_us") ×) | at most 1.15 × the fastest floor, both$(missed "$big_ok" ' (wall time missed)')$(missed "$big_cpu_ok" ' (processor time missed)') |"
  echo "| vornak's processor time on 65534 entries beyond the fastest floor's, and within it its work on the entries: a check of the 65534 less one of 10, neither of which writes | $(ms "$beyond_cpu_us"), where 1.15 leaves $(ms "$allowed_cpu_us"); the entries $(ms "$entries_cpu_us") | |"
  echo "| the floor with the run's own bytes, mapped into memory | $(ms "$mapped_floor_us"); vornak on 65534 entries $(ratio "$run_us" "$mapped_floor_us") × it | |"
  echo "| the floor in writes of the tool's size, $((write_bytes / 1024)) KiB, the four files in turn as a run writes them | $(ms "$own_floor_us"), $(ms "$own_floor_cpu_us") of processor time; vornak on 65534 entries $(ratio "$run_us" "$own_floor_us") × it, processor time $(ratio "$run_cpu_us" "$own_floor_cpu_us") × | |"
  echo "| vornak on 10 entries | $small_ms a run, $(ratio "$small_batch_us" "$small_floor_batch_us") × the floor of its $small_bytes bytes ($small_floor_ms); processor time $(ratio "$small_batch_cpu_us" "$small_floor_batch_cpu_us") × | at most 1.05 × the floor$(missed "$small_ok" ' (missed)') |"
  if [ -n "$dos_us" ]; then
    echo "| VORNAK.EXE on 65534 entries in DOSBox (cycles=$cycles), less DOSBox's own start ($(seconds "$dos_empty_us")) | $(seconds "$dos_us"), $(ratio "$dos_us" "$dos_floor_us") × the DOS floor ($(seconds "$dos_floor_us")) | at most 1.1 × the floor$(missed "$dos_ok" ' (missed)') |"
    echo "| VORNAK.EXE | $dos_bytes bytes | at most 36864$(missed "$dos_size_ok" ' (missed)') |"
  fi
  echo "| vornak on 1 GiB with no line end (refused) | $(ms "$endless_us") | no slower than the 65534-entry run$(missed "$endless_ok" ' (missed)') |"
  echo "| peak RSS at 10, $middle_entries and 65534 entries | $rss_small KiB, $rss_middle KiB and $rss_big KiB; from $middle_entries to 65534, growth $growth KiB | growth at most 128 KiB from $middle_entries entries, where every buffer is in use$(missed "$growth_ok" ' (missed)') |"
  if [ -n "$instructions" ]; then
    echo "| instructions per entry at 65534 entries | $instructions | at most 100$(missed "$instructions_ok" ' (missed)') |"
  fi
  echo
  echo "$(date +%Y-%m-%d)、$(nproc) コア、$model。それぞれ $runs 回の中央値です。"
  echo
  echo '| 項目 | 結果 | 目標 |'
  echo '|---|---|---|'
  echo "| 下限: リストを読み、実行が書く $megabytes MB を、キャッシュにある 32 KiB のバッファー 1 つから 4 つの新しいファイルに書き、元のファイルと入れ替える | $(ms "$floor_us")、プロセッサー時間 $(ms "$floor_cpu_us") | |"
  echo "| 同じ下限を 32 KiB から 1 MiB ずつ書き、リストを 32 KiB か 128 KiB ずつ読んだとき: 実時間、プロセッサー時間 | $row_table_ja。最速は $(ms "$fastest_us")（$(sizes_ja "$fastest")）、プロセッサー時間では $(ms "$fastest_cpu_us")（$(sizes_ja "$fastest_cpu")） | |"
  echo "| 65534 件の vornak | $(ms "$run_us")、最速の下限の $(ratio "$run_us" "$fastest_us") 倍（32 KiB の下限の $(ratio "$run_us" "$floor_us") 倍）。プロセッサー時間 $(ms "$run_cpu_us")、$(ratio "$run_cpu_us" "$fastest_cpu_us") 倍（$(ratio "$run_cpu_us" "$floor_cpu_us") 倍） | どちらも最速の下限の 1.15 倍以下$(missed "$big_ok" '（実時間は未達）')$(missed "$big_cpu_ok" '（プロセッサー時間は未達）') |"
  echo "| 65534 件の vornak のプロセッサー時間のうち最速の下限を超える分と、そのうちエントリの処理の分: 65534 件の検査から 10 件の検査を引いたもの（どちらも書きません） | $(ms "$beyond_cpu_us")。1.15 倍で許されるのは $(ms "$allowed_cpu_us")。エントリの処理は $(ms "$entries_cpu_us") | |"
  echo "| 実行自身のバイトをメモリにマップして書く下限 | $(ms "$mapped_floor_us")。65534 件の vornak はその $(ratio "$run_us" "$mapped_floor_us") 倍 | |"
  echo "| ツールと同じ $((write_bytes / 1024)) KiB ずつ、実行と同じく 4 つのファイルに順に書く下限 | $(ms "$own_floor_us")、プロセッサー時間 $(ms "$own_floor_cpu_us")。65534 件の vornak はその $(ratio "$run_us" "$own_floor_us") 倍、プロセッサー時間は $(ratio "$run_cpu_us" "$own_floor_cpu_us") 倍 | |"
  echo "| 10 件の vornak | 1 回 $small_ms、その $small_bytes バイトの下限（$small_floor_ms）の $(ratio "$small_batch_us" "$small_floor_batch_us") 倍。プロセッサー時間 $(ratio "$small_batch_cpu_us" "$small_floor_batch_cpu_us") 倍 | 下限の 1.05 倍以下$(missed "$small_ok" '（未達）') |"
  if [ -n "$dos_us" ]; then
    echo "| DOSBox（cycles=$cycles）での 65534 件の VORNAK.EXE。DOSBox 自身の起動（$(seconds "$dos_empty_us")）を除く | $(seconds "$dos_us")、DOS の下限（$(seconds "$dos_floor_us")）の $(ratio "$dos_us" "$dos_floor_us") 倍 | 下限の 1.1 倍以下$(missed "$dos_ok" '（未達）') |"
    echo "| VORNAK.EXE | $dos_bytes バイト | 36864 以下$(missed "$dos_size_ok" '（未達）') |"
  fi
  echo "| 行末のない 1 GiB の vornak（拒否） | $(ms "$endless_us") | 65534 件の実行より遅くない$(missed "$endless_ok" '（未達）') |"
  echo "| 10 件、$middle_entries 件、65534 件の最大 RSS | $rss_small KiB、$rss_middle KiB、$rss_big KiB。$middle_entries 件から 65534 件で増加 $growth KiB | すべてのバッファーを使う $middle_entries 件からの増加 128 KiB 以下$(missed "$growth_ok" '（未達）') |"
  if [ -n "$instructions" ]; then
    echo "| 65534 件でのエントリあたりの命令数 | $instructions | 100 以下$(missed "$instructions_ok" '（未達）') |"
  fi
} >figures.md
echo "the READMEs' table: $work/figures.md"
