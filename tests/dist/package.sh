#!/usr/bin/env bash
# The Debian package made by CPack: the program, the tool, the private libraries, the samples, the
# desktop entry, the metadata and the icon are in it at their places under /usr, and its Depends
# name the libraries the binaries link (found by dpkg-shlibdeps) and what the program loads at run time.
set -euo pipefail
build=$1
source "$(dirname "$0")/../common/needs.sh"
needs cpack dpkg-deb dpkg-shlibdeps file
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "dist_package: $*" >&2; exit 1; }
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(find "$work" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || fail "no package was made: $(cat "$work/cpack.log")"
[ "$(dpkg-deb -f "$deb" Package)" = tarvel ] || fail "the package is not named tarvel"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/584 ./usr/bin/hy3tool ./usr/lib/tarvel/libTZP4Res.so ./usr/lib/tarvel/libtarvel_gst.so \
  ./usr/share/tarvel/samples/12.hy3 ./usr/share/applications/org.tarvel.Tarvel.desktop \
  ./usr/share/metainfo/org.tarvel.Tarvel.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/org.tarvel.Tarvel.png \
  ./usr/share/doc/tarvel/README.md; do
  grep -qxF "$f" <<<"$contents" || fail "not in the package: $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
# From dpkg-shlibdeps (the binaries and modules link them) and from the fixed list (loaded at run time).
for d in libqt6widgets6 libqt6core6 libzint libquazip1-qt6 libgstreamer1.0-0 libqt6httpserver6 libc6 \
  qt6-qpa-plugins gstreamer1.0-plugins-base libfluidsynth3 open-jtalk fonts-ipafont-gothic; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
echo "dist_package: $(basename "$deb"), $(wc -l <<<"$contents") entries; Depends: $depends"
