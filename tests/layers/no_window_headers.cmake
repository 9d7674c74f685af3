# One layer's sources include no window header (run by ctest through cmake -P): SDL, OpenGL and
# the browser's headers are installed system-wide, so the include roots cannot refuse them; this
# reads the folder's files instead. -DDIR=<folder of the layer>
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED DIR)
  message(FATAL_ERROR "no_window_headers.cmake needs -DDIR=...")
endif()
file(GLOB_RECURSE files "${DIR}/*.cpp" "${DIR}/*.hpp" "${DIR}/*.h")
set(found)
foreach(file ${files})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|GL/|GLES|EGL/|emscripten)")
  foreach(line ${lines})
    list(APPEND found "${file}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "this layer builds without a window, but includes window headers:\n${found}")
endif()
