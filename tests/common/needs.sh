# needs PROGRAM...: ends the test script as skipped when a program it runs is not installed, saying
# which: exit status 77, which CTest reports as "Skipped" (SKIP_RETURN_CODE). Sourced by bash scripts.
needs() {
  local p
  for p in "$@"; do
    if ! command -v "$p" >/dev/null 2>&1; then
      echo "$(basename "$0" .sh): skipped: $p is not installed"
      exit 77
    fi
  done
}

# needs_two_monitors: the X.Org server and its dummy video driver (tools/xvfb.sh start_two_monitors).
needs_two_monitors() {
  needs Xorg xrandr
  if ! ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1; then
    echo "$(basename "$0" .sh): skipped: the X.Org dummy video driver is not installed"
    exit 77
  fi
}
