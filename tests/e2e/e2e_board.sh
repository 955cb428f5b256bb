#!/usr/bin/env bash
# End to end: start the real 584 under Xvfb in a folder with a sample route, key route 12 and
# section 1 with mouse clicks and keys, wait out the lamp test, read the fares off the screen, step
# forward with the keyboard and read again. The expected fares come from the route file itself.
# Then set the fare folder in the options dialog and tick the late-night fare, close with the
# confirmation, start again and see both restored from the settings file: the route is found in the
# new folder and its fares show doubled.
set -euo pipefail
build=$1
work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The program keeps its settings beside itself: run a copy, so no settings file of the user's counts.
cp "$build/app/584" "$build/app/libTZP4Res.so" "$work/"
cp "$build/samples/12.hy3" "$work/"

for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

start_and_key_route_12() {
  ./584 >"$work/app.log" 2>&1 &
  app=$!
  panel=$(xdotool search --sync --name '集中操作盤' | head -1)
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$panel")"
  px=$X py=$Y
  # The keypad's 系統 and 区間 buttons, then the digits and Enter (リセット of the face in front),
  # then the lamp test.
  xdotool mousemove $((px + 56 + 15)) $((py + 117 + 13)) click 1
  xdotool key --window "$panel" 1 2
  xdotool mousemove $((px + 88 + 15)) $((py + 117 + 13)) click 1
  xdotool key --window "$panel" 1 Return
  sleep 4.5
}

cd "$work"
start_and_key_route_12

route_file="$work/12.hy3"
factor=1
expected() {  # fares of stop $1 as the board shows them: 0 dark, others as numbers (times $factor)
  "$build/app/hy3tool" decode "$route_file" | grep -v '^#' | sed -n "${1}p" |
    awk -F, -v f="$factor" '{ for (i = 3; i <= 32; i++) { v = $i; if (v == "0" || v == "") v = ""; else if (v != "-1") v = v * f; print (i - 2) ":" v } }'
}

check() {  # $1 stop number: the board must show its fares within a few seconds (a slow machine may lag)
  expected "$1" >"$work/want.txt"
  for _ in $(seq 30); do
    import -window root "$work/shot.png"
    "$build/tests/readboard" "$work/shot.png" >"$work/read.txt"
    if cmp -s "$work/want.txt" "$work/read.txt"; then
      echo "e2e: stop $1 reads correctly ($(grep -c ':[0-9-]' "$work/read.txt") lit cells)"
      return
    fi
    sleep 0.5
  done
  diff -u "$work/want.txt" "$work/read.txt" || true
  echo "e2e: the board does not show the fares of stop $1"
  cat "$work/app.log"
  exit 1
}

check 1
xdotool key --window "$panel" Right
sleep 1
check 2
xdotool key --window "$panel" Page_Down
sleep 1
check 3
xdotool key --window "$panel" Left
sleep 1
check 2

# The options dialog: the fare folder (page 0, in front at first), then OK.
mkdir "$work/routes"
mv "$work/12.hy3" "$work/routes/"
route_file="$work/routes/12.hy3"
xdotool mousemove $((px + 230 + 28)) $((py + 150 + 10)) click 1
dialog=$(xdotool search --sync --onlyvisible --name '^オプション$' | head -1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 113 + 200)) $((Y + 52 + 10)) click 1
xdotool type --window "$dialog" "$work/routes"
xdotool mousemove $((X + 533 + 46)) $((Y + 343 + 12)) click 1
sleep 0.5
# 深夜料金 on the panel, then close it and confirm.
xdotool mousemove $((px + 237 + 50)) $((py + 127 + 9)) click 1
sleep 0.3
xdotool key --window "$panel" alt+F4
question=$(xdotool search --sync --onlyvisible --name 'Tarvelの終了確認' | head -1)
sleep 0.3
xdotool key --window "$question" Return 2>/dev/null || true  # the program ends before the key is released
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "e2e: the program did not end after the confirmed close"; exit 1; fi
[ -s "$work/584.in4" ] || { echo "e2e: no settings file was written"; exit 1; }
echo "e2e: closed with the confirmation, settings file written ($(stat -c %s "$work/584.in4") bytes)"

# Start again: route 12 is found only through the restored folder, and the fares are doubled.
start_and_key_route_12
factor=2
check 1
