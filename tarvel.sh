#!/usr/bin/env bash
# Set-up, build, run and test of the fare board simulator.
#   ./tarvel.sh run     install what is missing, build, start the simulator on the sample routes
#   ./tarvel.sh test    install what is missing, build, run every test (CTest)
#   ./tarvel.sh fuzz [SECONDS]   build the fuzz targets with clang and run each for SECONDS (default 60)
#   ./tarvel.sh bench   build and run the benchmarks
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
  libzint-dev libquazip1-qt6-dev libfluidsynth-dev qt6-httpserver-dev qt6-websockets-dev
  flite fonts-noto-cjk chromium
  xvfb xauth xdotool imagemagick sox libsox-fmt-mp3 zbar-tools libx11-dev libxdamage-dev
  clang libclang-rt-14-dev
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

# The voice lives in Debian's contrib component; add it with the system's own mirror and suite.
enable_contrib() {
  local cand
  cand=$(apt-cache policy "$VOICE" 2>/dev/null | awk '/Candidate:/{print $2}')
  if [ -n "$cand" ] && [ "$cand" != "(none)" ]; then return; fi
  local src=/etc/apt/sources.list.d/debian.sources mirror="" suite="" key=""
  if [ -f "$src" ]; then
    mirror=$(awk '/^URIs:/{print $2; exit}' "$src")
    suite=$(awk '/^Suites:/{print $2; exit}' "$src")
    key=$(awk '/^Signed-By:/{print $2; exit}' "$src")
  fi
  echo "tarvel: the Japanese voice ($VOICE) is in Debian's contrib component; enabling it"
  if [ -n "$mirror" ]; then
    echo "tarvel: adding /etc/apt/sources.list.d/tarvel-contrib.sources ($mirror $suite contrib)"
    local keyline=""
    [ -n "$key" ] && keyline="Signed-By: $key"
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: contrib\n%s\n' "$mirror" "${suite:-bookworm}" "$keyline" \
      | as_root tee /etc/apt/sources.list.d/tarvel-contrib.sources >/dev/null
  else
    mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null)
    suite=$(awk '/^deb /{print $3; exit}' /etc/apt/sources.list 2>/dev/null)
    mirror=${mirror:-http://deb.debian.org/debian}
    echo "tarvel: adding /etc/apt/sources.list.d/tarvel-contrib.list (deb $mirror ${suite:-bookworm} contrib)"
    echo "deb $mirror ${suite:-bookworm} contrib" | as_root tee /etc/apt/sources.list.d/tarvel-contrib.list >/dev/null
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

build() {
  cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$ROOT/build"
}

cmd=${1:-}
case "$cmd" in
  run)
    setup
    build
    # An empty fare-data folder setting means the current folder: start among the sample routes.
    cd "$ROOT/build/samples"
    exec "$ROOT/build/app/584"
    ;;
  test)
    setup
    build
    ctest --test-dir "$ROOT/build" --output-on-failure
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
  *)
    echo "usage: $0 run|test|fuzz [SECONDS]|bench" >&2
    exit 2
    ;;
esac
