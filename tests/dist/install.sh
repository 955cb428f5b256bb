#!/usr/bin/env bash
# cmake --install into a temporary prefix: every file of the layout is there, the desktop entry and
# the AppStream metadata pass their validators, and the installed program starts under Xvfb with
# its companion library and modules taken from the prefix (not from build/), copies the samples into
# the user's data folder and keeps its settings in the user's config folder.
set -euo pipefail
build=$1
source "$(dirname "$0")/../../tools/xvfb.sh"
source "$(dirname "$0")/../common/needs.sh"
needs cmake Xvfb xdotool curl python3 appstreamcli desktop-file-validate identify
source "$(dirname "$0")/../common/scratch.sh"
scratch_begin dist_install
P=$work/prefix
cmake --install "$build" --prefix "$P" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

for f in bin/584 bin/hy3tool lib/tarvel/libTZP4Res.so lib/tarvel/libtarvel_remote.so lib/tarvel/libtarvel_zip.so \
  lib/tarvel/libtarvel_gst.so lib/tarvel/libtarvel_zint.so share/tarvel/samples/12.hy3 share/tarvel/samples/305tp.csv \
  share/tarvel/samples/sounds/chime.wav share/doc/tarvel/README.md share/doc/tarvel/LICENSE \
  share/doc/tarvel/docs/hy3-format.md share/applications/org.tarvel.Tarvel.desktop \
  share/metainfo/org.tarvel.Tarvel.metainfo.xml share/icons/hicolor/scalable/apps/org.tarvel.Tarvel.svg; do
  [ -s "$P/$f" ] || fail "not installed: $f"
done
# No build leftovers among the samples.
if leftovers=$(find "$P/share/tarvel/samples" -name 'CMakeFiles' -o -name '*.cmake' | grep .); then
  fail "build files installed with the samples: $leftovers"
fi
# Each PNG size is the size its folder says, read by ImageMagick.
for size in 16 32 48 64 128 256; do
  png=$P/share/icons/hicolor/${size}x${size}/apps/org.tarvel.Tarvel.png
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done
desktop-file-validate "$P/share/applications/org.tarvel.Tarvel.desktop" || fail "the desktop entry is refused"
appstreamcli validate --no-net "$P/share/metainfo/org.tarvel.Tarvel.metainfo.xml" >"$work/as.log" 2>&1 ||
  fail "appstreamcli refuses the metadata: $(cat "$work/as.log")"
grep -q '^Exec=584$' "$P/share/applications/org.tarvel.Tarvel.desktop" || fail "the desktop entry does not start 584"

# Run from the prefix, with the build tree out of reach: the companion library comes from lib/tarvel.
lib=$(readlink -f "$(ldd "$P/bin/584" | awk '/libTZP4Res/ {print $3}')")
[ "$lib" = "$P/lib/tarvel/libTZP4Res.so" ] || fail "the installed 584 takes its companion library from '$lib'"

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
unset TARVEL_DATA_DIR
start_xvfb 1280x800x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cd "$work"
"$P/bin/584" --remote-port "$port" >"$work/app.log" 2>&1 &
app=$!
windows_up() { [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" -ge 2 ]; }
within 30 windows_up || fail "the installed program showed no board and panel"
within 10 curl -sf -o /dev/null "http://127.0.0.1:$port/" || fail "the server module did not load from the prefix"
grep -q "$P/lib/tarvel/libtarvel_remote.so" "/proc/$app/maps" || fail "the server module was not the installed one"
[ -s "$work/data/Tarvel/12.hy3" ] || fail "the samples were not copied into the data folder"
cmp -s "$work/data/Tarvel/12.hy3" "$P/share/tarvel/samples/12.hy3" || fail "the copied sample differs"
[ "$(readlink "/proc/$app/cwd")" = "$work/data/Tarvel" ] || fail "the program did not start in its data folder"
[ -e "$work/config/Tarvel/584.lock" ] || fail "no lock in the config folder"
kill "$app"
wait "$app" 2>/dev/null || true
app=""
echo "dist_install: installed into a prefix, started from it, samples in the data folder"
