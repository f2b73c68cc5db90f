#!/usr/bin/env bash
# cmake --install into a fresh prefix: only what a player needs, under 30 MB, and the game runs
# from there.
# usage: install-prefix.sh BUILD_DIR
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
prefix="$scratch/prefix with space"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

executables=$(cd "$prefix/bin" && ls | sort | tr '\n' ' ')
[[ "$executables" == "tuoluo tuoluo-cloud " ]] || fail "bin holds: $executables"
if (cd "$prefix" && find . -type f) | grep -iE "test|bench|fuzz|gtest|gmock"; then
    fail "test or benchmark files were installed"
fi
for f in share/tuoluo/StreamingAssets/Res.zip share/tuoluo/data/settings.json \
    share/tuoluo/data/Boot.scene.json share/applications/tuoluo.desktop \
    share/icons/hicolor/256x256/apps/tuoluo.png lib/systemd/system/tuoluo-cloud.service \
    lib/tuoluo/libengine_window.so; do
    [[ -s "$prefix/$f" ]] || fail "$f is missing"
done
[[ $(head -c 8 "$prefix/share/icons/hicolor/256x256/apps/tuoluo.png" | od -An -tx1 | tr -d ' \n') == \
    89504e470d0a1a0a ]] || fail "the icon is not a PNG"
grep -qx "Exec=tuoluo" "$prefix/share/applications/tuoluo.desktop" || fail "desktop entry Exec"
grep -qxF "ExecStart=$prefix/bin/tuoluo-cloud --port 8787 --bind 127.0.0.1 --data /var/lib/tuoluo-cloud" \
    "$prefix/lib/systemd/system/tuoluo-cloud.service" || fail "the unit does not start the installed server"

size=$(du -sb "$prefix" | cut -f1)
echo "installed size: $size bytes"
((size < 30 * 1024 * 1024)) || fail "installed size $size is over 30 MB"

run_installed_game "$prefix" "$build"
echo "ok"
