#!/usr/bin/env bash
# Set-up, build, run and test of the fare board simulator.
#   ./tarvel.sh run     install what is missing, build, start the simulator on the sample routes
#   ./tarvel.sh test    install what is missing, build, run every test (CTest, in parallel) and list
#                       the tests that skipped
#   ./tarvel.sh fuzz [SECONDS]   build the fuzz targets with clang and run each for SECONDS (default 60)
#   ./tarvel.sh bench   build and run the benchmarks
#   ./tarvel.sh package build the Debian package build/package/tarvel_VERSION_ARCH.deb (CPack)
#   ./tarvel.sh sources show the package source the set-up takes for Debian's contrib component
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad fluid-soundfont-gm
  open-jtalk open-jtalk-mecab-naist-jdic hts-voice-nitech-jp-atr503-m001
  fonts-ipafont-gothic fonts-ipafont-mincho
  libfontconfig-dev libzint-dev libquazip1-qt6-dev zip libfluidsynth-dev qt6-httpserver-dev qt6-websockets-dev
  flite pocketsphinx pocketsphinx-en-us fonts-noto-cjk chromium
  xvfb xauth xdotool imagemagick sox libsox-fmt-mp3 zbar-tools curl libx11-dev libxdamage-dev
  clang libclang-rt-14-dev
  gstreamer1.0-plugins-ugly gstreamer1.0-libav ffmpeg
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-utils
  libxtst-dev
  libprotobuf-dev protobuf-compiler python3-protobuf gpsd gpsd-clients
  appstream desktop-file-utils dpkg-dev file
  qt6-l10n-tools qt6-tools-dev
)
VOICE=hts-voice-nitech-jp-atr503-m001

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
  local p out=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || out+=("$p")
  done
  echo "${out[@]:-}"
}

# Where apt keeps its sources (tests point it at a folder of their own).
APT_DIR=${TARVEL_APT_DIR:-/etc/apt}

# The system's own Debian source for the release: the first enabled "deb" entry with the main
# component and a plain suite (not -updates or -security), from the deb822 .sources files and the
# one-line lists. Prints "FORMAT<TAB>URI<TAB>SUITE<TAB>KEYRING" (format deb822 or list; the keyring
# may be empty), or nothing when there is none.
debian_source() {
  local f
  shopt -s nullglob
  for f in "$APT_DIR"/sources.list.d/*.sources; do
    awk -v RS= -v FS='\n' '
      {
        types = ""; uris = ""; suites = ""; comps = ""; key = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/ || line ~ /^[ \t]/) continue
          name = tolower(line); sub(/:.*/, "", name)
          value = line; sub(/^[^:]*:[ \t]*/, "", value)
          if (name == "types") types = value
          else if (name == "uris") uris = value
          else if (name == "suites") suites = value
          else if (name == "components") comps = value
          else if (name == "signed-by") key = value
          else if (name == "enabled") enabled = tolower(value)
        }
        if (enabled == "no" || (" " types " ") !~ / deb / || (" " comps " ") !~ / main /) next
        if (key !~ /^\//) key = ""  # a key written into the file itself is not carried over
        split(uris, u, /[ \t]+/); n = split(suites, s, /[ \t]+/)
        for (j = 1; j <= n; j++)
          if (s[j] != "" && s[j] !~ /[-\/]/) { printf "deb822\t%s\t%s\t%s\n", u[1], s[j], key; exit }
      }' "$f"
  done
  for f in "$APT_DIR"/sources.list "$APT_DIR"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '
      $1 != "deb" { next }
      {
        i = 2; key = ""
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /^\[?signed-by=/) { key = $i; sub(/^\[?signed-by=/, "", key); sub(/\]$/, "", key) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        uri = $i; suite = $(i + 1); main = 0
        for (j = i + 2; j <= NF; j++) if ($j == "main") main = 1
        if (main && suite != "" && suite !~ /[-\/]/) { printf "list\t%s\t%s\t%s\n", uri, suite, key; exit }
      }' "$f"
  done
  shopt -u nullglob
}

# The voice lives in Debian's contrib component; add it with the system's own mirror and suite.
enable_contrib() {
  local cand
  cand=$(apt-cache policy "$VOICE" 2>/dev/null | awk '/Candidate:/{print $2}')
  if [ -n "$cand" ] && [ "$cand" != "(none)" ]; then return; fi
  local format mirror suite key
  IFS=$'\t' read -r format mirror suite key < <(debian_source | head -n 1) || true
  if [ -z "${mirror:-}" ]; then
    echo "tarvel: the Japanese voice ($VOICE) is in Debian's contrib component, and no Debian" >&2
    echo "tarvel: package source with the main component was found in $APT_DIR/sources.list or" >&2
    echo "tarvel: $APT_DIR/sources.list.d/ to add it beside. Enable Debian's main and contrib components" >&2
    echo "tarvel: for your release there (for example \"Components: main contrib\" in a .sources file)," >&2
    echo "tarvel: run apt-get update, and start again." >&2
    exit 1
  fi
  echo "tarvel: the Japanese voice ($VOICE) is in Debian's contrib component; enabling it"
  if [ "$format" = deb822 ]; then
    echo "tarvel: adding $APT_DIR/sources.list.d/tarvel-contrib.sources ($mirror $suite contrib)"
    {
      printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: contrib\n' "$mirror" "$suite"
      [ -n "$key" ] && printf 'Signed-By: %s\n' "$key"
    } | as_root tee "$APT_DIR/sources.list.d/tarvel-contrib.sources" >/dev/null
  else
    local opts=""
    [ -n "$key" ] && opts="[signed-by=$key] "
    echo "tarvel: adding $APT_DIR/sources.list.d/tarvel-contrib.list (deb $opts$mirror $suite contrib)"
    echo "deb $opts$mirror $suite contrib" | as_root tee "$APT_DIR/sources.list.d/tarvel-contrib.list" >/dev/null
  fi
  as_root apt-get update -qq
}

setup() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return
  echo "tarvel: installing Debian packages: $missing"
  as_root apt-get update -qq
  enable_contrib
  missing=$(missing_packages)
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

# A build/ made from a copy of the project in another folder cannot be reused here: say so plainly
# instead of CMake's own error about the source folder.
check_build_dir() {
  local cache="$ROOT/build/CMakeCache.txt" home
  [ -f "$cache" ] || return 0
  home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  if [ -n "$home" ] && [ "$(cd "$home" 2>/dev/null && pwd -P)" != "$(pwd -P)" ]; then
    echo "tarvel: build/ was made for the project in $home, not for this folder ($ROOT)." >&2
    echo "tarvel: remove it (rm -rf build) and start again; your routes and settings are not in it." >&2
    exit 1
  fi
}

configure() {
  check_build_dir
  # TARVEL_WERROR=1 (as CI sets it) holds the program's own sources to no warning at all.
  cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVEL_WERROR="$([ "${TARVEL_WERROR:-0}" = 1 ] && echo ON || echo OFF)" >/dev/null
}

build() {
  configure
  cmake --build "$ROOT/build" "$@"
}

# After a test run ($1: what CTest printed): the tests that skipped as a whole and the test
# functions that skipped inside a program that ran, each with the reason it gave, so that a skip
# never passes for a pass.
report_skips() {
  local log="$ROOT/build/Testing/Temporary/LastTest.log" whole parts=""
  whole=$(sed -n '/^The following tests did not run:/,/^[^[:space:]]/s/^[[:space:]]*[0-9]* - \(.*\)$/\1/p' "$1")
  [ -f "$log" ] && parts=$(awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $3 }
    /^SKIP   : / { line = $0; sub(/^SKIP   : /, "", line); print name ": " line }
    /^[^ ]+: skipped: / { line = $0; sub(/^[^ ]+: skipped: /, "", line); print name ": " line }' "$log")
  if [ -z "$whole$parts" ]; then
    echo "tarvel: no test skipped"
    return
  fi
  echo "tarvel: skipped:"
  [ -z "$whole" ] || sed 's/^/tarvel:   not run: /' <<<"$whole"
  [ -z "$parts" ] || sed 's/^/tarvel:   /' <<<"$parts"
}

cmd=${1:-}
case "$cmd" in
  run)
    # A Qt platform chosen in the environment (offscreen, vnc ...) needs no display of its own.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "tarvel: there is no display to show the board on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
      echo "tarvel: start it from a terminal of your desktop session (over ssh: ssh -X); the tests need none." >&2
      exit 1
    fi
    check_build_dir
    setup
    # Only what the program needs to start: 584, its modules and companion library, hy3tool, the samples.
    build --target program
    # The program keeps the routes in the user's data folder (~/.local/share/Tarvel, the samples
    # copied there at the first start) and the settings in ~/.config/Tarvel: see the README.
    shift
    exec "$ROOT/build/app/584" "$@"
    ;;
  test)
    setup
    build
    # As many tests at a time as there are cores, at most 6: each test keeps to a folder, an X
    # display and ports of its own (tests/CMakeLists.txt).
    jobs=$(nproc 2>/dev/null || echo 1)
    [ "$jobs" -le 6 ] || jobs=6
    status=0
    ctest --test-dir "$ROOT/build" -j "$jobs" --output-on-failure 2>&1 | tee "$ROOT/build/ctest.out" || status=$?
    report_skips "$ROOT/build/ctest.out"
    exit $status
    ;;
  fuzz)
    setup
    secs=${2:-60}
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTARVEL_FUZZ=ON >/dev/null
    cmake --build "$ROOT/build-fuzz" --target fuzz_all
    status=0
    for f in "$ROOT"/build-fuzz/fuzz/fuzz_*; do
      [ -f "$f" ] && [ -x "$f" ] || continue
      name=$(basename "$f")
      corpus="$ROOT/build-fuzz/corpus/$name"
      mkdir -p "$corpus"
      args=(-max_total_time="$secs" -print_final_stats=1)
      dict="$ROOT/fuzz/${name#fuzz_}.dict"
      [ -f "$dict" ] && args+=(-dict="$dict")
      seeds="$ROOT/fuzz/seeds/${name#fuzz_}"
      dirs=("$corpus")
      [ -d "$seeds" ] && dirs+=("$seeds")
      echo "tarvel: fuzzing $name for $secs s"
      if ! "$f" "${args[@]}" "${dirs[@]}" >"$corpus.log" 2>&1; then
        status=1
        echo "tarvel: $name found a problem (log: $corpus.log)"
      fi
      grep -E 'stat::number_of_executed_units|ERROR|SUMMARY' "$corpus.log" || true
    done
    exit $status
    ;;
  bench)
    setup
    build
    cmake --build "$ROOT/build" --target bench_all
    for b in "$ROOT"/build/bench/bench_*; do
      [ -f "$b" ] && [ -x "$b" ] || continue
      echo "tarvel: $(basename "$b")"
      QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$b"
    done
    ;;
  package)
    setup
    build --target program icons
    cpack --config "$ROOT/build/CPackConfig.cmake" -B "$ROOT/build/package"
    ls "$ROOT"/build/package/*.deb
    ;;
  sources)
    line=$(debian_source | head -n 1)
    if [ -z "$line" ]; then
      echo "tarvel: no Debian package source with the main component in $APT_DIR" >&2
      exit 1
    fi
    echo "$line"
    ;;
  *)
    echo "usage: $0 run [ARGS]|test|fuzz [SECONDS]|bench|package|sources" >&2
    exit 2
    ;;
esac
