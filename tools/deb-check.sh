#!/usr/bin/env bash
# deb-check.sh [DEB]: installs the Debian package with apt-get (its dependencies with it), starts the
# program as the desktop entry says under an X server of its own, checks that the board and the panel
# show, then removes the package and checks that none of its files is left. Needs root; meant for a
# fresh machine (tools in the README's "Installing and removing"). DEB defaults to build/package/*.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(find build/package -maxdepth 1 -name 'tarvel_*.deb' | head -n 1)}
[ -f "$deb" ] || { echo "deb-check: no package (./tarvel.sh package makes one)" >&2; exit 2; }
source tools/xvfb.sh
fail() { echo "deb-check: $*" >&2; exit 1; }
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(realpath "$deb")" >/tmp/deb-check-install.log 2>&1 ||
  fail "apt-get install failed: $(tail -5 /tmp/deb-check-install.log)"
entry=/usr/share/applications/org.tarvel.Tarvel.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$exec_line" ] || fail "no Exec line in $entry"
files=$(dpkg -L tarvel)
home=$(mktemp -d)
start_xvfb 1280x800x24 "$home/xvfb.log" || fail "Xvfb did not start"
cd "$home"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share $exec_line >"$home/app.log" 2>&1 &
app=$!
cd - >/dev/null
windows_up() { [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" -ge 2 ]; }
within 30 windows_up || fail "the program from the desktop entry showed no windows: $(cat "$home/app.log")"
[ -s "$home/.local/share/Tarvel/12.hy3" ] || fail "the samples were not copied into the data folder"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q tarvel >/tmp/deb-check-remove.log 2>&1 || fail "apt-get remove failed"
left=""
while read -r f; do [ -f "$f" ] && left="$left $f"; done <<<"$files"
[ -z "$left" ] || fail "left after removal:$left"
echo "deb-check: installed $(basename "$deb") with apt-get, started from the desktop entry, removed cleanly"
