#!/usr/bin/env bash
# End to end: the real 584 under Xvfb started as `584 --live URL --route 57 --vehicle K1`, the
# route 川57 imported from the sample feed (its stops.csv), its fare table replaced by one written
# from a route CSV by the test itself (tests/common/routecsv.sh) whose fares name each stop
# (100 × stop + ticket). A realtime message written by Python's protobuf package (rtfeed.py) is
# served by Python's HTTP server; the board, read off the screen, must show the vehicle's stop,
# then the next one once the message says the vehicle has moved on. Every wait has a deadline.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/xvfb.sh"
source "$here/../common/needs.sh"
source "$here/../common/routecsv.sh"
needs Xvfb xdotool import
build=$(cd "$1" && pwd)
py=python3
for p in /usr/bin/python3 python3; do
  if "$p" -c 'import google.protobuf' 2>/dev/null; then py=$p; break; fi
done
"$py" -c 'import google.protobuf' 2>/dev/null || { echo "e2e_live: Python's protobuf package is missing"; exit 77; }
source "$(dirname "$0")/../common/scratch.sh"
scratch_begin e2e_live

cp "$build/app/584" "$build/app"/*.so "$work/"
"$build/app/hy3tool" gtfs import "$here/../import/data/kawasaki-sample" --route 川57 --number 57 --out "$work" >/dev/null ||
  fail "the import failed"
[ -s "$work/57stops.csv" ] || fail "the import wrote no 57stops.csv"
{
  echo "# stop name, ticket, Col(1)..Col(30), Col(31)"
  for s in $(seq 1 21); do
    line="停留所$s,$s"
    for c in $(seq 1 30); do line+=",$((100 * s + c))"; done
    echo "$line,0"
  done
} >"$work/57.csv"
route_hy3 "$work/57.csv" "$work/57.hy3" || fail "cannot write 57.hy3"
printf '[live]\nminInterval=1\n' >"$work/584.ini"

mkdir "$work/www"
message() {  # message SEQ STATUS: vehicle K1 of trip 21000-0-…-001 at that stop, measured now
  local now
  now=$(date +%s)
  "$py" "$here/rtfeed.py" "$work/www/vp.tmp" "{\"timestamp\":$now,\"vehicles\":[{\"vehicle_id\":\"K1\",\
\"trip_id\":\"21000-0-平日（月～金）-001\",\"route_id\":\"21000-0\",\"seq\":$1,\"status\":\"$2\",\"timestamp\":$now}]}" &&
    mv "$work/www/vp.tmp" "$work/www/vp.pb"
}
message 4 STOPPED_AT
port=$(( (RANDOM % 20000) + 10000 ))
"$py" -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" >"$work/server.log" 2>&1 &
server=$!
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
within 10 listening || fail "the HTTP server did not start"

start_xvfb 1280x900x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
cd "$work"
./584 --live "http://127.0.0.1:$port/vp.pb?key=SECRET" --route 57 --vehicle K1 >"$work/app.log" 2>&1 &
app=$!

want() { for c in $(seq 1 30); do echo "$c:$((100 * $1 + c))"; done; }
shows() {
  want "$1" >"$work/want.txt"
  import -window root "$work/shot.png" 2>/dev/null && "$build/tests/readboard" "$work/shot.png" >"$work/read.txt" 2>/dev/null &&
    cmp -s "$work/want.txt" "$work/read.txt"
}
window_up() { [ -n "$(xdotool search --onlyvisible --name '^実車に合わせて運行$' 2>/dev/null)" ]; }
within 30 window_up || fail "the window 実車に合わせて運行 did not open"
within 30 shows 5 || fail "the board did not show stop 5 (the vehicle's): $(cat "$work/read.txt" | head -3)"
message 6 IN_TRANSIT_TO
within 20 shows 7 || fail "the board did not move on to stop 7: $(cat "$work/read.txt" | head -3)"
if grep -q SECRET "$work/app.log" "$work/584.ini"; then fail "the key was written out"; fi
echo "e2e_live: the board followed the vehicle to stops 5 and 7"
