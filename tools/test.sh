#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The layout check takes a second, so it comes first: a file out of layout fails at once.
bash "$root/tools/deps.sh"
bash "$root/tools/format.sh" --check
bash "$root/tools/build.sh" -DCAFE_WERROR=ON
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600

# The web page and its browser test, where the web toolchain is installed (tools/test.sh --web
# installs it): tools/web.sh builds build-web/ (about a minute on 15 cores, four on 2, once the
# WebAssembly libraries are cached) and plays the opening in headless Chromium.
if [ "${1:-}" = "--web" ] || { command -v emcc >/dev/null && command -v chromium >/dev/null; }; then
  CAFE_WERROR=ON bash "$root/tools/web.sh" --test
fi
