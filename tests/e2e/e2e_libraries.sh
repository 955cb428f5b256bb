#!/usr/bin/env bash
# The libraries of the real 584 under Xvfb: none of the heavy ones that only some features need
# (network and local server, zip, barcodes) is mapped once the board and the panel show, and the
# one a feature needs is mapped once that feature is used (the server started from the command line);
# GStreamer is no library of the executable's but is loaded by the sound module after the start.
set -euo pipefail
build=$1
source "$(dirname "$0")/../../tools/xvfb.sh"
source "$(dirname "$0")/../common/needs.sh"
needs Xvfb xdotool curl python3 ldd
source "$(dirname "$0")/../common/scratch.sh"
scratch_begin e2e_libraries

# The heavy libraries, as they are named on this system: those of features loaded at their first
# use, and GStreamer's, which are loaded from start-up on a worker thread (never at exec).
heavy='libQt6Network|libQt6HttpServer|libQt6WebSockets|libquazip|libzint|libtarvel_(remote|zip|zint)'
gst='libtarvel_gst|libgstreamer|libgstbase|libgstaudio|libgstapp|libgobject|liborc'

# The program and the libraries beside it, in a folder of their own (its settings are kept there).
cp "$build/app/584" "$build/app"/*.so "$work/"
cd "$work"

# Not even asked for at exec: the executable and the libraries it needs name none of them.
if needed=$(ldd ./584 | grep -E "$heavy|$gst"); then fail "linked at exec: $needed"; fi

start_xvfb 1280x800x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# The board and the panel both shown.
windows_up() { [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" -ge 2 ]; }
mapped() { grep -oE "[^/ ]*($1)[^/ ]*$" "/proc/$app/maps" | sort -u || true; }
has_gst() { mapped "$gst" | grep -q libtarvel_gst && mapped "$gst" | grep -q libgstreamer; }

./584 >"$work/app.log" 2>&1 &
app=$!
within 20 windows_up || fail "the board and the panel did not show"
sleep 1  # whatever the program does right after its windows show
now=$(mapped "$heavy")
[ -z "$now" ] || fail "mapped once the windows show: $(echo $now)"
within 10 has_gst || fail "GStreamer and the sound module were not loaded after start-up"
kill "$app"
wait "$app" 2>/dev/null || true
app=""

# The server for one run: its module and Qt's network libraries are loaded, and it answers.
# A free port drawn from below the range the system hands out by itself (to the connections and
# port-0 servers of other tests running meanwhile), as tests/common/FreePort.h does.
port=$(python3 -c '
import random, socket
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
for _ in range(100 if low > 11000 else 0):
    s = socket.socket()
    try:
        s.bind(("", random.randrange(10000, low)))
        break
    except OSError:
        s.close()
else:
    s = socket.socket()
    s.bind(("", 0))
print(s.getsockname()[1])')
./584 --remote-port "$port" >"$work/app.log" 2>&1 &
app=$!
within 20 windows_up || fail "the board and the panel did not show with --remote-port"
within 10 curl -sf -o /dev/null "http://127.0.0.1:$port/" || fail "the server on port $port did not answer"
now=$(mapped "$heavy")
for lib in libtarvel_remote.so libQt6HttpServer libQt6WebSockets libQt6Network; do
  grep -q "$lib" <<<"$now" || fail "$lib is not mapped with the server started: $(echo $now)"
done
echo "e2e_libraries: none of them at start; with the server: $(echo $now)"
