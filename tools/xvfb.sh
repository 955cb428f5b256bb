# An X server of a script's own, and bounded waits: sourced by the end-to-end tests and the
# screenshot scripts, which run the real program under Xvfb.

# start_xvfb GEOMETRY LOG: starts Xvfb on a display number no other server holds (the server picks
# it itself, so two scripts starting at once never take the same one) and waits until it accepts
# clients. Sets $xvfb (its process) and $display, and exports DISPLAY. Returns 1 when it does not
# come up within 10 s; LOG then holds what it said.
start_xvfb() {
  local geometry=$1 log=$2 numfile n="" end
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$numfile" >"$log" 2>&1 &
  xvfb=$!
  end=$(($(date +%s%N) + 10000000000))
  # The number is written, with its line end, once the server is ready.
  until read -r n <"$numfile" 2>/dev/null; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ "$(date +%s%N)" -ge "$end" ]; then
      rm -f "$numfile"
      return 1
    fi
    sleep 0.05
  done
  rm -f "$numfile"
  display=":$n"
  export DISPLAY=$display
}

# within SECONDS COMMAND...: runs the command every 0.1 s until it succeeds, at most SECONDS; returns
# 1 when time runs out. While $app names the program under test, its end fails the script at once
# (through the script's own fail function).
within() {
  local secs=$1 end
  shift
  end=$(($(date +%s%N) + secs * 1000000000))
  until "$@"; do
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    [ -z "${app:-}" ] || kill -0 "$app" 2>/dev/null || fail "the program ended unexpectedly"
    sleep 0.1
  done
}
