# The layers: the one list of the project's libraries, their folders and what each links. The
# desktop build (CMakeLists.txt and the apps' own CMakeLists.txt), the web page's build
# (platform/web/web.cmake) and the include-boundary probes (tests/layers/layers.cmake) all read
# it; a build adds only what is its own (system libraries, platform files, compile definitions).
# Dependencies point downwards only: a layer links layers declared before it.
#
#   cafe_layer(<library> <folder> [WINDOW] [LINKS <layer>...] SHOWS <header>)
#     folder  every .cpp under it is the library's source, and it is the library's include root
#     WINDOW  it uses SDL and OpenGL (built only where they are); no other layer includes them
#     LINKS   the layers it builds on; it sees their headers and no others
#     SHOWS   one of its own headers that needs nothing outside its links (the probes include it)
#
# After the list: CAFE_LAYERS names them in order; CAFE_LAYER_<library>_DIR, _LINKS, _SHOWS and
# _WINDOW hold a row; cafe_layer_reach(<library> <var>) gives every layer it sees, itself included.
set(CAFE_LAYERS)
function(cafe_layer name dir)
  cmake_parse_arguments(arg "WINDOW" "SHOWS" "LINKS" ${ARGN})
  if(NOT arg_SHOWS)
    message(FATAL_ERROR "cafe_layer(${name}): SHOWS <one of its headers> is missing")
  endif()
  foreach(link ${arg_LINKS})
    if(NOT link IN_LIST CAFE_LAYERS)
      message(FATAL_ERROR "cafe_layer(${name}): ${link} is not a layer declared before it")
    endif()
  endforeach()
  set(CAFE_LAYER_${name}_DIR "${dir}" PARENT_SCOPE)
  set(CAFE_LAYER_${name}_LINKS "${arg_LINKS}" PARENT_SCOPE)
  set(CAFE_LAYER_${name}_SHOWS "${arg_SHOWS}" PARENT_SCOPE)
  set(CAFE_LAYER_${name}_WINDOW ${arg_WINDOW} PARENT_SCOPE)
  set(CAFE_LAYERS ${CAFE_LAYERS} ${name} PARENT_SCOPE)
endfunction()

cafe_layer(cafe_engine platform/engine
  SHOWS platform/engine/core/engine.hpp)
cafe_layer(cafe_input platform/input LINKS cafe_engine
  SHOWS platform/input/touch_input.hpp)
cafe_layer(cafe_services platform/services LINKS cafe_engine
  SHOWS platform/services/device.hpp)
cafe_layer(cafe_fpskit platform/fpskit LINKS cafe_engine cafe_input
  SHOWS platform/fpskit/kit.hpp)
cafe_layer(cafe_game game LINKS cafe_engine cafe_input cafe_services cafe_fpskit
  SHOWS game/register.hpp)
# What is shown and heard, without SDL or OpenGL.
cafe_layer(cafe_presentation apps/presentation LINKS cafe_game
  SHOWS apps/presentation/view/scene_view.hpp)
# The headless session, the automation protocol, the autoplay, the content checks; it answers
# where the interface draws an element through the presentation.
cafe_layer(cafe_automation apps/automation LINKS cafe_game cafe_presentation
  SHOWS apps/automation/session/runner.hpp)
# The window: SDL, OpenGL, the audio device, sockets and the frontend that composes them. The
# folder's main.cpp is the program, not the library.
cafe_layer(cafe_frontend apps/cafe WINDOW LINKS cafe_automation cafe_presentation
  SHOWS apps/cafe/window/frontend_options.hpp)

function(cafe_layer_reach name out)
  set(reach ${name})
  foreach(link ${CAFE_LAYER_${name}_LINKS})
    cafe_layer_reach(${link} below)
    list(APPEND reach ${below})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# Each layer is one static library built from every source in its folder, so adding a component
# is adding its files; the build that calls this adds what is its own:
#   cafe_layer_library(<library> [EXCLUDE <regex>...] [EXTRA <source>...] [LINK <library>...])
#     EXCLUDE  sources of the folder this build leaves out (a program's main, another platform's
#              seams)
#     EXTRA    sources from elsewhere (this platform's seams)
#     LINK     system and platform libraries, beside the layers the list gives
# The desktop build precompiles the shared headers (cafe_precompile); the web page's does not.
function(cafe_layer_library name)
  if(NOT name IN_LIST CAFE_LAYERS)
    message(FATAL_ERROR "cafe_layer_library(${name}): not a layer of cmake/layers.cmake")
  endif()
  cmake_parse_arguments(arg "" "" "EXCLUDE;EXTRA;LINK" ${ARGN})
  set(dir "${CAFE_LAYER_${name}_DIR}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  foreach(pattern ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${name} STATIC ${sources} ${arg_EXTRA})
  cafe_include_root(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC ${CAFE_LAYER_${name}_LINKS} ${arg_LINK})
  if(COMMAND cafe_precompile)
    cafe_precompile(${name})
  endif()
endfunction()
