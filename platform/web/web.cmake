# The game as one web page for phones' browsers: engine, game, runner and the window's frontend,
# built for WebAssembly by emscripten. tools/web.sh builds the libraries it needs into
# $CAFE_WEB_DEPS (default ~/.cache/cafe-web) and configures this with emcmake.
if(DEFINED ENV{CAFE_WEB_DEPS})
  set(CAFE_WEB_DEPS "$ENV{CAFE_WEB_DEPS}")
else()
  set(CAFE_WEB_DEPS "$ENV{HOME}/.cache/cafe-web")
endif()
set(web_prefix "${CAFE_WEB_DEPS}/prefix")
if(NOT EXISTS "${web_prefix}/lib/libSDL2.a" OR NOT EXISTS "${web_prefix}/src/sqlite3.c")
  message(FATAL_ERROR "the web libraries are missing in ${CAFE_WEB_DEPS}: run tools/web.sh")
endif()

# Debian's header-only libraries, seen through a folder of links: emscripten must not search
# /usr/include as a whole, where the desktop's own headers live.
set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}")
foreach(lib nlohmann glm stb)
  if(NOT EXISTS "${host_headers}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${host_headers}/${lib}" SYMBOLIC)
  endif()
endforeach()

# Threads (the store's writer, the analytics writer) need the page served cross-origin isolated
# (tools/web.sh --serve does); wasm exceptions keep the code a fifth smaller than JS ones.
set(web_flags -pthread -fwasm-exceptions)
add_compile_options(${web_flags})
# The toolchain's coroutines live in std::experimental (platform/web/include/coroutine), which
# its compiler reports at every co_await; and a sequence that starts its successor as its last
# step reads to it as endless recursion, though each one ends at its first wait (the desktop
# build checks real recursion).
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-infinite-recursion)
add_link_options(${web_flags})
# The toolchain's gaps (coroutines under std, floating-point to_chars) are filled by headers
# found before its own; SDL2 from the prefix comes before emscripten's bundled SDL 1 headers.
include_directories(BEFORE "${CMAKE_SOURCE_DIR}/platform/web/include" "${web_prefix}/include")
include_directories(SYSTEM "${host_headers}" "${host_headers}/stb" "${web_prefix}/src")

enable_language(C)
add_library(cafe_sqlite STATIC "${web_prefix}/src/sqlite3.c")
# One tab holds the store, so the log's index lives in the heap (no shared memory needed).
target_compile_definitions(cafe_sqlite PRIVATE SQLITE_DEFAULT_LOCKING_MODE=1 SQLITE_THREADSAFE=1
  SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
target_compile_options(cafe_sqlite PRIVATE -w)

# The layers (cmake/layers.cmake) with the page's own sources and libraries.
# The desktop's transport is libcurl; the page's is the browser's fetch.
cafe_layer_library(cafe_engine EXCLUDE "network_curl\\.cpp$"
  EXTRA "${CMAKE_SOURCE_DIR}/platform/web/network_fetch.cpp" LINK cafe_sqlite)
cafe_layer_library(cafe_input)
cafe_layer_library(cafe_services)
cafe_layer_library(cafe_fpskit)
cafe_layer_library(cafe_game)
cafe_layer_library(cafe_presentation)
set_source_files_properties("${CMAKE_SOURCE_DIR}/apps/presentation/sound/vorbis.cpp"
  TARGET_DIRECTORY cafe_presentation PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
cafe_layer_library(cafe_automation)
target_compile_definitions(cafe_automation PRIVATE CAFE_CONTENT_DIR="/content")
cafe_layer_library(cafe_frontend EXCLUDE "/apps/cafe/main\\.cpp$" "desktop_seams\\.cpp$"
  EXTRA "${CMAKE_SOURCE_DIR}/apps/web/web_seams.cpp"
  LINK "${web_prefix}/lib/libSDL2_ttf.a" "${web_prefix}/lib/libfreetype.a" "${web_prefix}/lib/libSDL2.a")
target_compile_definitions(cafe_frontend PUBLIC CAFE_CONTENT_DIR="/content" CAFE_FONT_DIR="/fonts"
  CAFE_MODEL_DIR="/models")
# The model pack is converted by a host tool that tools/web.sh builds first (build-web/host); a
# page without it would draw every vehicle and piece of furniture as a box, so none is built.
set(CAFE_WEB_MODELS "${CMAKE_BINARY_DIR}/host/models" CACHE PATH "the converted model pack")
if(NOT EXISTS "${CAFE_WEB_MODELS}/index.json")
  message(FATAL_ERROR "no model pack in ${CAFE_WEB_MODELS}: build the page with tools/web.sh")
endif()

# SDL's audio and callbacks use these runtime functions; a file keeps their "$" away from the
# shell and the build tool.
file(WRITE "${CMAKE_BINARY_DIR}/library-functions.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]")
add_executable(cafe apps/web/main.cpp)
target_link_libraries(cafe PRIVATE cafe_frontend)
set(page_files "${CMAKE_SOURCE_DIR}/apps/web/index.html" "${CMAKE_SOURCE_DIR}/apps/web/manifest.json"
  "${CMAKE_SOURCE_DIR}/apps/web/icon-192.png" "${CMAKE_SOURCE_DIR}/apps/web/icon-512.png")
target_link_options(cafe PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFETCH=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728 -sPTHREAD_POOL_SIZE=4 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0 -sTOTAL_STACK=5242880
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','cwrap']"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-functions.json"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  # The Credits panel reads the credits file beside the content folder.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/CREDITS.md@/CREDITS.md"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/apps/web/pre.js")
target_link_options(cafe PRIVATE "SHELL:--preload-file ${CAFE_WEB_MODELS}@/models")
set_property(TARGET cafe APPEND PROPERTY LINK_DEPENDS "${CAFE_WEB_MODELS}/index.json")
# Clips and models the scenes name from third_party/ (outside content/) travel in the same pack.
if(EXISTS "${CMAKE_SOURCE_DIR}/third_party")
  target_link_options(cafe PRIVATE "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/third_party@/third_party")
endif()
set_property(TARGET cafe APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/apps/web/pre.js"
  ${page_files} "${CMAKE_SOURCE_DIR}/apps/web/sw.js" "${CMAKE_SOURCE_DIR}/tools/web/finish-page.mjs")
set_target_properties(cafe PROPERTIES SUFFIX ".js")
# The page's files beside the program, then its service worker and pre-compressed copies.
find_program(CAFE_NODE node REQUIRED)
add_custom_command(TARGET cafe POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${page_files} "${CMAKE_BINARY_DIR}"
  COMMAND "${CAFE_NODE}" "${CMAKE_SOURCE_DIR}/tools/web/finish-page.mjs" "${CMAKE_BINARY_DIR}"
    "${CMAKE_SOURCE_DIR}/apps/web/sw.js")
