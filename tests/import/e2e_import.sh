#!/usr/bin/env bash
# End to end: the real 584 under Xvfb with the sample feed as the feed read last time. The panel's
# right-click menu opens GTFSから取り込み..., which reads the feed and returns to route 川57; Enter
# imports it (route 57) and the message is confirmed; then route 57, section 1 is keyed on the panel
# and the board must show the feed's fares, read off the screen: 190 at 川崎駅西口, and at 南幸町
# 200 for ticket 1 (FA_200) and 190 for ticket 2 (FA_190), as fare_rules.txt gives them.
set -euo pipefail
source "$(dirname "$0")/../../tools/xvfb.sh"
build=$(cd "$1" && pwd)
feed=$(cd "$2" && pwd)
work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "e2e_import: $1"
  cat "$work/app.log" 2>/dev/null || true
  exit 1
}

cp "$build/app/584" "$build/app"/*.so "$work/"
cp -r "$feed" "$work/feed"
printf '[import]\nlastFeed=%s\nlastTrip=21000-0-平日（月～金）-001\n' "$work/feed" >"$work/584.ini"

start_xvfb 1280x800x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

cd "$work"
./584 >"$work/app.log" 2>&1 &
app=$!
panel=$(timeout 30 xdotool search --sync --name '集中操作盤' | head -1) || fail "no control panel"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$panel")"
px=$X py=$Y ph=$HEIGHT

# The right-click menu on the panel's own surface; its last entry is the import.
xdotool mousemove $((px + 5)) $((py + ph - 5)) click 3
sleep 0.5
xdotool key Up Return
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^GTFSから取り込み$' | head -1) || fail "no import dialog"
# Wait until the feed is read and the import button can be pressed: Enter then imports and shows
# the message, which Enter closes.
for _ in $(seq 40); do
  [ -e "$work/57.hy3" ] && break
  xdotool key --window "$dialog" Return 2>/dev/null || true
  sleep 0.5
done
[ -e "$work/57.hy3" ] || fail "the dialog wrote no 57.hy3"
for f in 57tp.csv 57yomi.csv 57jikoku.csv 57lcd.csv; do [ -e "$work/$f" ] || fail "no $f"; done
sleep 0.5
# The message (route and section to key) is the last window of that title: its OK button, at
# its bottom-right, closes it.
box=""
for _ in $(seq 20); do
  box=$(xdotool search --onlyvisible --name '^GTFSから取り込み$' | tail -1 || true)
  [ -n "$box" ] && [ "$box" != "$dialog" ] && break
  sleep 0.3
done
[ -n "$box" ] && [ "$box" != "$dialog" ] || fail "no message after the import"
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 24)) click 1
sleep 0.5
xdotool search --onlyvisible --name '^GTFSから取り込み$' | grep -q "^$box$" && fail "the message did not close"

# Route 57, section 1 (the keypad's 系統 and 区間 buttons, digits and Enter), then the lamp test.
xdotool mousemove $((px + 56 + 15)) $((py + 117 + 13)) click 1
xdotool key --window "$panel" 5 7
xdotool mousemove $((px + 88 + 15)) $((py + 117 + 13)) click 1
xdotool key --window "$panel" 1 Return
sleep 4.5

check() {  # $1 name, then the expected cells 1..30 as "i:value" lines on standard input
  cat >"$work/want.txt"
  for _ in $(seq 30); do
    import -window root "$work/shot.png"
    "$build/tests/readboard" "$work/shot.png" >"$work/read.txt"
    if cmp -s "$work/want.txt" "$work/read.txt"; then
      echo "e2e_import: $1 reads correctly"
      return
    fi
    sleep 0.5
  done
  diff -u "$work/want.txt" "$work/read.txt" || true
  fail "the board does not show the fares of $1"
}
cells() { for i in $(seq 30); do v=""; [ "$i" -le $# ] && eval "v=\${$i}"; echo "$i:$v"; done; }

cells 190 | check 川崎駅西口
xdotool key --window "$panel" Right
sleep 1
cells 190 190 | check 南幸町二丁目
xdotool key --window "$panel" Right
sleep 1
cells 200 190 | check 南幸町
