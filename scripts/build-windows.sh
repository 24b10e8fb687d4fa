#!/usr/bin/env bash
# Cross-builds nocturo-cli for 64-bit Windows with mingw-w64 and runs its tests under wine.
#   scripts/build-windows.sh           build, test and make the zip
#   scripts/build-windows.sh --no-test build and make the zip
# Installs what it needs on Debian 12 (as root, or through sudo). Gives
# build/windows/bin/nocturo-cli.exe and build/windows/nocturo-cli-<version>-windows-x64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=1
[ "${1:-}" = "--no-test" ] && run_tests=0

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest
          nlohmann-json3-dev libcli11-dev zip)
bash scripts/install-deps.sh "${packages[@]}"

build=build/windows
# The Linux runner, when built, is what the Windows runner's output is compared with.
linux_cli=()
[ -x build/release/bin/nocturo-cli ] && linux_cli=(-DNOCTURO_LINUX_CLI="$PWD/build/release/bin/nocturo-cli")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake \
  -DNOCTURO_BUILD_GUI=OFF -DNOCTURO_BUILD_BENCH=OFF "${linux_cli[@]}"
cmake --build "$build" -j "$(nproc)"

version="$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)"
zip_name="nocturo-cli-$version-windows-x64.zip"
staging="$build/package/nocturo-cli-$version"
rm -rf "$build/package" "$build/$zip_name"
mkdir -p "$staging"
cp "$build/bin/nocturo-cli.exe" "$staging/"
# The help guides are drawn by the Linux build (they need Qt); they come along when it has made them.
cp build/release/bin/*.pdf "$staging/" 2>/dev/null || true
cp packaging/windows/README.txt "$staging/README.txt"
sed -i 's/$/\r/' "$staging/README.txt"
(cd "$build/package" && zip -qr "../$zip_name" "nocturo-cli-$version")
echo "Made $build/bin/nocturo-cli.exe and $build/$zip_name"

if [ "$run_tests" -eq 1 ]; then
  export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
  # A prefix of the build's own, made once; the server stays up for the whole test run.
  # wineboot may report a failure of a part the runner never uses; the prefix is what counts.
  # The registry files appear once the server has written them out: wait for it to end.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait 2>/dev/null || true
    for _ in $(seq 1 30); do [ -f "$WINEPREFIX/system.reg" ] && break; sleep 1; done
  fi
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wine could not make its prefix $WINEPREFIX" >&2; exit 1; }
  wineserver --persistent=60 2>/dev/null || true  # one is running already: wineboot started it
  status=0
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
  wineserver --kill || true
  exit $status
fi
