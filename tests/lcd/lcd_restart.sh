#!/usr/bin/env bash
# The LCD board's settings across a restart, on an X server with two monitors side by side
# (tools/xvfb.sh start_two_monitors): restart_lcd makes the user's choices and quits through the
# control panel, restart_lcd again finds them back and quits, then the real 584 starts on the same
# settings and its two LCD windows must stand where the user left them, each on its own monitor.
# The user's own lines in 584.ini (slideSeconds and the phase timings, which no menu sets) must
# survive every run.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/xvfb.sh"
source "$here/../common/needs.sh"
needs_two_monitors
needs xdotool
work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "lcd_restart: $*" >&2
  [ -s "$work/data/584.ini" ] && { echo "---- 584.ini ----"; cat "$work/data/584.ini"; } >&2
  [ -s "$work/app.log" ] && { echo "---- 584's log ----"; cat "$work/app.log"; } >&2
  exit 1
}
start_two_monitors 1280x720 "$work" || { echo "two-monitor X server did not start:"; cat "$work"/*.log; exit 1; }
export RESTART_DATA=$work/data
mkdir -p "$RESTART_DATA"
printf '[lcd]\nslideSeconds=5\napproachSeconds=12\ndwellSeconds=6\n' > "$RESTART_DATA/584.ini"
cd "$work"
QT_QPA_PLATFORM=xcb "$build/tests/restart_lcd" choose || fail "the first run failed"
grep -q '^screens=3$' "$RESTART_DATA/584.ini" || fail "the first run kept no two windows"
grep -q '^slideSeconds=5$' "$RESTART_DATA/584.ini" || fail "the user's slideSeconds=5 was lost"
QT_QPA_PLATFORM=xcb "$build/tests/restart_lcd" check || fail "the second run failed"

# The real program on the same settings: both windows where the user left them.
QT_QPA_PLATFORM=xcb "$build/app/584" --data "$RESTART_DATA" >"$work/app.log" 2>&1 &
app=$!
place() {  # "x y width height" of the visible window named exactly $1
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$id" ] || return 1
  xdotool getwindowgeometry --shell "$id" | awk -F= '{v[$1] = $2} END {print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]}'
}
for ((k = 0; k < 100; ++k)); do
  board=$(place '液晶表示器' || true)
  right=$(place '液晶表示器 \(右画面\)' || true)
  [ "$board" = "0 0 1280 720" ] && [ "$right" = "1580 200 640 360" ] && break
  sleep 0.2
done
[ "$board" = "0 0 1280 720" ] || fail "584's LCD board at \"$board\", not 0 0 1280 720 (filling the left monitor)"
[ "$right" = "1580 200 640 360" ] || fail "584's right screen at \"$right\", not 1580 200 640 360 (on the right monitor)"
for line in slideSeconds=5 approachSeconds=12 dwellSeconds=6; do
  grep -q "^$line\$" "$RESTART_DATA/584.ini" || fail "the user's $line was lost"
done
echo "lcd_restart: the choices came back in both restarts"
