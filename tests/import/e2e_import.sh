#!/usr/bin/env bash
# End to end: the real 584 under Xvfb with the sample feed as the feed read last time. The panel's
# right-click menu opens GTFSから取り込み..., which reads the feed and returns to route 川57; Enter
# imports it (route 57) and the message is confirmed; then route 57, section 1 is keyed on the panel
# and the board must show the feed's fares, read off the screen: 190 at 川崎駅西口, and at 南幸町
# 200 for ticket 1 (FA_200) and 190 for ticket 2 (FA_190), as fare_rules.txt gives them.
# Every wait is for a state (a window mapped or gone, its pixels drawn, the menu open, the feed's
# fare table shown, a file written, a reading) and has a deadline.
set -euo pipefail
source "$(dirname "$0")/../../tools/xvfb.sh"
source "$(dirname "$0")/../common/needs.sh"
needs Xvfb xdotool import convert
build=$(cd "$1" && pwd)
feed=$(cd "$2" && pwd)
source "$(dirname "$0")/../common/scratch.sh"
scratch_begin e2e_import

cp "$build/app/584" "$build/app"/*.so "$work/"
cp -r "$feed" "$work/feed"
printf '[import]\nlastFeed=%s\nlastTrip=21000-0-平日（月～金）-001\n' "$work/feed" >"$work/584.ini"

start_xvfb 1280x800x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# The visible windows named $1 (an extended regular expression), newest last.
windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
window_id=""
find_window() { window_id=$(windows "$1" | head -1); [ -n "$window_id" ]; }
wait_window() { within "${2:-20}" find_window "$1" || fail "no window \"$1\" appeared"; echo "$window_id"; }
# The pixels of window $1, cropped from the screen into $work/win.png.
grab() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/win.png" 2>/dev/null
}
drawn() { grab "$1" && [ "$(convert "$work/win.png" -format %k info: 2>/dev/null || echo 0)" -gt 4 ]; }
# The program's visible windows; a menu is one more than the board and the panel ($shown).
own_windows() { xdotool search --onlyvisible --pid "$app" 2>/dev/null || true; }
board_and_panel() { shown=$(own_windows); [ "$(grep -c . <<<"$shown")" -ge 2 ]; }
menu_open() { [ -n "$(own_windows | grep -vxF "$shown")" ]; }
# The dialog shows the chosen trip's fare table: its highlighted cells (the fares of each stop's
# own ticket) are on the screen, and only then is the import button enabled.
fare_table_shown() {
  grab "$1" &&
    [ "$(convert "$work/win.png" -fill black +opaque 'srgb(255,236,179)' -fill white -opaque 'srgb(255,236,179)' \
      -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)" -ge 1000 ]
}
imported() {
  local f
  for f in 57.hy3 57tp.csv 57yomi.csv 57jikoku.csv 57lcd.csv; do [ -e "$work/$f" ] || return 1; done
}
box=""
message_shown() { box=$(windows "^GTFSから取り込み$" | grep -vx "$dialog" | tail -1 || true); [ -n "$box" ]; }
message_gone() { ! windows '^GTFSから取り込み$' | grep -qx "$box"; }

cd "$work"
./584 >"$work/app.log" 2>&1 &
app=$!
panel=$(wait_window '^集中操作盤$' 30)
within 10 board_and_panel || fail "the board did not show beside the panel"
within 10 drawn "$panel" || fail "the panel was never drawn"
eval "$(xdotool getwindowgeometry --shell "$panel")"
px=$X py=$Y ph=$HEIGHT

# The right-click menu on the panel's own surface; its last entry is the import.
xdotool mousemove $((px + 5)) $((py + ph - 5)) click 3
within 5 menu_open || fail "the panel's right-click menu did not open"
xdotool key Up Return
dialog=$(wait_window '^GTFSから取り込み$')
# Once the feed is read and the trip of last time chosen, Enter imports it and shows the message.
within 20 fare_table_shown "$dialog" || fail "the import dialog never showed the trip's fare table"
xdotool key --window "$dialog" Return
within 10 imported || fail "the dialog did not write 57.hy3, 57tp.csv, 57yomi.csv, 57jikoku.csv and 57lcd.csv"
# The message (route and section to key) is the newer window of that title: its OK button, at
# its bottom-right, closes it.
within 10 message_shown || fail "no message after the import"
within 5 drawn "$box" || fail "the message was never drawn"
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 24)) click 1
within 5 message_gone || fail "the message did not close"

# Route 57, section 1 (the keypad's 系統 and 区間 buttons, digits and Enter); the lamp test that
# follows lights every segment, so the board reads right only once it is over.
xdotool mousemove $((px + 56 + 15)) $((py + 117 + 13)) click 1
xdotool key --window "$panel" 5 7
xdotool mousemove $((px + 88 + 15)) $((py + 117 + 13)) click 1
xdotool key --window "$panel" 1 Return

shows_fares() {
  import -window root "$work/shot.png" && "$build/tests/readboard" "$work/shot.png" >"$work/read.txt" &&
    cmp -s "$work/want.txt" "$work/read.txt"
}
check() {  # $1 name, then the expected cells 1..30 as "i:value" lines on standard input
  cat >"$work/want.txt"
  if ! within 20 shows_fares; then
    diff -u "$work/want.txt" "$work/read.txt" || true
    fail "the board does not show the fares of $1"
  fi
  echo "e2e_import: $1 reads correctly"
}
cells() { for i in $(seq 30); do v=""; [ "$i" -le $# ] && eval "v=\${$i}"; echo "$i:$v"; done; }

cells 190 | check 川崎駅西口
xdotool key --window "$panel" Right
cells 190 190 | check 南幸町二丁目
xdotool key --window "$panel" Right
cells 200 190 | check 南幸町
