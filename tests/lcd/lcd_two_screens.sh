#!/usr/bin/env bash
# The LCD board on two monitors: an X server with two screens side by side (tools/xvfb.sh
# start_two_monitors), then the test program screens_lcd on it.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/xvfb.sh"
source "$here/../common/needs.sh"
needs_two_monitors
work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_two_monitors 1280x720 "$work" || { echo "two-monitor X server did not start:"; cat "$work"/*.log; exit 1; }
cd "$work"
QT_QPA_PLATFORM=xcb "$build/tests/screens_lcd"
