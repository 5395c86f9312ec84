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
# libxxhash-dev gives the content hash's header (used header-only); the
# start-up benchmark watches the X server through libxcb1-dev.
BUILD_PACKAGES=(cmake g++ make qt6-base-dev libgl-dev libbenchmark-dev libxxhash-dev libxcb1-dev fonts-liberation2)
# What the checks need on top: a display for the GUI tests, clang with its
# fuzzing and sanitizer runtime, the linters, and the tools the packaging test
# runs (dpkg-dev for the package, appstream to validate its metainfo,
# desktop-file-utils, libxml2-utils and shared-mime-info to validate the menu
# entry and the file type).
CHECK_PACKAGES=(xvfb xauth clang libclang-rt-14-dev clang-format clang-tidy dpkg-dev file appstream
    desktop-file-utils libxml2-utils shared-mime-info)

# The Windows leg's: the cross compiler with the posix thread model (Qt needs
# it) and windres; the host's Qt tools; Wine and a display for the tests; NSIS
# and icotool for the installer and the icon (icoutils' wrestool also reads the
# manifest and the setup program's version back); xdotool and unzip to try the
# zip as a user would; binutils' strings to read a shortcut; dpkg-dev for the
# multiarch folder of the host's Qt; openbox (and xprop, to see it is up) as the
# GUI suites' window manager under Wine.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-tools qt6-base-dev libxxhash-dev
    qt6-base-dev-tools wine wine64 xvfb xauth openbox x11-utils nsis icoutils xdotool unzip binutils dpkg-dev)
# The typed paths' check: a window manager, and xdotool and xprop to drive it.
TYPED_PATH_PACKAGES=(xvfb xauth xdotool openbox x11-utils)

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
# stopped when the calling script exits. The server picks a free display
# itself (-displayfd), so scripts that start theirs at the same moment, as CI's
# two legs do, never take the same one. -noreset: a server that starts over
# whenever its last client leaves turned clients away as it came up.
start_xvfb() {
    local ready
    ready=$(mktemp)
    on_exit "rm -f '$ready'"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
    local pid=$!
    on_exit "kill $pid 2>/dev/null"
    local i
    for i in $(seq 1 100); do
        if grep -q '^[0-9][0-9]*$' "$ready"; then
            export DISPLAY=":$(head -n 1 "$ready")"
            return 0
        fi
        sleep 0.1
    done
    echo "Xvfb did not start" >&2
    return 1
}

# step <name>: prints "== <name>" and, for the step before it, how long that
# took, so a run's log gives each part's time. step_end closes the last one.
STEP_NAME=""
STEP_STARTED=0
step_end() {
    [ -n "$STEP_NAME" ] || return 0
    echo "-- $STEP_NAME: $(($(date +%s) - STEP_STARTED)) s"
    STEP_NAME=""
}
step() {
    step_end
    STEP_NAME=$1
    STEP_STARTED=$(date +%s)
    echo "== $1"
}
