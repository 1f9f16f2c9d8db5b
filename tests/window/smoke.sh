#!/usr/bin/env bash
# The window program under a virtual X server: it shows the crossing, and a key press or
# SIGTERM ends it with status 0. Usage: smoke.sh path/to/crossing
set -euo pipefail
program=$1
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for n in $(seq 91 160); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to `seconds` for the program to end; sets `status` to its exit status.
wait_status() {
  local pid=$1 seconds=$2
  status=timeout
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      return
    fi
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
}

"$program" </dev/null >"$work/out1" 2>&1 &
pid=$!
window=$(timeout 10 xdotool search --sync --name '^crossing$' | head -n 1) || fail "no window appeared"
sleep 3
import -window "$window" "$work/shot.png"
size=$(identify -format '%wx%h' "$work/shot.png")
[ "$size" = "640x480" ] || fail "window is $size, expected 640x480 at scale 1 on a 1024x768 screen"
# White kerb lines, grey markings and lamps: the road is there.
white=$(convert "$work/shot.png" -fill black +opaque white -fill white -opaque white -format '%[fx:int(mean*w*h)]' info:)
[ "$white" -gt 2000 ] || fail "only $white white pixels: no road on the screen"
xdotool windowfocus "$window"
xdotool key space
wait_status "$pid" 5
[ "$status" = 0 ] || fail "a key press ended the program with status $status"

"$program" </dev/null >"$work/out2" 2>&1 &
pid=$!
timeout 10 xdotool search --sync --name '^crossing$' >/dev/null || fail "no window appeared the second time"
sleep 1
kill -TERM "$pid"
wait_status "$pid" 5
[ "$status" = 0 ] || fail "SIGTERM ended the program with status $status"
echo "window smoke: key and SIGTERM both end with status 0; road shown at 640x480"
