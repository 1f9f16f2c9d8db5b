#!/usr/bin/env bash
# The window program under a virtual X server: it opens at the largest whole factor the screen
# holds and shows the crossing; made smaller than the screen it shows it shrunk and goes on,
# made far too large it survives; a key press or SIGTERM ends it with status 0; losing the X
# server (SIGKILL) ends it within two seconds with one line and status 1.
# Usage: smoke.sh path/to/crossing
set -euo pipefail
program=$1
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts a virtual X server on a free display with the given screen size; sets DISPLAY.
start_x() {
  local n
  for n in $(seq 91 160); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 "$1" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
}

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

white_pixels() {
  convert "$1" -fill black +opaque white -fill white -opaque white -format '%[fx:int(mean*w*h)]' info:
}

start_x 1400x1000x24
"$program" </dev/null >"$work/out1" 2>&1 &
pid=$!
window=$(timeout 10 xdotool search --sync --name '^crossing$' | head -n 1) || fail "no window appeared"
sleep 3
import -window "$window" "$work/shot.png"
size=$(identify -format '%wx%h' "$work/shot.png")
[ "$size" = "1280x960" ] || fail "window is $size, expected 1280x960 (scale 2) on a 1400x1000 screen"
# White kerb lines, grey markings and lamps: the road is there.
white=$(white_pixels "$work/shot.png")
[ "$white" -gt 4000 ] || fail "only $white white pixels: no road on the screen"

# Smaller than the screen: shrunk to fit, and still moving.
xdotool windowsize "$window" 400 300
sleep 1.5
import -window "$window" "$work/small1.png"
sleep 1
import -window "$window" "$work/small2.png"
white=$(white_pixels "$work/small1.png")
[ "$white" -gt 800 ] || fail "only $white white pixels in a 400x300 window: the road is not shown shrunk"
changed=$(compare -metric AE "$work/small1.png" "$work/small2.png" null: 2>&1 || true)
[ "$changed" -gt 0 ] || fail "a 400x300 window shows the same picture a second later: frozen"
# Far larger than SDL can back: brought back, not a crash.
xdotool windowsize "$window" 33000 33000
sleep 1
kill -0 "$pid" 2>/dev/null || fail "a 33000x33000 window ended the program"
xdotool windowsize "$window" 640 480
sleep 0.5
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
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true

# The X server killed outright, several times: the program used to hang in its exit path on
# about two tries in five.
for try in 1 2 3 4 5; do
  start_x 1024x768x24
  "$program" </dev/null >"$work/out3" 2>"$work/err3" &
  pid=$!
  timeout 10 xdotool search --sync --name '^crossing$' >/dev/null || fail "no window appeared (X kill $try)"
  sleep 0.5
  kill -KILL "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  rm -f "/tmp/.X11-unix/X${DISPLAY#:}" "/tmp/.X${DISPLAY#:}-lock"
  wait_status "$pid" 2
  [ "$status" = 1 ] || fail "after the X server was killed the program ended with status $status (try $try)"
  [ "$(cat "$work/err3")" = "crossing: the connection to the X display was lost" ] ||
    fail "after the X server was killed the program said: $(cat "$work/err3") (try $try)"
done
echo "window smoke: scale 2 on 1400x1000, shrunk at 400x300, survives 33000x33000; key and SIGTERM end with status 0; a killed X server ends it with status 1"
