# Configures the source tree ROOT in a new build folder DIR as scripts/run
# does (TAVRUNE_TESTS=OFF) and fails when a test-only target is among the
# targets it would build, or when the program is not.
# cmake -DROOT=<source tree> -DDIR=<scratch build folder> -P program_targets.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${ROOT} -B ${DIR} -G "Unix Makefiles" -DTAVRUNE_TESTS=OFF
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring without the tests failed:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${DIR} --target help OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${DIR})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the build folder configured without the tests lists no targets")
endif()
string(REGEX MATCHALL "\\.\\.\\. [^\n ]+" entries "${listing}")
string(REPLACE "... " "" targets "${entries}")
list(FILTER targets EXCLUDE REGEX "/")  # each object file's own targets
set(unwanted "")
foreach(target IN ITEMS tavrune-bridge tavrune_bridge host_tests dump_migrations migrations_json)
  if(target IN_LIST targets)
    list(APPEND unwanted ${target})
  endif()
endforeach()
if(unwanted)
  message(FATAL_ERROR "a build folder without the tests still has the test targets ${unwanted}")
endif()
if(NOT "tavrune-manager" IN_LIST targets)
  message(FATAL_ERROR "a build folder without the tests has no tavrune-manager target: ${targets}")
endif()
message(STATUS "without the tests: ${targets}")
