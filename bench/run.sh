#!/bin/sh
# Speed and memory of a whole run, against the floor of doing the same system work by the
# simplest means (bench/floor.c: four new files written and renamed over the old ones), with
# cat of the same bytes as a second reference. Uses only the tool, a C compiler, coreutils and
# /usr/bin/time (and the shell that runs it); valgrind, where installed, for the instructions
# per entry.
# usage: bench/run.sh VORNAK [WORK_DIR] [RUNS]
set -eu
vornak=$(realpath "$1")
work=${2:-$(mktemp -d)}
runs=${3:-15}
floor_source=$(dirname "$(realpath "$0")")/floor.c
mkdir -p "$work"
cd "$work"
rm -rf big small endless floor small_floor
mkdir big small endless floor small_floor
${CC:-cc} -O2 -o floor_bin "$floor_source"
floor_bin=$(realpath floor_bin)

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
# 1 GiB with no line end at all: the tool cuts it into 16-byte entries and must refuse it at
# entry 65535, having read about 1 MB of it. Sparse, so it costs no disk.
truncate -s 1G endless/list.txt

# The floors: the four files a run writes, prepared beforehand, written anew beside old ones
# and renamed over them; and one cat that writes the same bytes.
(cd big && "$vornak" list.txt >/dev/null)
cat big/ipmsg32.reg big/ipmsg16.reg big/ip_bcast big/ip.lst >floor/expected
bytes=$(wc -c <floor/expected)
(cd small && "$vornak" list.txt >/dev/null)
cat small/ipmsg32.reg small/ipmsg16.reg small/ip_bcast small/ip.lst >small/expected
small_bytes=$(wc -c <small/expected)
mkdir floor/src small_floor/src
for name in ipmsg32.reg ipmsg16.reg ip_bcast ip.lst; do
  cp big/$name floor/src/ && cp big/$name floor/
  cp small/$name small_floor/src/ && cp small/$name small_floor/
done

# Microseconds of one run of "$@" in folder $1.
time_in() {
  dir=$1
  shift
  start=$(date +%s%N)
  (cd "$dir" && "$@" >/dev/null) || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

# Microseconds of 20 runs of "$@" in folder $1, standard output to file $2: a small run takes
# less time than starting the clock does, so it is timed in batches.
time_batch_in() {
  dir=$1
  out=$2
  shift 2
  start=$(date +%s%N)
  (cd "$dir" && for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do "$@" >"$out"; done) || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() { sort -n "$1" | head -n $(((runs + 1) / 2)) | tail -n 1; }

: >floor/times
: >floor/cat_times
: >small_floor/times
: >big/times
: >endless/times
: >small/times
: >small/floor_times
n=0
while [ $n -lt "$runs" ]; do
  time_in floor "$floor_bin" src/ipmsg32.reg src/ipmsg16.reg src/ip_bcast src/ip.lst >>floor/times
  time_in floor sh -c 'exec cat expected >out' >>floor/cat_times
  time_in big "$vornak" list.txt >>big/times
  time_in endless "$vornak" list.txt >>endless/times
  time_batch_in small_floor /dev/null "$floor_bin" src/ipmsg32.reg src/ipmsg16.reg src/ip_bcast src/ip.lst >>small_floor/times
  time_batch_in small out cat expected >>small/floor_times
  time_batch_in small /dev/null "$vornak" list.txt >>small/times
  n=$((n + 1))
done
floor_us=$(median floor/times)
cat_us=$(median floor/cat_times)
small_replace_us=$(median small_floor/times)
run_us=$(median big/times)
endless_us=$(median endless/times)
small_floor_us=$(median small/floor_times)
small_us=$(median small/times)
if (cd endless && "$vornak" list.txt >/dev/null); then
  echo "the 1 GiB list was not refused"
  exit 1
fi

# Peak RSS of a run in folder $1, the median of five: the pages of the C library that a run
# touches vary a little from run to run.
rss() {
  for _ in 1 2 3 4 5; do
    (cd "$1" && /usr/bin/time -f %M "$vornak" list.txt 2>&1 >/dev/null | tail -n 1)
  done | sort -n | head -n 3 | tail -n 1
}
rss_small=$(rss small)
rss_big=$(rss big)
growth=$((rss_big - rss_small))

ms() { printf '%d.%02d ms' $(($1 / 1000)) $(($1 % 1000 / 10)); }
verdict() { if [ "$1" -ne 0 ]; then echo met; else echo MISSED; fi; }
ratio100=$((run_us * 100 / floor_us))
model=unknown
while IFS=: read -r key value; do
  case $key in "model name"*) model=${value# }; break ;; esac
done </proc/cpuinfo

echo "machine: $(nproc) cores, $model"
echo "medians of $runs runs each, interleaved"
cat100=$((run_us * 100 / cat_us))
echo "floor (the $bytes bytes a run writes, into four new files renamed over the old): $(ms "$floor_us")"
echo "cat of the same bytes into one file:          $(ms "$cat_us")"
printf 'vornak on 65534 entries:                     %s   ratio %d.%02d   (target <= 1.5: %s), %d.%02d x cat\n' \
  "$(ms "$run_us")" $((ratio100 / 100)) $((ratio100 % 100)) "$(verdict $((ratio100 <= 150)))" $((cat100 / 100)) $((cat100 % 100))
echo "vornak on 1 GiB without line ends (refused): $(ms "$endless_us")   (target <= the 65534-entry run: $(verdict $((endless_us <= run_us))))"
small100=$((small_us * 100 / small_replace_us))
small_cat100=$((small_us * 100 / small_floor_us))
printf 'vornak on 10 entries, per run:               %d us, floor of its %d bytes %d us, ratio %d.%02d   (target <= 1.3: %s); cat %d us, %d.%02d x cat\n' \
  $((small_us / 20)) "$small_bytes" $((small_replace_us / 20)) $((small100 / 100)) $((small100 % 100)) "$(verdict $((small100 <= 130)))" \
  $((small_floor_us / 20)) $((small_cat100 / 100)) $((small_cat100 % 100))
echo "peak RSS: $rss_small KiB at 10 entries, $rss_big KiB at 65534, growth $growth KiB (target <= 256: $(verdict $((growth <= 256))))"
if command -v valgrind >/dev/null; then
  instructions=$(cd big && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$vornak" list.txt 2>&1 >/dev/null |
    while read -r _ key _ value; do if [ "$key" = Collected ]; then echo "$value" | tr -d ,; fi; done)
  echo "instructions per entry at 65534 entries (callgrind): $((instructions / 65534))   (target <= 300: $(verdict $((instructions / 65534 <= 300))))"
fi
