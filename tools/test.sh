#!/usr/bin/env bash
# Builds everything and runs every test through CTest, then builds the web page and plays it in
# headless Chromium (tools/web.sh --test, which installs emscripten and Chromium where they are
# missing). --no-web leaves the web page out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The layout check takes a second, so it comes first: a file out of layout fails at once.
bash "$root/tools/deps.sh"
bash "$root/tools/format.sh" --check
web=1
case "${1:-}" in
  --no-web) web=0 ;;
  --web | "") ;;
  *) echo "usage: tools/test.sh [--no-web]"; exit 2 ;;
esac
# The web toolchain first, so its libraries can build beside the native build (below).
if ((web)) && ! command -v emcc >/dev/null; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq emscripten tcl dpkg-dev
fi
# The web page's libraries, where they are not cached yet, build beside the native build: most of
# their minutes are SDL2's configure step, one check after another, which leaves a core free.
web_deps_log="$(mktemp)"
web_deps=""
if ((web)); then
  bash "$root/tools/web/deps.sh" >"$web_deps_log" 2>&1 &
  web_deps=$!
fi
bash "$root/tools/build.sh" -DCAFE_WERROR=ON
(cd "$root/build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)

# The fuzz targets (fuzz/) are built, not run, with clang and the unity batches they build with
# by default, so a name two of their sources both define fails here rather than when someone
# next fuzzes. From nothing this takes about 2 minutes of processor time (40 s on 8 cores);
# seconds once built.
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCAFE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  >"$root/build-fuzz.log" 2>&1 || { cat "$root/build-fuzz.log"; exit 1; }
cmake --build "$root/build-fuzz" --target fuzz_targets --parallel "$(nproc)"

# The web page and its browser test: tools/web.sh converts the model pack in a small native
# build of its own, builds build-web/ and plays the page in headless Chromium on a phone's screen.
if ((web)); then
  if [ -n "$web_deps" ] && ! wait "$web_deps"; then
    cat "$web_deps_log"
    echo "test: building the web page's libraries failed"
    exit 1
  fi
  CAFE_WERROR=ON bash "$root/tools/web.sh" --test
fi
