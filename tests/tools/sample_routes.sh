#!/usr/bin/env bash
# The sample routes the build made (build/samples/<route>.hy3, through hy3tool encode) are, byte
# for byte, the fare data files their CSV sources describe, written here by the test itself after
# docs/hy3-format.md (tests/common/routecsv.sh): a field the tool puts in another place fails,
# even when the program's reader expects it there as well.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/routecsv.sh"
source "$here/../common/needs.sh"
needs iconv cmp
src=$1 built=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0 n=0
for csv in "$src"/*.csv; do
  route=$(basename "$csv" .csv)
  [[ $route =~ ^[0-9]+$ ]] || continue
  n=$((n + 1))
  route_hy3 "$csv" "$work/$route.hy3"
  if cmp "$work/$route.hy3" "$built/$route.hy3"; then
    echo "sample_routes: $route.hy3 is the documented layout of $route.csv ($(stat -c %s "$work/$route.hy3") bytes)"
  else
    echo "sample_routes: $route.hy3 differs from the documented layout of $route.csv"
    status=1
  fi
done
[ "$n" -gt 0 ] || { echo "sample_routes: no route CSV in $src"; exit 1; }
exit $status
