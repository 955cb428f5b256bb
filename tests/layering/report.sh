#!/usr/bin/env bash
# The layering check on a small made-up source tree whose answers are worked out by hand:
#   a <-> b                 a cycle of two folders
#   c -> d -> e -> c        a cycle of three (d reaches e by a path with "..")
#   a -> c, f -> c          edges into the second cycle from outside it
#   app -> a, app -> f      the top-level file
# Ranked e d c b a f app, the upward includes are b -> a and e -> c; the cycles are {a, b} and
# {c, d, e}; the least number of exceptions is 2 (one edge of each cycle), and 3 when f is kept on
# top (app -> f goes up then). Then the table's own errors, which must stop the check with status 2.
#   report.sh CHECK
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "layering_report: $1"
  [ -f "$work/out" ] && sed 's/^/  | /' "$work/out"
  exit 1
}

t="$work/src"
mkdir -p "$t/a" "$t/b" "$t/c" "$t/d" "$t/e" "$t/f"
printf '#pragma once\n#include "b/B.h"\n' >"$t/a/A.h"
printf '#include "A.h"\n#include <vector>\n  #  include "c/C.h"\n' >"$t/a/A.cpp"
printf '#pragma once\n#include "a/A.h"\n' >"$t/b/B.h"
printf '#pragma once\n#include "d/D.h"\n' >"$t/c/C.h"
printf '#pragma once\n' >"$t/d/D.h"
printf '#include "D.h"\n#include "../e/E.h"\n' >"$t/d/D.cpp"
printf '#pragma once\n#include "c/C.h"\n#include "generated/ui_E.h"\n' >"$t/e/E.h"
printf '#pragma once\n' >"$t/f/F.h"
printf '#include "F.h"\n#include "c/C.h"\n' >"$t/f/F.cpp"
printf '#include "f/F.h"\n#include "a/A.h"\n' >"$t/main.cpp"
printf 'not a source: #include "f/F.h"\n' >"$t/a/notes.txt"
printf 'e\nd\nc\nb\na\nf\napp\n' >"$work/ranks"

run() {
  status=0
  bash "$check" "$@" >"$work/out" 2>&1 || status=$?
}
has() {
  grep -qxF -- "$1" "$work/out" || fail "no line \"$1\""
}

run --report --suggest "$t" "$work/ranks"
[ "$status" -eq 1 ] || fail "two upward includes, but the check exited $status"
has "$t/b/B.h:2: #include \"a/A.h\""
has "$t/e/E.h:2: #include \"c/C.h\""
[ "$(grep -c ':[0-9][0-9]*: #' "$work/out")" -eq 2 ] || fail "the check names more than the two upward includes"
has "  2 folders, 2 edges, 2 include lines: b a"
has "  3 folders, 3 edges, 3 include lines: e d c"
[ "$(grep -c ' folders, ' "$work/out")" -eq 2 ] || fail "not exactly two cycles"
has "  d          -> e            1  down"
has "  a          -> c            1  down"
has "  app        -> f            1  down"
has "rank order with the fewest exceptions (2, on 2 include lines), lowest first:"

run --suggest=f "$t" "$work/ranks"
has "rank order with the fewest exceptions (3, on 3 include lines), lowest first:"
[ "$(sed -n '/^rank order/,$p' "$work/out" | sed -n 8p)" = f ] || fail "f is not the top of the suggested order"

# The two upward edges allowed: the check passes; an exception nothing uses is a note, not an error.
printf 'b -> a  the test allows it\ne -> c  the test allows it\nf -> app  nothing includes this\n' >>"$work/ranks"
run "$t" "$work/ranks"
[ "$status" -eq 0 ] || fail "every upward include is an exception, but the check exited $status"
has "note: $work/ranks:10: no include goes f -> app any more; the exception can go"

# An exception without its reason, a folder ranked twice, two folders on a rank line.
for bad in 'a -> c' 'd' 'd b'; do
  { cat "$work/ranks"; echo "$bad"; } >"$work/bad"
  run "$t" "$work/bad"
  [ "$status" -eq 2 ] || fail "the table line \"$bad\" was taken (status $status)"
done
# A folder of the sources that the table leaves out.
grep -vx 'f' "$work/ranks" >"$work/bad"
run "$t" "$work/bad"
[ "$status" -eq 1 ] || fail "a folder without a rank passed (status $status)"
has "$work/bad: the folder f has no rank; add it to the table"
echo "layering_report: the made-up tree gives the worked-out answers"
