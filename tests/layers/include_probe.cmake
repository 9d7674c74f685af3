# One include-boundary probe (run by ctest through cmake -P): compiles a file that holds only
#   #include "<HEADER>"
# with the include folders a library hands to whatever links it.
#   EXPECT=found    the header must compile
#   EXPECT=missing  the compile must fail because that very header is not found; any other
#                   failure fails the probe, so a broken probe never passes as a refused include
cmake_minimum_required(VERSION 3.25)
foreach(var COMPILER HEADER EXPECT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "include_probe.cmake needs -D${var}=...")
  endif()
endforeach()
set(args -std=c++20 -fsyntax-only)
foreach(dir ${INCLUDES})
  list(APPEND args "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")
string(MAKE_C_IDENTIFIER "${HEADER}" stem)
set(probe "${WORK}/${stem}.cpp")
file(WRITE "${probe}" "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} ${args} "${probe}" RESULT_VARIABLE rc ERROR_VARIABLE err
  OUTPUT_VARIABLE out)
if(EXPECT STREQUAL "found")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "\"${HEADER}\" should compile with these include folders:\n${INCLUDES}\n${err}")
  endif()
elseif(EXPECT STREQUAL "missing")
  # GCC and clang word it differently; both name the header exactly as written.
  string(FIND "${err}" "${HEADER}: No such file or directory" gcc_missing)
  string(FIND "${err}" "'${HEADER}' file not found" clang_missing)
  if(rc EQUAL 0)
    message(FATAL_ERROR "\"${HEADER}\" was found, but this library does not link its layer:\n${INCLUDES}")
  elseif(gcc_missing EQUAL -1 AND clang_missing EQUAL -1)
    message(FATAL_ERROR "the probe failed for another reason than a missing \"${HEADER}\":\n${err}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is found or missing, not \"${EXPECT}\"")
endif()
