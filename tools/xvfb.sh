# An X server of a script's own, and bounded waits: sourced by the end-to-end tests and the
# screenshot scripts, which run the real program under Xvfb.

# x_server_up COMMAND: starts an X server through COMMAND :N (a function that execs the server on
# display :N with -displayfd 3) and waits until it accepts clients. N is drawn at random from a wide
# range rather than counted from 0: a client on Linux tries a server's abstract socket first, and
# that name is shared beyond this machine's /tmp (with a chroot or container beside other runs), so
# a low number that another run's server holds, or has just left, could answer in place of this one.
# A number whose lock is taken, or whose server ends at once, is given up for another. Sets $xvfb
# (the server's process) and $display, and exports DISPLAY. Returns 1 when no server comes up within
# 10 s.
x_server_up() {
  local numfile n="" attempt try end
  end=$(($(date +%s%N) + 10000000000))
  for attempt in 1 2 3 4 5 6 7 8; do
    try=$((1000 + (RANDOM * 32768 + RANDOM) % 30000))
    [ -e "/tmp/.X$try-lock" ] || [ -e "/tmp/.X11-unix/X$try" ] && continue
    numfile=$(mktemp)
    "$@" ":$try" 3>"$numfile" &
    xvfb=$!
    # The number is written, with its line end, once the server is ready.
    until read -r n <"$numfile" 2>/dev/null; do
      if ! kill -0 "$xvfb" 2>/dev/null || [ "$(date +%s%N)" -ge "$end" ]; then
        n=""
        break
      fi
      sleep 0.05
    done
    rm -f "$numfile"
    # Ready by its own word; taken only once a client gets through (a server that went away, or a
    # display that answers for someone else, is given up and said in the log).
    if [ -n "$n" ] && x_answers ":$n"; then
      display=":$n"
      export DISPLAY=$display
      return 0
    fi
    [ -z "$n" ] || echo "x_server_up: :$n said it was ready, but no client got through" >&2
    kill "$xvfb" 2>/dev/null || true
    [ "$(date +%s%N)" -lt "$end" ] || return 1
  done
  return 1
}

# x_answers DISPLAY: a client connects to DISPLAY while this script's server ($xvfb) still runs; a
# few tries within a second (without xdpyinfo, the server running is taken as enough).
x_answers() {
  local k
  for k in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$xvfb" 2>/dev/null || return 1
    command -v xdpyinfo >/dev/null || return 0
    xdpyinfo -display "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# start_xvfb GEOMETRY LOG: starts Xvfb (see x_server_up). Returns 1 when it does not come up within
# 10 s; LOG then holds what it said.
start_xvfb() {
  local geometry=$1 log=$2
  _xvfb_cmd() { exec Xvfb "$1" -displayfd 3 -screen 0 "$geometry" -nolisten tcp >>"$log" 2>&1; }
  : >"$log"
  x_server_up _xvfb_cmd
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

# start_two_monitors WxH DIR: an X server with two monitors of WxH side by side, the second right
# of the first, as a PC with two monitors shows them to a program (RandR outputs). Xvfb has one
# output per screen and lays its screens over each other, so this runs the X.Org server on its dummy
# video driver, with its configuration and log in DIR, and switches the second output on with
# xrandr. Sets $xvfb (the server's process) and $display, and exports DISPLAY. Returns 1 when it does
# not come up within 10 s; DIR/xorg.log then says why.
start_two_monitors() {
  local size=$1 dir=$2 w h clock
  w=${size%x*}
  h=${size#*x}
  clock=$(( (w + 32) * (h + 3) * 60 / 1000000 + 1 ))
  cat >"$dir/xorg.conf" <<CONF
Section "Device"
  Identifier "d"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "m"
  HorizSync 1.0-2000.0
  VertRefresh 1.0-200.0
  Modeline "$size" $clock $w $((w + 8)) $((w + 16)) $((w + 32)) $h $((h + 1)) $((h + 2)) $((h + 3))
EndSection
Section "Screen"
  Identifier "s"
  Device "d"
  Monitor "m"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $((2 * w)) $h
    Modes "$size"
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
CONF
  mkdir -p "$dir/xorg.conf.d"
  _xorg_cmd() {
    exec Xorg "$1" -displayfd 3 -config "$dir/xorg.conf" -configdir "$dir/xorg.conf.d" -logfile "$dir/xorg.log" \
      -noreset -nolisten tcp >>"$dir/xorg.out.log" 2>&1
  }
  x_server_up _xorg_cmd || return 1
  xrandr --output DUMMY0 --mode "$size" --pos 0x0 &&
    xrandr --addmode DUMMY1 "$size" &&
    xrandr --output DUMMY1 --mode "$size" --right-of DUMMY0
}
