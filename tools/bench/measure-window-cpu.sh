#!/usr/bin/env bash
# CPU use of the window program under a virtual X server: the share of one core its process
# (all threads) uses over a stretch of wall time once its window is up, and the X server's
# share beside it. Target: at most 5 % of one core. Exit status 1 when the target is missed.
# Usage: measure-window-cpu.sh [path/to/crossing] [seconds, default 20]
set -euo pipefail
program=${1:-build/crossing}
seconds=${2:-20}
target_percent=5
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }
# shellcheck source=tools/bench/virtual_display.sh
source "$(dirname "$0")/virtual_display.sh"

ticks_per_second=$(getconf CLK_TCK)
# User plus system time of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat,
# counted after the parenthesised name, which may contain spaces).
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

"$program" </dev/null >/dev/null 2>&1 &
program_pid=$!
wait_for_window
sleep 2 # past start-up: the steady frame loop is what runs unattended

start=$(now)
program_start=$(cpu_ticks "$program_pid")
xvfb_start=$(cpu_ticks "$xvfb_pid")
sleep "$seconds"
program_end=$(cpu_ticks "$program_pid")
xvfb_end=$(cpu_ticks "$xvfb_pid")
end=$(now)

status=0
end_program || status=$?
[ "$status" = 0 ] || { echo "the program ended with status $status" >&2; exit 2; }

awk -v p0="$program_start" -v p1="$program_end" -v x0="$xvfb_start" -v x1="$xvfb_end" \
    -v t0="$start" -v t1="$end" -v hz="$ticks_per_second" -v target="$target_percent" '
  BEGIN {
    wall = t1 - t0
    program = 100 * (p1 - p0) / hz / wall
    xvfb = 100 * (x1 - x0) / hz / wall
    printf "window program: %.1f %% of one core over %.1f s (target <= %d %%: %s)\n",
           program, wall, target, program <= target ? "met" : "MISSED"
    printf "X server (Xvfb) beside it: %.1f %% of one core\n", xvfb
    exit program <= target ? 0 : 1
  }'
