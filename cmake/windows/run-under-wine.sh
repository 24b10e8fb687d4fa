#!/usr/bin/env bash
# Runs a Windows program of the cross-build under wine, headless and quiet. The prefix is
# build/windows/wineprefix unless WINEPREFIX names another; scripts/build-windows.sh creates it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/../../build/windows/wineprefix}"
export WINEDEBUG=-all
# No prompt to install Mono or Gecko, which the runner and its tests never use.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
exec wine "$@"
