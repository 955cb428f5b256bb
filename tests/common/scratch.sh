# A scratch folder for an end-to-end script: scratch_begin NAME makes $work and removes it on exit,
# with the processes the script started in $app, $server and $xvfb. fail MESSAGE says what went
# wrong, with the program's log ($work/app.log), on standard error (so it shows from inside a $(...)
# as well) and ends the script.
scratch_begin() {
  scratch_name=$1
  work=$(mktemp -d)
  trap scratch_cleanup EXIT
}
scratch_cleanup() {
  local p
  for p in "${app:-}" "${server:-}" "${xvfb:-}"; do
    [ -n "$p" ] && kill "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
fail() {
  echo "$scratch_name: $*" >&2
  [ -s "$work/app.log" ] && { echo "---- the program's log ----"; cat "$work/app.log"; } >&2
  exit 1
}
