# The layers' include boundaries, checked by compiling one-line probes with the include folders
# each library hands to whatever links it (include_probe.cmake). The layers and their links are
# the list of cmake/layers.cmake: each layer must see the header it shows, and must not see the
# header of any layer it does not reach through its links (a layer above it, or one beside it),
# nor a program's folder or the test support. A layer that is not the window's includes no
# window header (no_window_headers.cmake).
set(outside_headers apps/cafe-sim/main.cpp tests/support/test_engine.hpp)

set(layer_probe_script "${CMAKE_CURRENT_LIST_DIR}/include_probe.cmake")
function(cafe_include_probe name library header expect)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
    -DCOMPILER=${CMAKE_CXX_COMPILER}
    "-DINCLUDES=$<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>"
    -DHEADER=${header} -DEXPECT=${expect}
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/include-probes/${library}
    -P ${layer_probe_script})
endfunction()

foreach(library ${CAFE_LAYERS})
  if(NOT TARGET ${library})
    continue()  # the window, where SDL is not found
  endif()
  cafe_include_probe("Layers.${library}.sees.${CAFE_LAYER_${library}_SHOWS}" ${library}
    ${CAFE_LAYER_${library}_SHOWS} found)
  cafe_layer_reach(${library} reach)
  set(refused ${outside_headers})
  foreach(other ${CAFE_LAYERS})
    if(NOT other IN_LIST reach)
      list(APPEND refused ${CAFE_LAYER_${other}_SHOWS})
    endif()
  endforeach()
  foreach(header ${refused})
    cafe_include_probe("Layers.${library}.refuses.${header}" ${library} ${header} missing)
  endforeach()
  if(NOT CAFE_LAYER_${library}_WINDOW)
    add_test(NAME "Layers.${library}.includes_no_window_headers" COMMAND ${CMAKE_COMMAND}
      -DDIR=${CMAKE_SOURCE_DIR}/${CAFE_LAYER_${library}_DIR}
      -P ${CMAKE_CURRENT_LIST_DIR}/no_window_headers.cmake)
  endif()
endforeach()
