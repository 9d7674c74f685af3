# The layers' include boundaries, checked by compiling one-line probes with the include folders
# each library hands to whatever links it (include_probe.cmake). A library sees
# its own folder and the folders of the libraries it links; an include of a layer above it, or of
# a layer beside it that it does not link, is not found. Each row: a library, a header it must
# see, then headers it must not.
set(layer_table
  "cafe_engine|platform/engine/core/engine.hpp|platform/input/touch_input.hpp,platform/services/device.hpp,platform/fpskit/kit.hpp,game/register.hpp,apps/automation/session/runner.hpp"
  "cafe_input|platform/input/touch_input.hpp|platform/services/device.hpp,platform/fpskit/kit.hpp,game/register.hpp"
  "cafe_services|platform/services/device.hpp|platform/input/touch_input.hpp,platform/fpskit/kit.hpp,game/register.hpp"
  "cafe_fpskit|platform/fpskit/kit.hpp|platform/services/device.hpp,game/register.hpp"
  "cafe_game|game/register.hpp|apps/automation/session/runner.hpp,apps/presentation/view/scene_view.hpp,tests/support/test_engine.hpp"
  "cafe_presentation|apps/presentation/view/scene_view.hpp|apps/automation/session/runner.hpp,apps/cafe/window/frontend.hpp"
  "cafe_automation|apps/automation/session/runner.hpp|apps/cafe/window/frontend.hpp,apps/cafe-sim/main.cpp")

set(layer_probe_script "${CMAKE_CURRENT_LIST_DIR}/include_probe.cmake")
function(cafe_include_probe name library header expect)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
    -DCOMPILER=${CMAKE_CXX_COMPILER}
    "-DINCLUDES=$<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>"
    -DHEADER=${header} -DEXPECT=${expect}
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/include-probes/${library}
    -P ${layer_probe_script})
endfunction()

foreach(row ${layer_table})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 library)
  list(GET fields 1 own)
  list(GET fields 2 refused)
  string(REPLACE "," ";" refused "${refused}")
  cafe_include_probe("Layers.${library}.sees.${own}" ${library} ${own} found)
  foreach(header ${refused})
    cafe_include_probe("Layers.${library}.refuses.${header}" ${library} ${header} missing)
  endforeach()
endforeach()
