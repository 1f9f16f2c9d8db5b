# shellcheck shell=bash
# Sourced by the measuring scripts: starts a virtual X server on a free display, exports
# DISPLAY and stops the server (and the program under test, if running) on exit.
# Sets: xvfb_pid, program_pid (empty until the caller starts the program).

program_pid=
xvfb_pid=
stop_virtual_display() {
  if [ -n "$program_pid" ]; then kill -TERM "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap stop_virtual_display EXIT

command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 2; }
for display_number in $(seq 91 160); do
  [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ] || break
done
Xvfb ":$display_number" -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$display_number" ] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$display_number"

# Waits until the program's window is mapped (by name) or 10 s have passed.
wait_for_window() {
  if command -v xdotool >/dev/null; then
    timeout 10 xdotool search --sync --name '^crossing$' >/dev/null 2>&1 || true
  else
    sleep 2
  fi
}

# Ends the program as a person would (SIGTERM arrives as a quit event) and returns its status.
end_program() {
  kill -TERM "$program_pid" 2>/dev/null || true
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  return "$status"
}
