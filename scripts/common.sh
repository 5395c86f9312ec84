# Shared by the scripts in this folder; sourced, not run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

# What changes the system (apt, its sources) goes through $SUDO: nothing as
# root, where a shell often has no sudo at all, and sudo otherwise.
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# One exit trap for every script: on_exit adds a command to it, and the
# commands run in reverse order of adding, each whatever the others did, so a
# script and the helpers it calls (start_xvfb) never undo each other's clean-up.
# The script's own exit status stays.
EXIT_ACTIONS=()
run_exit_actions() {
    local i
    for ((i = ${#EXIT_ACTIONS[@]} - 1; i >= 0; i--)); do
        eval "${EXIT_ACTIONS[i]}" || true
    done
}
on_exit() {
    EXIT_ACTIONS+=("$1")
    trap run_exit_actions EXIT
}

# Debian packages every build needs, and the font the window is laid out for
# (Liberation Sans stands in for MS Sans Serif; the GUI tests measure it).
# libxxhash-dev gives the content hash's header (used header-only).
BUILD_PACKAGES=(cmake g++ make qt6-base-dev libgl-dev libbenchmark-dev libxxhash-dev fonts-liberation2)
# What the checks need on top: a display for the GUI tests, clang with its
# fuzzing and sanitizer runtime, the linters, and the tools the packaging test
# runs (dpkg-dev for the package, appstream to validate its metainfo).
CHECK_PACKAGES=(xvfb xauth clang libclang-rt-14-dev clang-format clang-tidy dpkg-dev file appstream)

# Installs the named Debian packages that are missing, updating the package
# lists first; does nothing when all are there.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        $SUDO apt-get update
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
    fi
}

# configure_and_build <build dir> [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" "$@"
    cmake --build "$dir" -j "$JOBS"
}

# Starts a private X server for the GUI tests and points DISPLAY at it; it is
# stopped when the calling script exits. The display is the first free one
# from $1 (99 when not given).
start_xvfb() {
    local n=${1:-99}
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
        n=$((n + 1))
    done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    local pid=$!
    on_exit "kill $pid 2>/dev/null"
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && return 0
        sleep 0.1
    done
    echo "Xvfb did not start" >&2
    return 1
}
