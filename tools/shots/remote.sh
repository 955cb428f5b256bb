#!/usr/bin/env bash
# Screenshots of the remote control panel for the README: the real program under Xvfb with its local
# server on for the run (loopback only), route 305 keyed and stepped through the server, the page
# taken by headless Chromium as a phone held upright and a tablet held sideways, the overlay page, and
# the LCD board's page with the board set to two screens.
# Writes docs/remote-phone.png, docs/remote-tablet.png, docs/remote-overlay.png, docs/lcd-web-two.png.
# Usage: tools/shots/remote.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'kill ${app:-} ${xvfb:-} 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/app/584" "$build/app"/*.so "$work/"
cp -r "$build/samples/." "$work/"
source "$root/tools/xvfb.sh"
start_xvfb 1280x800x24 "$work/xvfb.log" || { cat "$work/xvfb.log" >&2; exit 1; }
cd "$work"
printf '[lcd]\nscreens=2\nlanguages=ja\n' > 584.ini  # the LCD board on two screens, in Japanese
port=$((40000 + RANDOM % 20000))
./584 --remote-port "$port" >/dev/null 2>&1 &
app=$!
base="http://127.0.0.1:$port"
for _ in $(seq 100); do curl -sf "$base/api/state" >/dev/null && break; sleep 0.1; done
press() { curl -sf -X POST -H 'Content-Type: application/json' -d "{\"button\":\"$1\"}" "$base/api/press" >/dev/null; }
for b in route key3 key0 key5 section key1 reset; do press "$b"; done
sleep 4
for _ in 1 2 3 4; do press next; sleep 0.3; done
sleep 1
flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
  --disable-sync --hide-scrollbars --virtual-time-budget=3000)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
shot() {  # $1 size, $2 output, $3 page
  chromium "${flags[@]}" --user-data-dir="$work/profile-$1" --window-size="$1" --screenshot="$2" "$base/${3:-}" \
    >/dev/null 2>&1
}
shot 412,1100 "$root/docs/remote-phone.png"
shot 1180,820 "$root/docs/remote-tablet.png"
press backlight1  # the LCD in its full colours
sleep 0.5
shot 1920,540 "$root/docs/lcd-web-two.png" lcd
flags+=(--default-background-color=00000000)
shot 1280,200 "$root/docs/remote-overlay.png" overlay
convert "$root/docs/remote-overlay.png" -trim +repage "$root/docs/remote-overlay.png"  # the bar only
echo "wrote docs/remote-phone.png, docs/remote-tablet.png, docs/remote-overlay.png and docs/lcd-web-two.png"
