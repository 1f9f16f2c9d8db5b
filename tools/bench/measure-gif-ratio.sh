#!/usr/bin/env bash
# Cost of a GIF recording: the wall time of the recorder writing a GIF of every 2nd frame (the
# default) over the wall time of the same run with --hash alone, both run in turn `repeats`
# times and the fastest of each taken. Target: at most 3. Exit status 1 when it is missed.
# On a shared machine pin it to an idle core: taskset -c 5 tools/bench/measure-gif-ratio.sh
# Usage: measure-gif-ratio.sh [path/to/crossing-record] [frames, default 100000] [repeats, default 3]
set -euo pipefail
recorder=${1:-build-perf/crossing-record}
frames=${2:-100000}
repeats=${3:-3}
target=3
[ -x "$recorder" ] || { echo "no recorder at $recorder (build it first)" >&2; exit 2; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

now() { date +%s.%N; }
# Seconds of wall time one run of the recorder takes with the given arguments.
timed() {
  local start end
  start=$(now)
  "$recorder" --seed 1 --frames "$frames" --hash "$@" >/dev/null
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

bare=
gif=
for _ in $(seq "$repeats"); do
  t=$(timed)
  bare=$(awk -v t="$t" -v m="$bare" 'BEGIN { print (m == "" || t < m) ? t : m }')
  t=$(timed --gif "$folder/run.gif")
  gif=$(awk -v t="$t" -v m="$gif" 'BEGIN { print (m == "" || t < m) ? t : m }')
done

awk -v bare="$bare" -v gif="$gif" -v frames="$frames" -v repeats="$repeats" -v target="$target" '
  BEGIN {
    ratio = gif / bare
    printf "--hash alone: %.3f s for %d frames (%.0f frames/s), fastest of %d\n",
           bare, frames, frames / bare, repeats
    printf "--gif (every 2nd frame) and --hash: %.3f s, fastest of %d\n", gif, repeats
    printf "GIF run / bare run = %.2f (target <= %d: %s)\n", ratio, target,
           ratio <= target ? "met" : "MISSED"
    exit ratio <= target ? 0 : 1
  }'
