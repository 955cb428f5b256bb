#!/usr/bin/env bash
# The layering check must catch an upward include: a copy of the sources that passes the check gets
# one include planted into a file of the lowest folder, platform, and the check must then fail and
# name exactly that file and line. Two plants, each in a fresh copy: "panel/frmCtl.h" (a folder
# named in the include) and "forms.h" (no folder: it resolves to the top-level window owner).
#   planted.sh CHECK SRC_DIR TABLE
set -euo pipefail
check=$1
src=$2
table=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "layering_planted: $1"
  [ -f "$work/out" ] && sed 's/^/  | /' "$work/out"
  exit 1
}

# FILE LINE INCLUDE RULE: plant INCLUDE as line LINE of FILE (under the copy) in a fresh copy, run
# the check and require it to fail on that line alone, with a message that matches the regex RULE.
plant() {
  local rel=$1 line=$2 include=$3 rule=$4 copy="$work/src" status
  rm -rf "$copy"
  cp -r "$src" "$copy"
  [ -f "$copy/$rel" ] || fail "no file $rel to plant into"
  [ "$(wc -l <"$copy/$rel")" -ge "$line" ] || fail "$rel has fewer than $line lines"

  status=0
  bash "$check" "$copy" "$table" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the unchanged copy already fails the check (status $status)"

  sed -i "${line}i\\#include \"$include\"" "$copy/$rel"
  [ "$(sed -n "${line}p" "$copy/$rel")" = "#include \"$include\"" ] || fail "planting into $rel failed"

  status=0
  bash "$check" "$copy" "$table" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "the check exited $status, not 1, with #include \"$include\" in $rel"
  grep -qxF "$copy/$rel:$line: #include \"$include\"" "$work/out" ||
    fail "the check does not name $copy/$rel:$line"
  grep -qE "$rule" "$work/out" || fail "the check does not give the rule /$rule/"
  [ "$(grep -c ':[0-9][0-9]*: #' "$work/out")" -eq 1 ] || fail "the check names more than the planted line"
  grep -qF 'layering: 1 include line(s) on 1 folder edge(s) go up' "$work/out" ||
    fail "the check does not count one upward include"
  echo "planted #include \"$include\" as $rel:$line; the check fails as it should:"
  sed 's/^/  | /' "$work/out"
}

# The first source file and the first header of platform, whichever they are when the test runs.
first_cpp=$(cd "$src" && find platform -maxdepth 1 -name '*.cpp' | LC_ALL=C sort | head -n 1)
first_h=$(cd "$src" && find platform -maxdepth 1 -name '*.h' | LC_ALL=C sort | head -n 1)
if [ -z "$first_cpp" ] || [ -z "$first_h" ]; then fail "no .cpp or .h in $src/platform"; fi

plant "$first_cpp" 2 "panel/frmCtl.h" '^    platform \(rank [0-9]+\) may not include panel \(rank [0-9]+\)'
plant "$first_h" 3 "forms.h" '^    platform \(rank [0-9]+\) may not include app \(rank [0-9]+\)'
