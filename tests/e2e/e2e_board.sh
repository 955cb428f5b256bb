#!/usr/bin/env bash
# End to end: start the real 584 under Xvfb in a folder with a sample route, key route 12 and
# section 1 with mouse clicks and keys, wait out the lamp test, read the fares off the screen, step
# forward with the keyboard and read again. The expected fares come from the route file itself.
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

cd "$work"
./584 >"$work/app.log" 2>&1 &
app=$!
panel=$(xdotool search --sync --name '集中操作盤' | head -1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$panel")"
px=$X py=$Y

# The keypad's 系統 and 区間 buttons, then the digits and Enter (リセット of the face in front).
xdotool mousemove $((px + 56 + 15)) $((py + 117 + 13)) click 1
xdotool key --window "$panel" 1 2
xdotool mousemove $((px + 88 + 15)) $((py + 117 + 13)) click 1
xdotool key --window "$panel" 1 Return
sleep 4.5

expected() {  # fares of stop $1 as the board shows them: 0 dark, others as numbers
  "$build/app/hy3tool" decode "$work/12.hy3" | grep -v '^#' | sed -n "${1}p" |
    awk -F, '{ for (i = 3; i <= 32; i++) { v = $i; if (v == "0" || v == "") v = ""; print (i - 2) ":" v } }'
}

check() {  # $1 stop number
  import -window root "$work/shot.png"
  "$build/tests/readboard" "$work/shot.png" >"$work/read.txt"
  expected "$1" >"$work/want.txt"
  if ! diff -u "$work/want.txt" "$work/read.txt"; then
    echo "e2e: the board does not show the fares of stop $1"
    cat "$work/app.log"
    exit 1
  fi
  echo "e2e: stop $1 reads correctly ($(grep -c ':[0-9-]' "$work/read.txt") lit cells)"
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
