#!/usr/bin/env bash
# cpack makes the Debian package: its Depends names the libraries and the fonts, and the game
# unpacked from it runs.
# usage: debian-package.sh BUILD_DIR
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$scratch"/out/tuoluo_*.deb)
[[ -f "$deb" ]] || fail "no package made"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Found from the linked libraries, and what is only opened at run time.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for pkg in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libzip4 \
    libsqlite3-0 libsodium23 libepoxy0 fonts-noto-core fonts-droid-fallback libgl1; do
    grep -qxF -- "$pkg" <<<"$names" || fail "Depends lacks $pkg"
done
grep -q "^libbullet" <<<"$names" || fail "Depends lacks the physics library"
# A package never depends on a build-only package.
if grep -E -- "-dev$|^libgtest|^libgmock|^libbenchmark" <<<"$names"; then fail "Depends names a build package"; fi

dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/files"
if grep -iE "test|bench|fuzz" "$scratch/files"; then fail "the package holds test files"; fi
grep -qx "./usr/lib/systemd/system/tuoluo-cloud.service" "$scratch/files" || fail "no systemd unit"
grep -qx "./usr/share/applications/tuoluo.desktop" "$scratch/files" || fail "no desktop entry"

dpkg-deb -x "$deb" "$scratch/root"
grep -qxF "ExecStart=/usr/bin/tuoluo-cloud --port 8787 --bind 127.0.0.1 --data /var/lib/tuoluo-cloud" \
    "$scratch/root/usr/lib/systemd/system/tuoluo-cloud.service" || fail "the unit does not start /usr/bin/tuoluo-cloud"
size=$(du -sb "$scratch/root" | cut -f1)
echo "unpacked size: $size bytes"
((size < 30 * 1024 * 1024)) || fail "unpacked size $size is over 30 MB"

run_installed_game "$scratch/root/usr" "$build"
echo "ok"
