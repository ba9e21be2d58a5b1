#!/bin/sh
# Speed and memory of a whole run, against the floor: the same system work and nothing else
# (bench/floor.c: the four files' bytes already in memory, written in the tool's buffer size into
# four new files beside the old, which are exchanged with them and then removed), and against
# the same floor with every write from one buffer in the processor's cache, as the tool's writes
# are, with no mapping of the bytes and no pass over them. Uses only the tool, a C compiler,
# coreutils and /usr/bin/time (and the shell that runs it); valgrind, where installed, for the
# instructions per entry. Prints the figures and writes them as the rows of the READMEs' table,
# in English and in Japanese, to figures.md in the work folder.
# usage: bench/run.sh VORNAK [WORK_DIR] [RUNS]
set -eu
work=${2:-$(mktemp -d)}
runs=${3:-15}
bench=$(dirname "$(realpath "$0")")
mkdir -p "$work"
# A copy, so that a build during the runs cannot change what is measured.
cp "$1" "$work/vornak"
cd "$work"
work=$(pwd)
vornak=$work/vornak
rm -rf big small endless floor small_floor cached_floor
mkdir big small endless floor small_floor cached_floor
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
# 1 GiB with no line end at all: the tool cuts it into 16-byte entries and must refuse it at
# entry 65535, having read about 1 MB of it. Sparse, so it costs no disk.
truncate -s 1G endless/list.txt

# The floors' sources: the four files of a run, made once beforehand. Each floor writes beside
# copies of them, as a run writes beside the files of the run before.
names='ipmsg32.reg ipmsg16.reg ip_bcast ip.lst'
(cd big && "$vornak" list.txt >/dev/null)
(cd small && "$vornak" list.txt >/dev/null)
mkdir floor/src small_floor/src
bytes=0
small_bytes=0
for name in $names; do
  cp big/$name floor/src/ && cp big/$name floor/ && cp big/$name cached_floor/
  cp small/$name small_floor/src/ && cp small/$name small_floor/
  bytes=$((bytes + $(wc -c <big/$name)))
  small_bytes=$((small_bytes + $(wc -c <small/$name)))
done
set -- src/ipmsg32.reg src/ipmsg16.reg src/ip_bcast src/ip.lst

median() { sort -n "$1" | head -n $(((runs + 1) / 2)) | tail -n 1; }

# One run of the tool, then one of its floor, and so on: whatever else the machine does then
# falls on both alike. A 10-entry run takes about as long as starting a process, so those are
# timed 20 at a time.
for file in big/times floor/times cached_floor/times small/times small_floor/times endless/times; do : >$file; done
n=0
while [ $n -lt "$runs" ]; do
  "$clock_bin" big 1 "$vornak" list.txt >>big/times
  "$clock_bin" floor 1 "$floor_bin" "$@" >>floor/times
  "$clock_bin" cached_floor 1 "$floor_bin" -c ../floor/"$1" ../floor/"$2" ../floor/"$3" ../floor/"$4" >>cached_floor/times
  "$clock_bin" small 20 "$vornak" list.txt >>small/times
  "$clock_bin" small_floor 20 "$floor_bin" "$@" >>small_floor/times
  "$clock_bin" endless 1 "$vornak" list.txt >>endless/times
  n=$((n + 1))
done
run_us=$(median big/times)
floor_us=$(median floor/times)
cached_floor_us=$(median cached_floor/times)
small_batch_us=$(median small/times)
small_floor_batch_us=$(median small_floor/times)
small_us=$((small_batch_us / 20))
small_floor_us=$((small_floor_batch_us / 20))
endless_us=$(median endless/times)
for name in $names; do
  cmp -s big/$name floor/$name || { echo "the floor did not write what the tool writes: $name"; exit 1; }
  cmp -s small/$name small_floor/$name || { echo "the floor did not write what the tool writes: $name"; exit 1; }
done
if (cd endless && "$vornak" list.txt >/dev/null 2>&1); then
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

instructions=
if command -v valgrind >/dev/null; then
  instructions=$(cd big && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$vornak" list.txt 2>&1 >/dev/null |
    while read -r _ key _ value; do if [ "$key" = Collected ]; then echo "$value" | tr -d ,; fi; done)
  instructions=$((instructions / 65534))
fi

# Microseconds as milliseconds with two decimals.
ms() { printf '%d.%02d ms' $(($1 / 1000)) $(($1 % 1000 / 10)); }
# $1 / $2 with two decimals, rounded.
ratio() {
  hundredths=$((($1 * 100 + $2 / 2) / $2))
  printf '%d.%02d' $((hundredths / 100)) $((hundredths % 100))
}
# "met" or "MISSED" for the test $1 (1 or 0).
verdict() { if [ "$1" -ne 0 ]; then echo met; else echo MISSED; fi; }
big_ok=$(((run_us * 100 + floor_us / 2) / floor_us <= 120))
small_ok=$(((small_batch_us * 100 + small_floor_batch_us / 2) / small_floor_batch_us <= 130))
endless_ok=$((endless_us <= run_us))
growth_ok=$((growth <= 256))
model=unknown
while IFS=: read -r key value; do
  case $key in "model name"*) model=${value# }; break ;; esac
done </proc/cpuinfo
# Megabytes with one decimal.
megabytes="$((bytes / 1000000)).$(((bytes % 1000000 + 50000) / 100000))"

echo "machine: $(nproc) cores, $model"
echo "medians of $runs runs each, the tool's and the floor's taken in turn"
echo "floor (the $bytes bytes a run writes, from memory into four new files exchanged with the old): $(ms "$floor_us")"
echo "vornak on 65534 entries:  $(ms "$run_us"), $(ratio "$run_us" "$floor_us") x the floor   (target <= 1.2: $(verdict $big_ok))"
echo "  against the floor with its writes from one buffer in cache ($(ms "$cached_floor_us")): $(ratio "$run_us" "$cached_floor_us") x"
echo "vornak on 10 entries:     $small_us us a run, $(ratio "$small_batch_us" "$small_floor_batch_us") x the floor of its $small_bytes bytes ($small_floor_us us)   (target <= 1.3: $(verdict $small_ok))"
echo "vornak on 1 GiB without line ends (refused): $(ms "$endless_us")   (target <= the 65534-entry run: $(verdict $endless_ok))"
echo "peak RSS: $rss_small KiB at 10 entries, $rss_big KiB at 65534, growth $growth KiB   (target <= 256: $(verdict $growth_ok))"
if [ -n "$instructions" ]; then
  instructions_ok=$((instructions <= 300))
  echo "instructions per entry at 65534 entries (callgrind): $instructions   (target <= 300: $(verdict $instructions_ok))"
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
  echo "| floor: the $megabytes MB a run writes, from memory into four new files exchanged with the old ones | $(ms "$floor_us") | |"
  echo "| vornak on 65534 entries | $(ms "$run_us"), $(ratio "$run_us" "$floor_us") × the floor | at most 1.2 × the floor$(missed $big_ok ' (missed)') |"
  echo "| the same system work with each write from one 32 KiB buffer in cache, not the run's bytes | $(ms "$cached_floor_us"); vornak on 65534 entries $(ratio "$run_us" "$cached_floor_us") × it | |"
  echo "| vornak on 10 entries | $small_ms a run, $(ratio "$small_batch_us" "$small_floor_batch_us") × the floor of its $small_bytes bytes ($small_floor_ms) | at most 1.3 × the floor$(missed $small_ok ' (missed)') |"
  echo "| vornak on 1 GiB with no line end (refused) | $(ms "$endless_us") | no slower than the 65534-entry run$(missed $endless_ok ' (missed)') |"
  echo "| peak RSS at 10 entries and at 65534 | $rss_small KiB and $rss_big KiB, growth $growth KiB | growth at most 256 KiB$(missed $growth_ok ' (missed)') |"
  if [ -n "$instructions" ]; then
    echo "| instructions per entry at 65534 entries | $instructions | at most 300$(missed $instructions_ok ' (missed)') |"
  fi
  echo
  echo "$(date +%Y-%m-%d)、$(nproc) コア、$model。それぞれ $runs 回の中央値です。"
  echo
  echo '| 項目 | 結果 | 目標 |'
  echo '|---|---|---|'
  echo "| 下限: 実行が書く $megabytes MB を、メモリから 4 つの新しいファイルに書き、元のファイルと入れ替える | $(ms "$floor_us") | |"
  echo "| 65534 件の vornak | $(ms "$run_us")、下限の $(ratio "$run_us" "$floor_us") 倍 | 下限の 1.2 倍以下$(missed $big_ok '（未達）') |"
  echo "| 同じシステムの処理で、各書き込みをキャッシュにある 32 KiB のバッファー 1 つから行う（実行のバイトではありません） | $(ms "$cached_floor_us")。65534 件の vornak はその $(ratio "$run_us" "$cached_floor_us") 倍 | |"
  echo "| 10 件の vornak | 1 回 $small_ms、その $small_bytes バイトの下限（$small_floor_ms）の $(ratio "$small_batch_us" "$small_floor_batch_us") 倍 | 下限の 1.3 倍以下$(missed $small_ok '（未達）') |"
  echo "| 行末のない 1 GiB の vornak（拒否） | $(ms "$endless_us") | 65534 件の実行より遅くない$(missed $endless_ok '（未達）') |"
  echo "| 10 件と 65534 件の最大 RSS | $rss_small KiB と $rss_big KiB、増加 $growth KiB | 増加 256 KiB 以下$(missed $growth_ok '（未達）') |"
  if [ -n "$instructions" ]; then
    echo "| 65534 件でのエントリあたりの命令数 | $instructions | 300 以下$(missed $instructions_ok '（未達）') |"
  fi
} >figures.md
echo "the READMEs' table: $work/figures.md"
