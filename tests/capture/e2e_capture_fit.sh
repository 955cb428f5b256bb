#!/usr/bin/env bash
# The capture view on a 1920 × 1080 screen, the real 584 under Xvfb with 6× chosen in its settings:
# 6 × 564 = 3384 is wider than the screen, 3 × 564 = 1692 is the largest that fits, so the view
# shows 3× without scroll bars and says so in its title, in Japanese and with --lang en. Its picture
# on the screen is the board's own picture on the screen, each pixel a 3 × 3 block. It opens clear of
# the panel at its place at the start (the screen's bottom-right corner): 1692 wide, it has no room
# beside the board that clears the panel too, so it covers the board's lower rows, down to 8 above
# the panel, rather than the panel.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/xvfb.sh"
source "$here/../common/needs.sh"
source "$here/../common/scratch.sh"
needs Xvfb xwininfo import convert compare
scratch_begin e2e_capture_fit
start_xvfb 1920x1080x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# window TITLE: "W H X Y" of the window with this title, or nothing.
window() {
  xwininfo -root -tree | awk -v t="\"$1\":" 'index($0, t) { split($(NF-1), g, /[x+]/); print g[1], g[2], g[3], g[4]; exit }'
}
shown() { [ -n "$(window "$1")" ]; }

for lang in ja en; do
  mkdir -p "$work/$lang"
  printf '[capture]\nfactor=6\nopen=true\nboards=seg\nbackground=frame\n' >"$work/$lang/584.ini"
  if [ "$lang" = ja ]; then
    title="撮影用表示 — 画面に収まるよう 3 倍で表示しています（保存と書き出しは 6 倍）"
  else
    title="Display for filming — shown at 3× to fit the screen (saved and exported at 6×)"
  fi
  board="Tarvel - 型番:584"  # the board's title is the same in both
  if [ "$lang" = ja ]; then panel="集中操作盤"; else panel="Control Panel"; fi
  QT_QPA_PLATFORM=xcb "$build/app/584" --data "$work/$lang" --lang "$lang" >"$work/app.log" 2>&1 &
  app=$!
  within 20 shown "$title" || fail "$lang: no window titled $title: $(xwininfo -root -tree | grep '"')"
  within 10 shown "$board" || fail "$lang: no board window"
  read -r w h x y <<<"$(window "$title")"
  within 10 shown "$panel" || fail "$lang: no panel window"
  read -r bw bh bx by <<<"$(window "$board")"
  read -r pw ph px py <<<"$(window "$panel")"
  [ "$bw $bh" = "564 234" ] || fail "the board is ${bw}x$bh, not 564x234 as the factor was worked out from"
  [ $((px + pw)) -eq 1920 ] && [ $((py + ph)) -eq 1080 ] || fail "$lang: the panel ${pw}x$ph+$px+$py is not at its place"
  [ "$w" -eq 1692 ] || fail "$lang: the view is $w wide, not 3 × 564"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1920 ] && [ $((y + h)) -le 1080 ] ||
    fail "$lang: the view ${w}x$h+$x+$y leaves the screen"
  [ $((y + h + 8)) -le "$py" ] || fail "$lang: the view ${w}x$h+$x+$y covers the panel ${pw}x$ph+$px+$py"
  [ "$y" -lt $((by + bh)) ] && [ $((y + h + 8)) -eq "$py" ] ||
    fail "$lang: the view ${w}x$h+$x+$y covers more of the board than the panel leaves it"
  # The picture (the bottom 3 × 234 rows, under the menu bar) against the board enlarged by 3, in
  # the board's rows the view leaves in sight.
  rows=$((y - by))
  sleep 1  # a repaint in flight settles
  import -window root "$work/shot.png"
  convert "$work/shot.png" -crop "${bw}x${rows}+${bx}+${by}" +repage -filter point -resize 300% "$work/want.png"
  convert "$work/shot.png" -crop "1692x$((3 * rows))+${x}+$((y + h - 702))" +repage "$work/got.png"
  # The board's four cut corner pixels show the screen behind the board there, the view its frame grey.
  diff=$(compare -metric AE "$work/want.png" "$work/got.png" null: 2>&1 || true)
  [ "${diff%% *}" -le 36 ] || fail "$lang: $diff pixels of the view differ from the board enlarged by 3"
  echo "$lang: ${w}x$h+$x+$y, $diff pixels differ from the board enlarged by 3"
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
done
echo "e2e_capture_fit: 3× on 1920 × 1080 in both languages, clear of the panel"
