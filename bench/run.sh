#!/bin/sh
# Speed and memory of a whole run, against the floor of just writing its output.
# Uses only the tool, coreutils and /usr/bin/time (and the shell that runs it).
# usage: bench/run.sh VORNAK [WORK_DIR] [RUNS]
set -eu
vornak=$(realpath "$1")
work=${2:-$(mktemp -d)}
runs=${3:-15}
mkdir -p "$work"
cd "$work"
rm -rf big small endless floor
mkdir big small endless floor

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

# The floor: one cat that writes the bytes a run writes, from the four files prepared beforehand.
(cd big && "$vornak" list.txt >/dev/null)
cat big/ipmsg32.reg big/ipmsg16.reg big/ip_bcast big/ip.lst >floor/expected
bytes=$(wc -c <floor/expected)

# Microseconds of one run of "$@" in folder $1.
time_in() {
  dir=$1
  shift
  start=$(date +%s%N)
  (cd "$dir" && "$@" >/dev/null) || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() { sort -n "$1" | head -n $(((runs + 1) / 2)) | tail -n 1; }

: >floor/times
: >big/times
: >endless/times
n=0
while [ $n -lt "$runs" ]; do
  time_in floor sh -c 'exec cat expected >out' >>floor/times
  time_in big "$vornak" list.txt >>big/times
  time_in endless "$vornak" list.txt >>endless/times
  n=$((n + 1))
done
floor_us=$(median floor/times)
run_us=$(median big/times)
endless_us=$(median endless/times)
if (cd endless && "$vornak" list.txt >/dev/null); then
  echo "the 1 GiB list was not refused"
  exit 1
fi

rss() { (cd "$1" && /usr/bin/time -f %M "$vornak" list.txt 2>&1 >/dev/null | tail -n 1); }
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
echo "floor (cat of the $bytes bytes a run writes): $(ms "$floor_us")"
printf 'vornak on 65534 entries:                     %s   ratio %d.%02d   (target <= 2: %s)\n' \
  "$(ms "$run_us")" $((ratio100 / 100)) $((ratio100 % 100)) "$(verdict $((ratio100 <= 200)))"
echo "vornak on 1 GiB without line ends (refused): $(ms "$endless_us")   (target <= the 65534-entry run: $(verdict $((endless_us <= run_us))))"
echo "peak RSS: $rss_small KiB at 10 entries, $rss_big KiB at 65534, growth $growth KiB (target <= 256: $(verdict $((growth <= 256))))"
