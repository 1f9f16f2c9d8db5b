#!/usr/bin/env bash
# Cost of the pictures, the report and the video in the recorder: the wall time of one run with
# every picture (--signal-plan, --time-space all:, --queue-plot, --arrivals), the report and
# the video, beside the same run with --hash alone (best of three), and the ratio (target: at
# most 5); the same without the video, to show what the video costs; and the resident memory
# over the run, the first half's peak beside the second half's (flat when they are close).
# Exit status 1 when the target is missed.
# Usage: measure-pictures.sh [path/to/crossing-record] [frames, default 130000] [mp4|webm]
set -euo pipefail
recorder=${1:-build-perf/crossing-record}
frames=${2:-130000}
container=${3:-mp4}
target=5
[ -x "$recorder" ] || { echo "no recorder at $recorder (build it first)" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pictures=(--signal-plan "$out/plan.png" --time-space "all:$out/ts.png" --queue-plot "$out/q.png"
          --arrivals "$out/a.png")

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", b - a }'; }

# Wall seconds of one run.
seconds_of() {
  local start
  start=$(now)
  "$recorder" "$@" >/dev/null
  elapsed "$start" "$(now)"
}

# Wall seconds of one run, and its resident memory (MB) polled every 0.2 s: the peak of the
# first half of the samples and of the second half.
measured_run() {
  local start samples=() kb
  start=$(now)
  "$recorder" "$@" >/dev/null &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    kb=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$kb" ] && samples+=("$kb")
    sleep 0.2
  done
  wait "$pid"
  local wall
  wall=$(elapsed "$start" "$(now)")
  printf '%s\n' "${samples[@]:-0}" | awk -v wall="$wall" '
    { kb[NR] = $1 }
    END {
      half = int(NR / 2); a = 0; b = 0
      for (i = 1; i <= NR; ++i) { if (i <= half) { if (kb[i] > a) a = kb[i] } else if (kb[i] > b) b = kb[i] }
      printf "%s %.1f %.1f\n", wall, a / 1024, b / 1024
    }'
}

hash_times=()
for _ in 1 2 3; do hash_times+=("$(seconds_of --frames "$frames" --hash)"); done
hash_s=$(printf '%s\n' "${hash_times[@]}" | sort -g | head -n 1)
read -r pictures_s _ _ < <(measured_run --frames "$frames" --hash "${pictures[@]}" \
  --report "$out/r-pictures")
read -r all_s first_mb second_mb < <(measured_run --frames "$frames" --hash "${pictures[@]}" \
  --report "$out/r" --video "$out/r/run.$container")
video_mb=$(du -m "$out/r/run.$container" | cut -f1)

awk -v f="$frames" -v h="$hash_s" -v p="$pictures_s" -v a="$all_s" -v t="$target" \
    -v c="$container" -v m1="$first_mb" -v m2="$second_mb" -v v="$video_mb" 'BEGIN {
  printf "%d frames, --hash alone: %.2f s\n", f, h
  printf "every picture and the report: %.2f s, %.2f x --hash alone\n", p, p / h
  verdict = "met"; if (a / h > t) verdict = "MISSED"
  printf "every picture, the report and the %s video (%d MB): %.2f s\n", c, v, a
  printf "ratio (everything / --hash alone): %.2f (target <= %d: %s)\n", a / h, t, verdict
  printf "resident memory, peak of the first half of the run: %.1f MB, of the second: %.1f MB\n",
         m1, m2
  if (a / h > t) exit 1
}'
