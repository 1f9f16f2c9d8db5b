#!/usr/bin/env bash
# Cost of the traffic measures in the recorder: frames a second with --trips, --signals,
# --queues and --summary all on, beside --hash alone in the same run (best of three rounds
# each, alternating, so that both see the same machine), and the ratio; then the peak resident
# memory of a run of 1,000,000 frames with all of them on. Targets: at least 30,000 frames a
# second, under 30 MB. Exit status 1 when a target is missed.
# Usage: measure-traffic.sh [path/to/crossing-record] [frames, default 200000]
set -euo pipefail
recorder=${1:-build-perf/crossing-record}
frames=${2:-200000}
target_fps=30000
target_mb=30
memory_frames=1000000
[ -x "$recorder" ] || { echo "no recorder at $recorder (build it first)" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
measures=(--trips "$out/t.csv" --signals "$out/g.csv" --queues "$out/q.csv"
          --summary "$out/s.json")

# Wall seconds of one run.
seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$recorder" "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
best() { sort -g | head -n 1; }

hash_times=() all_times=()
for _ in 1 2 3; do
  hash_times+=("$(seconds_of --frames "$frames" --hash)")
  all_times+=("$(seconds_of --frames "$frames" --hash "${measures[@]}")")
done
hash_s=$(printf '%s\n' "${hash_times[@]}" | best)
all_s=$(printf '%s\n' "${all_times[@]}" | best)

met=1
awk -v f="$frames" -v h="$hash_s" -v a="$all_s" -v target="$target_fps" 'BEGIN {
  hf = f / h; af = f / a
  printf "--hash alone: %.0f frames/s\n", hf
  verdict = "met"; if (af < target) verdict = "MISSED"
  printf "with --trips --signals --queues --summary: %.0f frames/s (target >= %d: %s)\n",
         af, target, verdict
  printf "ratio (all measures / --hash alone): %.3f\n", af / hf
  if (af < target) exit 1
}' || met=0

# Peak resident set, polled while the long run goes on.
"$recorder" --frames "$memory_frames" "${measures[@]}" >/dev/null &
pid=$!
peak_kb=0
while kill -0 "$pid" 2>/dev/null; do
  kb=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$kb" ] && peak_kb=$kb
  sleep 0.05
done
wait "$pid"
awk -v kb="$peak_kb" -v n="$memory_frames" -v target="$target_mb" 'BEGIN {
  verdict = "met"; if (kb >= target * 1024) verdict = "MISSED"
  printf "peak resident at %d frames with all measures: %.1f MB (target < %d MB: %s)\n",
         n, kb / 1024, target, verdict
  if (kb >= target * 1024) exit 1
}' || met=0
[ "$met" = 1 ]
