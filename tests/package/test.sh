#!/usr/bin/env bash
# The Debian package: builds it (scripts/package), checks it with lintian and the desktop-entry
# and AppStream validators, unpacks it into a scratch folder (dpkg-deb -x) and runs what it
# holds there. Installs nothing. Closes with "N passed, N failed".
# shellcheck disable=SC2317  # the checks are functions that check() calls
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1

# The recorder's pinned frame hash for seed 12345, 3000 frames.
golden_hash=c45414640e3836b9

passed=0
failed=0
# Runs one check: its name, then the command; a failing check prints what it wrote.
check() {
  local name=$1 log
  shift
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "ok: $name"
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
    sed 's/^/    /' "$log"
  fi
  rm -f "$log"
}
finish() {
  echo "package: $passed passed, $failed failed"
  [ "$failed" -eq 0 ] && exit 0
  exit 1
}

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

echo "building the package (log: build-deb/package.log)"
if ! scripts/package >"$work/package.log" 2>&1; then
  tail -n 40 "$work/package.log"
  [ -d build-deb ] && cp "$work/package.log" build-deb/package.log
  failed=$((failed + 1))
  echo "FAILED: scripts/package"
  finish
fi
cp "$work/package.log" build-deb/package.log
deb=$(tail -n 1 "$work/package.log")
changes=${deb%.deb}.changes
version=$(dpkg-deb -f "$deb" Version)
passed=$((passed + 1))
echo "ok: scripts/package made $deb"

# Errors and warnings fail; information tags are shown.
lintian_clean() {
  lintian --fail-on error,warning --display-info "$changes" 2>&1 | grep -v 'running with root privileges'
  return "${PIPESTATUS[0]}"
}
check "lintian: no errors and no warnings" lintian_clean

root=$work/root
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/crossing.desktop
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)

# desktop-file-validate prints hints and warnings but fails only on errors: anything printed
# counts.
desktop_valid() {
  local out status=0
  out=$(desktop-file-validate "$desktop" 2>&1) || status=$?
  echo "$out"
  [ "$status" = 0 ] && [ -z "$out" ]
}
check "desktop-file-validate" desktop_valid
check "appstreamcli validate --no-net" appstreamcli validate --no-net "$metainfo"

layout() {
  local missing=0 path
  for path in usr/games/crossing usr/bin/crossing-record \
    usr/share/crossing/web/index.html usr/share/crossing/web/crossing.js \
    usr/share/crossing/web/crossing.wasm \
    usr/share/doc/crossing/copyright usr/share/doc/crossing/changelog.gz \
    usr/share/doc/crossing/crossing.gif usr/share/doc/crossing/screenshot.png \
    usr/share/man/man6/crossing.6.gz usr/share/man/man1/crossing-record.1.gz; do
    [ -f "$root/$path" ] || { echo "missing: /$path"; missing=1; }
  done
  return "$missing"
}
check "files where Debian puts them" layout

# Width and height from the PNG header, which must match the folder's size.
icons() {
  local size dims
  for size in 48 128 256; do
    dims=$(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/${size}x${size}/apps/crossing.png" |
      awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}') || return 1
    [ "$dims" = "${size}x${size}" ] || { echo "${size}x${size}/apps/crossing.png is $dims"; return 1; }
  done
}
check "icons at 48, 128 and 256 px" icons

unpacked_hash() {
  local hash
  hash=$("$root/usr/bin/crossing-record" --seed 12345 --frames 3000 --hash) || return 1
  [ "$hash" = "$golden_hash" ] || { echo "hash $hash, expected $golden_hash"; return 1; }
}
check "unpacked crossing-record --seed 12345 --frames 3000 --hash is $golden_hash" unpacked_hash

# The package's version, crossing-record --version, the metainfo's release and the man pages
# all come from the project's one version.
one_version() {
  local out
  out=$("$root/usr/bin/crossing-record" --version) || return 1
  [ "$out" = "crossing-record $version" ] || { echo "--version says '$out', package $version"; return 1; }
  grep -q "<release version=\"$version\"" "$metainfo" || { echo "metainfo release is not $version"; return 1; }
  zcat "$root/usr/share/man/man6/crossing.6.gz" | grep -q "^\.TH .*\"crossing $version\"" ||
    { echo "crossing(6) does not name $version"; return 1; }
}
check "one version ($version) in the package, --version, metainfo and man page" one_version

# The window program ignores its arguments: without a display they change nothing in the
# failed start-up's message and status.
ignores_arguments() {
  local out status=0 expected
  expected=$(printf 'Graffat ei toimi...\nGraphics hardware not detected\nPaina jotain!')
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/games/crossing" --help --version bogus \
    </dev/null 2>/dev/null) || status=$?
  [ "$status" = 1 ] || { echo "status $status, expected 1"; return 1; }
  [ "$out" = "$expected" ] || { echo "printed: $out"; return 1; }
}
check "unpacked crossing ignores its arguments (no display: message, status 1)" ignores_arguments

# The menu entry's command, taken into the scratch folder, opens the crossing in a window.
menu_entry_window() {
  local exec
  exec=$(sed -n 's/^Exec=//p' "$desktop")
  [ -x "$root$exec" ] || { echo "Exec=$exec is not in the package"; return 1; }
  tests/window/smoke.sh "$root$exec"
}
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
  check "menu entry's program shows the crossing in a window (Xvfb)" menu_entry_window
fi

# The man pages render without a warning and say what they must.
man_page() {
  local page=$1 out err
  shift
  err=$work/man.err
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/$page" 2>"$err") || { cat "$err"; return 1; }
  [ ! -s "$err" ] || { cat "$err"; return 1; }
  local text
  for text in "$@"; do
    grep -qF -- "$text" <<<"$out" || { echo "no '$text' in $page"; return 1; }
  done
}
check "man -l crossing.6.gz" man_page usr/share/man/man6/crossing.6.gz \
  "arguments are ignored" "Paina jotain!" "EXIT STATUS" "crossing-record(1)"
check "man -l crossing-record.1.gz" man_page usr/share/man/man1/crossing-record.1.gz \
  "--seed" "--frames" "--hash" "--version" "crossing(6)"

# The browser page, served as crossing(6) says, runs the recorder's deterministic run.
served_page() {
  local port="" log=$work/server.log
  python3 -u -m http.server --bind 127.0.0.1 --directory "$root/usr/share/crossing/web" 0 \
    >"$log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$log"; return 1; }
  local dom
  dom=$(timeout 120 chromium --headless --no-sandbox --disable-gpu --virtual-time-budget=60000 \
    --dump-dom "http://127.0.0.1:$port/?seed=12345&frames=3000" 2>/dev/null)
  kill "$server_pid"
  server_pid=
  grep -q "$golden_hash" <<<"$dom" || { echo "the page did not report $golden_hash"; return 1; }
}
if command -v chromium >/dev/null; then
  check "packaged page served by python3 -m http.server reports $golden_hash" served_page
fi

finish
