#!/usr/bin/env bash
# Runs one GUI suite on an X server of its own, and under Wine in a Wine prefix
# of its own with a window manager, so that suites run side by side (ctest -j)
# without taking each other's keyboard focus or sharing a Wine server:
#
#   gui-session.sh [--wine-prefix <prefix> <initialised prefix>] <command> [arguments...]
#
# The X server takes the first free display (Xvfb -displayfd), so parallel
# suites never race for one. With --wine-prefix, the suite runs in <prefix>,
# made afresh as a copy of the initialised one, and its Wine server is stopped
# before the X server. Under the offscreen platform no X server is
# started. The suite's exit status is the script's.
set -euo pipefail

prefix=""
if [ "${1:-}" = --wine-prefix ]; then
    prefix=$2
    template=$3
    shift 3
fi
[ $# -gt 0 ] || {
    echo "usage: $0 [--wine-prefix <prefix> <initialised prefix>] <command> [arguments...]" >&2
    exit 2
}

cleanup=()
finish() {
    local i
    for ((i = ${#cleanup[@]} - 1; i >= 0; i--)); do
        eval "${cleanup[i]}" || true
    done
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

if [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    ready=$(mktemp)
    cleanup+=("rm -f '$ready'")
    # -noreset: a server that starts over whenever its last client leaves
    # turned the window manager below away, as the server came up, in one of
    # five starts when two suites started at once.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
    cleanup+=("kill $! 2>/dev/null; wait $! 2>/dev/null")
    for _ in $(seq 1 100); do
        grep -q '^[0-9][0-9]*$' "$ready" && break
        sleep 0.1
    done
    grep -q '^[0-9][0-9]*$' "$ready" || {
        echo "gui-session: Xvfb did not start" >&2
        exit 1
    }
    export DISPLAY=":$(head -n 1 "$ready")"
    # Under Wine, a window manager: Wine's X11 driver waits for one to take
    # each window it shows or hides, two seconds a window where none answers,
    # which made a suite of a few seconds' work take minutes.
    if [ -n "$prefix" ]; then
        openbox --sm-disable >/dev/null 2>&1 &
        cleanup+=("kill $! 2>/dev/null; wait $! 2>/dev/null")
        wm=""
        for _ in $(seq 1 100); do
            wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || true)
            [[ $wm == *"window id"* ]] && break
            sleep 0.1
        done
        [[ $wm == *"window id"* ]] || {
            echo "gui-session: the window manager (openbox) did not start" >&2
            exit 1
        }
    fi
fi

if [ -n "$prefix" ]; then
    # Kept after the run, so that a failed suite's prefix can be looked into.
    "$(dirname "$0")/copy-wine-prefix.sh" "$template" "$prefix"
    export WINEPREFIX=$prefix
    cleanup+=("wineserver -k 2>/dev/null")
fi

status=0
"$@" || status=$?
# A suite that fails before it writes a line (a program that never started)
# leaves nothing else to go on.
[ "$status" -eq 0 ] || echo "gui-session: ${*##*/} ended with status $status" >&2
exit "$status"
