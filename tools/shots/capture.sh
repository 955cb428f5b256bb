#!/usr/bin/env bash
# Screenshot of the capture view for the README: the real program under Xvfb (1920 × 1080), route 305
# keyed in and stepped to 桜木町, 撮影用表示 opened from the panel's right-click menu at its 3× and
# 背景 → 緑 chosen from the keyboard. Writes docs/capture-3x-green.png. Usage: tools/shots/capture.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'kill ${app:-} ${xvfb:-} 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "capture.sh: $*" >&2; exit 1; }
cp "$build/app/584" "$build/app"/*.so "$work/"
cp -r "$build/samples/." "$work/"
source "$root/tools/xvfb.sh"
start_xvfb 1920x1080x24 "$work/xvfb.log" || { cat "$work/xvfb.log" >&2; exit 1; }
cd "$work"
./584 >/dev/null 2>&1 &
app=$!
panel=$(xdotool search --sync --name '集中操作盤' | head -1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$panel")"
xdotool windowfocus --sync "$panel"
xdotool key r 3 0 5 s 1 Return
sleep 5
for _ in 1 2 3 4 5; do xdotool key Right; sleep 0.4; done
shown=$(xdotool search --onlyvisible --pid "$app")
xdotool mousemove $((X + 5)) $((Y + 5)) click 3
menu_open() { [ -n "$(xdotool search --onlyvisible --pid "$app" | grep -vxF "$shown")" ]; }
within 5 menu_open || fail "the panel's menu did not open"
xdotool key a  # 撮影用表示(A)
view=$(xdotool search --sync --name '^撮影用表示$' | head -1)
sleep 1
xdotool windowfocus --sync "$view"
xdotool key alt+b
sleep 1
xdotool key Down Return  # 緑（クロマキー用）
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$view")"
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$root/docs/capture-3x-green.png"
echo "wrote docs/capture-3x-green.png (${WIDTH}x${HEIGHT})"
