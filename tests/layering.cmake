# The host's layers point one way:
#   platform <- net, shell <- store, backup, monitor <- lib <- main
# with the backends beside the shell's core (shell/webkit inside src/shell,
# bridge/ over shell and net) and config/ as the program's data, filled into
# the shell's own AppConfig: the shell receives its configuration as data and
# never includes config/. Fails, naming every file and include, when a source
# includes a folder above its own layer.
#
#   cmake -DROOT=<tree holding src/ and config/> -P layering.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P layering.cmake")
endif()

set(program_folders bridge store backup monitor lib config)
# Folder -> the top folders its files may not include.
set(forbidden_platform net shell ${program_folders})
set(forbidden_net shell ${program_folders})
set(forbidden_shell net ${program_folders})
set(forbidden_bridge store backup monitor lib config)
set(forbidden_store bridge lib config)
set(forbidden_backup bridge lib config)
set(forbidden_monitor bridge lib config)
set(forbidden_lib bridge)
set(forbidden_config bridge lib store backup monitor)

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/config/*.h ${ROOT}/config/*.cpp)
set(violations "")
foreach(file IN LISTS sources)
  if(file MATCHES "^src/([a-z_]+)/")
    set(layer ${CMAKE_MATCH_1})
  elseif(file MATCHES "^config/")
    set(layer config)
  else()
    continue()  # the entry points at the top of src/ may include anything
  endif()
  if(NOT DEFINED forbidden_${layer})
    list(APPEND violations "${file}: the folder src/${layer} has no place in the layering rule")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    string(REGEX REPLACE "/.*" "" top "${included}")
    if(top IN_LIST forbidden_${layer})
      list(APPEND violations "${file} includes ${included}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "layering: a lower layer includes a file of the program above it:\n  ${text}")
endif()
message(STATUS "layering: every include points down")
