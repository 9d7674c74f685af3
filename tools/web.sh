#!/usr/bin/env bash
# Builds the game as a web page for phones' browsers into build-web/ (index.html, cafe.js,
# cafe.wasm, cafe.data, sw.js, the manifest and icons, each with .br and .gz copies), from the
# same sources as the desktop window, on a fresh clone as on a worked one.
#
#   tools/web.sh            installs what it misses, builds the libraries for WebAssembly once
#                           (into $CAFE_WEB_DEPS, default ~/.cache/cafe-web), converts the model
#                           pack (build-web/host), then builds the page
#   tools/web.sh --serve    ...and serves it on http://127.0.0.1:8088/ (WEB_PORT=N for another)
#   tools/web.sh --test     ...and plays it in headless Chromium (tools/web/browser-test.mjs)
#   tools/web.sh --sizes    ...and prints its download, start-up and frame times per quality tier
#
# CAFE_JOBS=N builds with N jobs (default: every core).
#
# Debian's emscripten, Chromium, Tcl and Node.js come from apt; puppeteer-core from npm.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="${CAFE_WEB_DEPS:-$HOME/.cache/cafe-web}"
export CAFE_WEB_DEPS="$deps"
mode="${1:-}"

packages=(emscripten chromium tcl dpkg-dev fonts-dejavu-core cmake ninja-build
  nlohmann-json3-dev libglm-dev libstb-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian (with its own npm): only a missing one is installed.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "web: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

bash "$root/tools/deps.sh"
bash "$root/tools/web/deps.sh"
jobs="${CAFE_JOBS:-$(nproc)}"
start=$(date +%s)
# The model pack is converted on this machine by its host tool, in a small native build of its
# own (the engine library and the converter only), so the page never depends on a desktop build.
host="$root/build-web/host"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAFE_HOST_TOOLS_ONLY=ON \
  -DCAFE_WERROR="${CAFE_WERROR:-OFF}" "${launcher[@]}" >/dev/null
cmake --build "$host" --target model_pack_output --parallel "$jobs" >"$host/build.log" 2>&1 ||
  { tail -40 "$host/build.log"; echo "web: converting the model pack failed"; exit 1; }
echo "web: model pack converted in $(($(date +%s) - start)) s"

export NODE_PATH=/usr/share/nodejs
export EM_CACHE="$deps/em-cache"
export EM_FROZEN_CACHE=
# CAFE_WERROR=ON (tools/test.sh sets it) stops the page's build at any compiler warning.
# Built for size (-Os): a quarter less code to download and compile than -O3 for the same frame
# times, since the picture's cost is the browser's drawing, not the game's code.
emcmake cmake -S "$root" -B "$root/build-web" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCAFE_WERROR="${CAFE_WERROR:-OFF}" -DCAFE_WEB_MODELS="$host/models" >/dev/null
cmake --build "$root/build-web" --parallel "$jobs"
echo "web: built build-web/ in $(($(date +%s) - start)) s"

node_modules="$deps/node/node_modules"
need_puppeteer() {
  if [ ! -d "$node_modules/puppeteer-core" ]; then
    mkdir -p "$deps/node"
    (cd "$deps/node" && npm install --silent --no-audit --no-fund puppeteer-core@24 >/dev/null)
  fi
}

case "$mode" in
  --serve)
    exec node "$root/tools/web/serve.mjs" "$root/build-web" "${WEB_PORT:-8088}" ;;
  --test)
    need_puppeteer
    CAFE_NODE_MODULES="$node_modules" node "$root/tools/web/browser-test.mjs" "$root/build-web" ;;
  --sizes)
    need_puppeteer
    CAFE_NODE_MODULES="$node_modules" node "$root/tools/web/sizes.mjs" "$root/build-web" ;;
  "") ;;
  *) echo "usage: tools/web.sh [--serve|--test|--sizes]"; exit 2 ;;
esac
