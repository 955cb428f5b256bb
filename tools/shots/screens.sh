#!/usr/bin/env bash
# Screenshots for the README: the real program under Xvfb with route 305 keyed in and stepped to
# 山王口, the stop after the long name (a name that fits stands still, so the picture reads at a
# glance; docs/chimei.png shows the scroll); writes docs/board.png, docs/panel.png and
# docs/panel-menu.png. Usage: tools/shots/screens.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/app/584" "$build/app"/*.so "$work/"
cp -r "$build/samples/." "$work/"
source "$root/tools/xvfb.sh"
start_xvfb 1024x600x24 "$work/xvfb.log" || { cat "$work/xvfb.log" >&2; exit 1; }
cd "$work"
./584 >/dev/null 2>&1 &
app=$!
panel=$(xdotool search --sync --name '集中操作盤' | head -1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$panel")"
xdotool mousemove $((X + 71)) $((Y + 130)) click 1
xdotool key --window "$panel" 3 0 5
xdotool mousemove $((X + 103)) $((Y + 130)) click 1
xdotool key --window "$panel" 1 Return
sleep 4
for _ in 1 2 3 4 5 6 7 8; do xdotool key --window "$panel" Right; sleep 0.3; done
sleep 3
import -window root "$work/screen.png"
convert "$work/screen.png" -crop 564x234+0+0 +repage "$root/docs/board.png"
convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$root/docs/panel.png"
# The panel's right-click menu (the features beyond the board), opened at the panel's top-left corner:
# the picture is the panel and the menu together.
px=$X py=$Y pw=$WIDTH ph=$HEIGHT
shown=$(xdotool search --onlyvisible --pid "$app")
xdotool mousemove $((px + 5)) $((py + 5)) click 3  # the menu opens upwards, above the panel
menu_open() { menu=$(xdotool search --onlyvisible --pid "$app" | grep -vxF "$shown" | head -1); [ -n "$menu" ]; }
within 5 menu_open || { echo "the panel's menu did not open" >&2; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$menu")"
left=$((X < px ? X : px)) top=$((Y < py ? Y : py))
right=$((X + WIDTH > px + pw ? X + WIDTH : px + pw)) bottom=$((Y + HEIGHT > py + ph ? Y + HEIGHT : py + ph))
import -window root "$work/menu.png"
convert "$work/menu.png" -crop "$((right - left))x$((bottom - top))+${left}+${top}" +repage "$root/docs/panel-menu.png"
xdotool key Escape
echo "wrote docs/board.png, docs/panel.png and docs/panel-menu.png"
