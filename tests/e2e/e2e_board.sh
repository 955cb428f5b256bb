#!/usr/bin/env bash
# End to end: start the real 584 under Xvfb in a folder with a sample route, key route 12 and
# section 1 with mouse clicks and keys, read the lamp test off the screen (every segment of the 30
# cells lit, 系統選別中 on the stop-name display), then the fares and the stop name, step with the
# keyboard and read again. The route is samples/12.csv, turned into its fare data file by the test
# itself (tests/common/routecsv.sh, after docs/hy3-format.md), and the expected fares and names come
# from that CSV: neither passes through the program's own writer or reader of fare data files. The
# expected dots of a name come from the name's own rendering.
# Then set the fare folder in the options dialog and tick the late-night fare, close with the
# confirmation, start again and see both restored from the settings file: the route is found in the
# new folder and its fares show doubled.
# Every wait is for a state (a window mapped, its pixels drawn or changed, a reading) and has a
# deadline; a failure says what it waited for, shows the program's log and keeps it.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/xvfb.sh"
source "$here/../common/routecsv.sh"
source "$here/../common/needs.sh"
needs Xvfb xdotool import convert md5sum iconv
route_csv="$here/../../samples/12.csv"
work=$(mktemp -d)
logs="$build/tests/e2e-logs"
rm -rf "$logs"  # a kept log is of the last failed run only
cleanup() {
  local rc=$?
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  if [ "$rc" -ne 0 ]; then
    mkdir -p "$logs"
    cp "$work"/*.log "$work"/*.png "$work"/*.txt "$logs/" 2>/dev/null || true
    echo "e2e: failed; the program's log and the last screenshot are kept in $logs"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {  # on standard error, so that it shows from inside a $(...) as well
  {
    echo "e2e: $*"
    if [ -s "$work/app.log" ]; then
      echo "---- the program's log ----"
      cat "$work/app.log"
    fi
  } >&2
  exit 1
}

# The program keeps its settings beside itself: run a copy, so no settings file of the user's counts.
cp "$build/app/584" "$build/app"/*.so "$work/"
route_hy3 "$route_csv" "$work/12.hy3" || fail "cannot write 12.hy3 from $route_csv"
rows=$(route_rows "$route_csv")

start_xvfb 1280x800x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

shoot() { import -window root "$work/shot.png"; }
# The id of the visible window named $1, once it is mapped.
window_id=""
find_window() { window_id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1); [ -n "$window_id" ]; }
wait_window() { within "${2:-20}" find_window "$1" || fail "no window \"$1\" appeared"; echo "$window_id"; }
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# The pixels of window $1 as a checksum, and a wait for them to be drawn or to change.
pixels() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/win.png" 2>/dev/null && md5sum <"$work/win.png"
}
drawn() { [ "$(convert "$work/win.png" -format %k info: 2>/dev/null || echo 0)" -gt 4 ]; }
drawn_now() { pixels "$1" >/dev/null && drawn; }
wait_drawn() { within 10 drawn_now "$1" || fail "window $1 was never drawn"; }
changed_now() { [ "$(pixels "$1")" != "$2" ]; }
wait_changed() {  # $1 window, $2 its checksum before, $3 what did not happen
  within 5 changed_now "$1" "$2" || fail "window $1 did not change ($3)"
}

start_and_key_route_12() {
  ./584 >"$work/app.log" 2>&1 &
  app=$!
  panel=$(wait_window '集中操作盤')
  wait_drawn "$panel"
  eval "$(xdotool getwindowgeometry --shell "$panel")"
  px=$X py=$Y
  # The keypad's 系統 and 区間 buttons, then the digits and Enter (リセット of the face in front).
  xdotool mousemove $((px + 56 + 15)) $((py + 117 + 13)) click 1
  xdotool key --window "$panel" 1 2
  xdotool mousemove $((px + 88 + 15)) $((py + 117 + 13)) click 1
  xdotool key --window "$panel" 1 Return
}

lamp_all=$(for i in $(seq 30); do echo "$i:28"; done)
lamp_best=-1
lamp_lit() {  # keeps the reading with the most fully lit cells, to show when none is complete
  local n
  shoot
  "$build/tests/readboard" --lamp "$work/shot.png" >"$work/lamp.txt" 2>/dev/null
  n=$(grep -c ':28$' "$work/lamp.txt" || true)
  if [ "$n" -gt "$lamp_best" ]; then lamp_best=$n; cp "$work/lamp.txt" "$work/lamp-best.txt"; fi
  [ "$(cat "$work/lamp.txt")" = "$lamp_all" ]
}
check_lamp_test() {  # every segment of the 30 cells lit and 系統選別中 shown, while the test lasts
  lamp_best=-1
  within 10 lamp_lit || {
    diff <(echo "$lamp_all") "$work/lamp-best.txt" || true
    fail "the lamp test did not light every segment (cell:separate lit segments, 28 each)"
  }
  "$build/tests/readboard" --name "$work/shot.png" 系統選別中 >"$work/name.txt" 2>&1 ||
    { cat "$work/name.txt"; fail "the stop-name display does not show 系統選別中 during the lamp test"; }
  echo "e2e: lamp test: every segment of the 30 cells lit, 系統選別中 on the stop-name display"
}

cd "$work"
start_and_key_route_12
check_lamp_test

factor=1
row() { printf '%s\n' "$rows" | sed -n "${1}p"; }  # stop $1: name, tab, ticket and columns
expected() {  # fares of stop $1 as the board shows them: 0 dark, -1 as it is, others times $factor
  row "$1" | cut -f2 |
    awk -F, -v f="$factor" '{ for (i = 2; i <= 31; i++) { v = $i; if (v == 0) v = ""; else if (v != -1) v = v * f; print (i - 1) ":" v } }'
}
shows_fares() {
  shoot
  "$build/tests/readboard" "$work/shot.png" >"$work/read.txt" 2>/dev/null
  cmp -s "$work/want.txt" "$work/read.txt"
}
check() {  # $1 stop number: the board must show its fares within a few seconds (a slow machine may lag)
  expected "$1" >"$work/want.txt"
  if ! within 15 shows_fares; then
    diff -u "$work/want.txt" "$work/read.txt" || true
    fail "the board does not show the fares of stop $1"
  fi
  echo "e2e: stop $1 reads correctly ($(grep -c ':[0-9-]' "$work/read.txt") lit cells)"
}
shows_name() { shoot && "$build/tests/readboard" --name "$work/shot.png" "$1" >"$work/name.txt" 2>&1; }
check_name() {  # $1 stop number: the stop-name display shows its name, dot for dot
  local name
  name=$(row "$1" | cut -f1)
  within 5 shows_name "$name" || { cat "$work/name.txt"; fail "the stop-name display does not show $name"; }
  echo "e2e: the stop-name display shows $name"
}

check 1
check_name 1
xdotool key --window "$panel" Right
check 2
check_name 2
xdotool key --window "$panel" Page_Down
check 3
xdotool key --window "$panel" Left
check 2

# The options dialog: the fare folder (page 0, in front at first), then OK.
mkdir "$work/routes"
mv "$work/12.hy3" "$work/routes/"
xdotool mousemove $((px + 230 + 28)) $((py + 150 + 10)) click 1
dialog=$(wait_window '^オプション$')
wait_drawn "$dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 113 + 200)) $((Y + 52 + 10)) click 1
xdotool type --window "$dialog" "$work/routes"
xdotool mousemove $((X + 533 + 46)) $((Y + 343 + 12)) click 1
within 10 gone '^オプション$' || fail "the options dialog did not close on OK"
# 深夜料金 on the panel (its tick shows), then close it and confirm.
before=$(pixels "$panel")
xdotool mousemove $((px + 237 + 50)) $((py + 127 + 9)) click 1
wait_changed "$panel" "$before" "深夜料金 was not ticked"
xdotool key --window "$panel" alt+F4
question=$(wait_window 'Tarvelの終了確認')
wait_drawn "$question"
xdotool key --window "$question" Return 2>/dev/null || true  # the program ends before the key is released
ended() { ! kill -0 "$1" 2>/dev/null; }
closing=$app
app=""  # its end is awaited now, not a fault
within 10 ended "$closing" || { app=$closing; fail "the program did not end after the confirmed close"; }
[ -s "$work/584.in4" ] || fail "no settings file was written"
echo "e2e: closed with the confirmation, settings file written ($(stat -c %s "$work/584.in4") bytes)"

# Start again: route 12 is found only through the restored folder, and the fares are doubled.
start_and_key_route_12
check_lamp_test
factor=2
check 1
