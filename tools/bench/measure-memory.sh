#!/usr/bin/env bash
# Resident memory of a fresh run: the window program under a virtual X server, read from
# /proc after it has run for a while (current and peak resident set), and the headless
# recorder's peak. Target: under 30 MB. Exit status 1 when the target is missed.
# Usage: measure-memory.sh [path/to/crossing] [path/to/crossing-record] [seconds, default 10]
set -euo pipefail
program=${1:-build/crossing}
recorder=${2:-build/crossing-record}
seconds=${3:-10}
target_mb=30
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }
# shellcheck source=tools/bench/virtual_display.sh
source "$(dirname "$0")/virtual_display.sh"

# A field of /proc/PID/status in kB.
status_kb() { awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status"; }

"$program" </dev/null >/dev/null 2>&1 &
program_pid=$!
wait_for_window
sleep "$seconds"
rss_kb=$(status_kb "$program_pid" VmRSS)
peak_kb=$(status_kb "$program_pid" VmHWM)
status=0
end_program || status=$?
[ "$status" = 0 ] || { echo "the program ended with status $status" >&2; exit 2; }

met=1
report() { # name, kB
  local verdict=met
  if [ "$2" -ge $((target_mb * 1024)) ]; then verdict=MISSED; met=0; fi
  awk -v name="$1" -v kb="$2" -v target="$target_mb" -v verdict="$verdict" \
    'BEGIN { printf "%s: %.1f MB (target < %d MB: %s)\n", name, kb / 1024, target, verdict }'
}
report "window program after ${seconds} s, resident" "$rss_kb"
report "window program, peak resident" "$peak_kb"

if [ -x "$recorder" ]; then
  # The recorder runs and ends on its own: poll its peak while it runs 20,000 frames.
  "$recorder" --frames 20000 --hash >/dev/null &
  recorder_pid=$!
  recorder_peak_kb=0
  while kill -0 "$recorder_pid" 2>/dev/null; do
    kb=$(status_kb "$recorder_pid" VmHWM 2>/dev/null || true)
    [ -n "$kb" ] && recorder_peak_kb=$kb
    sleep 0.02
  done
  wait "$recorder_pid"
  report "headless recorder (20,000 frames), peak resident" "$recorder_peak_kb"
fi
[ "$met" = 1 ]
