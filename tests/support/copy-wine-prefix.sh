#!/usr/bin/env bash
# Makes <prefix> afresh as a copy of an initialised Wine prefix, so that a
# suite runs in a prefix of its own and the initialised one is never written
# after wineboot (a copy taken while another suite wrote into it would be torn):
#
#   copy-wine-prefix.sh <initialised prefix> <prefix>
#
# system32 holds Wine's own DLLs (nine tenths of a prefix's 700 MB), which
# nothing writes after wineboot: hard links do for them; the rest, the
# registry among it, is copied.
set -euo pipefail

[ $# -eq 2 ] || {
    echo "usage: $0 <initialised prefix> <prefix>" >&2
    exit 2
}
template=$1
prefix=$2
system32=drive_c/windows/system32
rm -rf "$prefix"
mkdir -p "$prefix"
(cd "$template" && tar --exclude="./$system32" -cf - .) | (cd "$prefix" && tar -xf -)
cp -al "$template/$system32" "$prefix/$system32"
