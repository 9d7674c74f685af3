#!/usr/bin/env bash
# Builds the libraries the web page needs for WebAssembly, once, into a cache folder outside the
# build tree ($CAFE_WEB_DEPS, default ~/.cache/cafe-web): SDL2, FreeType and SDL2_ttf from
# Debian's source packages, the SQLite amalgamation from Debian's sqlite3 source package, and a
# writable copy of emscripten's library cache. Everything comes from Debian's archive; nothing is
# downloaded at build time by emscripten itself.
set -euo pipefail
deps="${CAFE_WEB_DEPS:-$HOME/.cache/cafe-web}"
prefix="$deps/prefix"
src="$deps/src"
mkdir -p "$deps" "$src" "$prefix"
export NODE_PATH=/usr/share/nodejs
export EM_CACHE="$deps/em-cache"
export EM_FROZEN_CACHE=

if [ ! -d "$EM_CACHE" ]; then
  cp -r /usr/share/emscripten/cache "$EM_CACHE.tmp" && mv "$EM_CACHE.tmp" "$EM_CACHE"
fi

# A private apt configuration with source entries, so `apt-get source` works without touching
# the machine's own lists.
apt_dir="$deps/apt"
if [ ! -f "$apt_dir/ok" ]; then
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
  cat >"$apt_dir/sources.list" <<'LIST'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
  apt-get -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts" \
    -o Dir::State::Lists="$apt_dir/lists" -o APT::Sandbox::User=root update -qq
  touch "$apt_dir/ok"
fi
fetch_source() {  # fetch_source PACKAGE -> prints the unpacked folder
  local pkg="$1"
  local dir
  dir="$(find "$src" -maxdepth 1 -type d -name "$2*" | head -n 1)"
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get -o Dir::Etc::SourceList="$apt_dir/sources.list" \
      -o Dir::Etc::SourceParts="$apt_dir/parts" -o Dir::State::Lists="$apt_dir/lists" \
      -o APT::Sandbox::User=root source -qq "$pkg" >/dev/null)
    dir="$(find "$src" -maxdepth 1 -type d -name "$2*" | head -n 1)"
  fi
  echo "$dir"
}

build_cmake() {  # build_cmake NAME SOURCE_DIR [cmake args...]
  local name="$1" dir="$2"
  shift 2
  [ -f "$deps/$name.ok" ] && return 0
  echo "web deps: building $name for WebAssembly"
  rm -rf "$deps/build-$name"
  emcmake cmake -S "$dir" -B "$deps/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="-pthread" -DCMAKE_CXX_FLAGS="-pthread" "$@" >"$deps/$name.log" 2>&1
  cmake --build "$deps/build-$name" --target install >>"$deps/$name.log" 2>&1
  touch "$deps/$name.ok"
}

sdl="$(fetch_source libsdl2 libsdl2-)"
build_cmake sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON
ft="$(fetch_source freetype freetype-)"
build_cmake freetype "$ft" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
ttf="$(fetch_source libsdl2-ttf libsdl2-ttf-)"
build_cmake sdl2_ttf "$ttf" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"

if [ ! -f "$prefix/src/sqlite3.c" ]; then
  echo "web deps: making the SQLite amalgamation"
  sq="$(fetch_source sqlite3 sqlite3-)"
  command -v tclsh >/dev/null || { echo "web deps: tclsh is needed (apt-get install tcl)"; exit 1; }
  (cd "$sq" && ./configure >/dev/null 2>&1 && make sqlite3.c >/dev/null 2>&1)
  mkdir -p "$prefix/src"
  cp "$sq/sqlite3.c" "$sq/sqlite3.h" "$prefix/src/"
fi
echo "web deps: ready in $deps"
