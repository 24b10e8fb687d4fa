#!/usr/bin/env bash
# Builds the page that runs the checks in a browser, from the core compiled to WebAssembly.
#   scripts/build-web.sh          build/web/ (index.html and the files it loads; it works opened
#                                 from disk or from any static host) and build/nocturo-web-<version>.zip
#   scripts/build-web.sh --test   the same, then the module's test under Node and the page's tests
#                                 in headless Chromium against the Linux runner
# Installs what it needs on Debian 12 (as root, or through sudo): Emscripten, Chromium, npm, and
# from the npm registry uPlot (the charts) and puppeteer-core (the tests), into build/web-npm.
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=0
[ "${1:-}" = "--test" ] && run_tests=1

packages=(cmake ninja-build emscripten node-acorn chromium zip
          libfast-float-dev libfmt-dev nlohmann-json3-dev librandom123-dev)
command -v npm >/dev/null 2>&1 || packages+=(npm)
bash scripts/install-deps.sh "${packages[@]}"
# Emscripten's tools load Debian's acorn, which a node of another origin does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The npm packages, as the lock file pins them, in a folder of the build.
npm_dir=build/web-npm
mkdir -p "$npm_dir"
if ! cmp -s web/package-lock.json "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules" ]; then
  cp web/package.json web/package-lock.json "$npm_dir/"
  (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

# The module: the core and its bindings, without Qt.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
emcmake cmake -S . -B build/web-core -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build/web-core -j "$(nproc)"

# The help guides are drawn by the Linux build (they need Qt): made there when it lacks them.
guides=(CheckOccultationSignal_Help_en CheckTimeStamps_Help_en AcquisitionDelay_Help_en Detectability_Help_en)
for guide in "${guides[@]}"; do
  if [ ! -f "build/release/bin/$guide.pdf" ]; then
    bash scripts/install-deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release --target nocturo_help_guides -j "$(nproc)"
    break
  fi
done

# The page: its files, uPlot, and the worker, which the page starts from a Blob URL (a page
# opened from disk may start no worker from a file): the module's script and the worker's body
# in one function, whose text the page hands to the worker.
web=build/web
rm -rf "$web"
mkdir -p "$web"
cp web/page/index.html web/page/nocturo.css web/page/nocturo.js web/page/nocturo-charts.js \
   web/page/nocturo-storage.js "$web/"
cp "$npm_dir/node_modules/uplot/dist/uPlot.iife.min.js" "$npm_dir/node_modules/uplot/dist/uPlot.min.css" "$web/"
{
  echo "// The page's worker: the Nocturo module and the worker's body, started from a Blob URL."
  echo "function nocturoWorkerMain() {"
  cat build/web-core/module/nocturo-core.js
  echo
  cat web/page/nocturo-worker-body.js
  echo "}"
} > "$web/nocturo-worker.js"
for guide in "${guides[@]}"; do cp "build/release/bin/$guide.pdf" "$web/"; done

version="$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)"
zip_name="nocturo-web-$version.zip"
rm -rf build/web-package "build/$zip_name"
mkdir -p build/web-package
cp -r "$web" "build/web-package/nocturo-web-$version"
(cd build/web-package && zip -qr "../$zip_name" "nocturo-web-$version")
rm -rf build/web-package
echo "Made $web/index.html and build/$zip_name"

if [ "$run_tests" -eq 1 ]; then
  # The runner the page is compared with, and the benchmarks' generator of recordings.
  if [ ! -x build/release/bin/nocturo-cli ] || [ ! -x build/release/bench/nocturo_bench_files ]; then
    bash scripts/install-deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release --target nocturo-cli nocturo_bench_files -j "$(nproc)"
  fi
  export NODE_PATH="$PWD/$npm_dir/node_modules:$NODE_PATH"
  export NOCTURO_WEB_DIR="$PWD/$web" NOCTURO_NODE_MODULE="$PWD/build/web-core/module/nocturo-core-node.js"
  export NOCTURO_CLI="$PWD/build/release/bin/nocturo-cli" NOCTURO_CHROMIUM="$(command -v chromium)"
  export NOCTURO_BENCH_FILES="$PWD/build/release/bench/nocturo_bench_files"
  node --test --test-concurrency=1 tests/web/module.test.js tests/web/page.test.js
fi
