# Shared by the install checks: a scratch folder, failure reports, and a check that a game in
# PREFIX runs headless, and opens a window, from somewhere else with nothing of the build tree
# on its paths.
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tuoluo-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Nothing of the caller's own data or settings reaches the installed game.
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share"
unset LD_LIBRARY_PATH TUOLUO_FONT_DIR
mkdir -p "$HOME"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Plays 120 fixed frames of the game installed under PREFIX from an unrelated folder.
run_installed_game() {
    local prefix=$1 build=$2
    local exe="$prefix/bin/tuoluo"
    [[ -x "$exe" ]] || fail "$exe is missing"
    if ldd "$exe" | grep -F "$build"; then fail "the installed game loads libraries from $build"; fi
    if ldd "$exe" | grep "not found"; then fail "the installed game misses libraries"; fi
    mkdir -p "$scratch/elsewhere"
    local log="$scratch/game.log"
    (cd "$scratch/elsewhere" &&
        "$exe" --headless --fixed-dt --frames 120 --data-dir "$scratch/data" >"$log" 2>&1) ||
        { cat "$log" >&2; fail "the installed game exited with status $?"; }
    grep -qF "$prefix/share/tuoluo/StreamingAssets/Res.zip" "$log" ||
        { cat "$log" >&2; fail "the installed game did not unpack its own Res.zip"; }
    grep -q "ResourceModule ready" "$log" || { cat "$log" >&2; fail "the resources never got ready"; }
    if grep -E "^\[(Error|Exception)\]" "$log"; then fail "the installed game logged errors"; fi
    [[ -f "$scratch/data/AppResources/VersionInfo.json" ]] || fail "no resources unpacked into --data-dir"
    # A window opens the window library from beside the installed libraries; SDL's offscreen
    # driver draws without a display.
    local shot="$scratch/window.png"
    (cd "$scratch/elsewhere" &&
        env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
            "$exe" --fixed-dt --frames 30 --data-dir "$scratch/data" --screenshot "$shot" \
            >"$log" 2>&1) || { cat "$log" >&2; fail "the installed game cannot open a window"; }
    grep -q "^\[Log\] Window .*renderer " "$log" || { cat "$log" >&2; fail "no window was opened"; }
    [[ $(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
        fail "the installed game wrote no screenshot"
    "$prefix/bin/tuoluo-cloud" --help >/dev/null || fail "the installed tuoluo-cloud does not start"
}
