#!/bin/sh
# Runs an MS-DOS program under DOSBox, headless, as if from the shell: the current folder is
# drive C: (or VORNAK_DOS_DRIVE_C), the program's folder drive D:, and the program's standard
# output and exit status come back as this script's own. VORNAK_DOS_DIR names a folder of C:
# to start in, VORNAK_DOS_IMAGE a FAT image mounted as A:, VORNAK_DOS_MOUNT a DOSBox imgmount
# line of its own (another drive, a hard disk image), VORNAK_DOS_SETUP a batch line run
# before the program, VORNAK_DOS_STDOUT a redirection of the program's standard output in DOS's
# own terms (such as ">IP.LST"), in place of the one this script reads back; VORNAK_DOS_AFTER a
# batch line run once the program has ended, in the folder DOS is in then. VORNAK_FAIL_CALL
# goes into the DOS environment for the test build (0 fails no call), and what that build writes
# to standard error, the line that says what failed among it, which DOSBox would show on its own
# screen only, comes back as this script's standard error.
# usage: run.sh PROGRAM.EXE [ARGUMENT...]
set -eu
program=$(realpath "$1")
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home" "$scratch/io"

# Every argument goes on one DOS command line, as typed; DOS has no quoting of its own.
line=""
for argument in "$@"; do
  line="$line $argument"
done

{
  printf '[sdl]\noutput=surface\n[dosbox]\nmemsize=4\n[cpu]\ncore=auto\ncycles=max\n'
  printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n'
  printf '[autoexec]\n'
  printf 'mount c "%s"\n' "${VORNAK_DOS_DRIVE_C:-$(pwd)}"
  printf 'mount d "%s"\n' "$(dirname "$program")"
  printf 'mount e "%s"\n' "$scratch/io"
  [ -z "${VORNAK_DOS_IMAGE:-}" ] || printf 'imgmount a "%s" -t floppy\n' "$VORNAK_DOS_IMAGE"
  [ -z "${VORNAK_DOS_MOUNT:-}" ] || printf '%s\n' "$VORNAK_DOS_MOUNT"
  printf 'c:\ncd \\%s\n' "${VORNAK_DOS_DIR:-}"
  [ -z "${VORNAK_DOS_SETUP:-}" ] || printf '%s\n' "$VORNAK_DOS_SETUP"
  [ -z "${VORNAK_FAIL_CALL:-}" ] || printf 'set VORNAK_FAIL_CALL=%s\nset VORNAK_FAULT_LOG=E:\\FAULT.LOG\n' "$VORNAK_FAIL_CALL"
  printf 'd:\\%s%s %s\n' "$(basename "$program")" "$line" "${VORNAK_DOS_STDOUT:->e:\\out}"
  printf 'if errorlevel 2 goto other\nif errorlevel 1 goto one\necho 0 > e:\\status\ngoto end\n'
  printf ':one\necho 1 > e:\\status\ngoto end\n:other\necho 2 > e:\\status\n:end\n'
  [ -z "${VORNAK_DOS_AFTER:-}" ] || printf '%s\n' "$VORNAK_DOS_AFTER"
  printf 'exit\n'
} >"$scratch/dosbox.conf"

HOME="$scratch/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout "${VORNAK_DOS_TIMEOUT:-120}" dosbox -conf "$scratch/dosbox.conf" -exit \
  >"$scratch/dosbox.log" 2>&1 </dev/null || {
  echo "dosbox did not finish; the program's output so far:" >&2
  cat "$scratch/io/OUT" >&2 2>/dev/null || true
  exit 125
}
[ -f "$scratch/io/STATUS" ] || { echo "no exit status from DOS:" >&2; cat "$scratch/dosbox.log" >&2; exit 125; }
[ -n "${VORNAK_DOS_STDOUT:-}" ] || cat "$scratch/io/OUT"
[ ! -f "$scratch/io/FAULT.LOG" ] || cat "$scratch/io/FAULT.LOG" >&2
exit "$(tr -dc 0-9 <"$scratch/io/STATUS")"
