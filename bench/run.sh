#!/bin/sh
# Speed and memory of a whole run, against the floor of just writing its output.
# Uses only the tool, coreutils and /usr/bin/time.
# usage: bench/run.sh VORNAK [WORK_DIR] [RUNS]
set -eu
vornak=$(realpath "$1")
work=${2:-$(mktemp -d)}
runs=${3:-15}
mkdir -p "$work"
cd "$work"
rm -rf big small endless floor run
mkdir big small endless floor run

# The largest list the tool takes: 65534 entries, CR LF line ends, about 1 MB.
seq 0 65533 | while read -r n; do
  printf '10.%d.%d.255\r\n' $((n / 256 % 256)) $((n % 256))
done >big/list.txt
seq 1 10 | sed 's/.*/192.168.&.255\r/' >small/list.txt
# 1 GiB with no line end at all: the tool cuts it into 16-byte entries and must refuse it at
# entry 65535, having read about 1 MB of it. Sparse, so it costs no disk.
truncate -s 1G endless/list.txt

# The floor: one cat that writes the bytes a run writes, from the four files prepared beforehand.
(cd big && "$vornak" list.txt >/dev/null)
cat big/ipmsg32.reg big/ipmsg16.reg big/ip_bcast big/ip.lst >floor/expected
bytes=$(wc -c <floor/expected)

now() { date +%s%N; }

# Milliseconds, to three places, of one run of "$@" in folder $1.
time_in() {
  dir=$1
  shift
  start=$(now)
  (cd "$dir" && "$@" >/dev/null) || true
  end=$(now)
  echo $(((end - start) / 1000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >floor/times
: >run/times
: >endless/times
n=0
while [ $n -lt "$runs" ]; do
  time_in floor sh -c 'exec cat expected >out' >>floor/times
  time_in big "$vornak" list.txt >>run/times
  time_in endless "$vornak" list.txt >>endless/times
  n=$((n + 1))
done
floor_us=$(median <floor/times)
run_us=$(median <run/times)
endless_us=$(median <endless/times)
(cd endless && "$vornak" list.txt >out) && { echo "the 1 GiB list was not refused"; exit 1; } || true

rss() { (cd "$1" && /usr/bin/time -f %M "$vornak" list.txt 2>&1 >/dev/null | tail -n 1); }
rss_small=$(rss small)
rss_big=$(rss big)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.2f ms", u / 1000 }'; }
verdict() { if [ "$1" = 1 ]; then echo met; else echo MISSED; fi; }
run_ratio=$(ratio "$run_us" "$floor_us")
growth=$((rss_big - rss_small))

echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "medians of $runs runs each, interleaved"
echo "floor (cat of the $bytes bytes a run writes): $(ms "$floor_us")"
echo "vornak on 65534 entries:                     $(ms "$run_us")   ratio $run_ratio   (target <= 2: $(verdict "$(awk -v r="$run_ratio" 'BEGIN { print (r <= 2) }')"))"
echo "vornak on 1 GiB without line ends (refused): $(ms "$endless_us")   (target <= the 65534-entry run: $(verdict "$(awk -v a="$endless_us" -v b="$run_us" 'BEGIN { print (a <= b) }')"))"
echo "peak RSS: $rss_small KiB at 10 entries, $rss_big KiB at 65534, growth $growth KiB (target <= 256: $(verdict "$([ "$growth" -le 256 ] && echo 1 || echo 0)"))"
