#!/bin/sh
# Runs a windowed test program on the display there is, else on a private Xvfb server. With
# neither the program still runs, and its windowed tests skip themselves with the reason.
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
    # Parallel test processes start their servers from different numbers.
    start=$(( 100 + $$ % 4000 ))
    exec xvfb-run -a -n "$start" -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
fi
exec "$@"
