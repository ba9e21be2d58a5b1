# The folders that hold the run, the reader and the writers are the same on every platform: a
# difference goes behind a header of system/, so that each edition's code is read in one place.
# Fails on any preprocessor conditional in them.
# usage: cmake -DROOT=<source folder> -P layout_test.cmake
file(GLOB_RECURSE sources LIST_DIRECTORIES false ${ROOT}/run/* ${ROOT}/input/* ${ROOT}/writers/*)
if(NOT sources)
  message(FATAL_ERROR "no sources under ${ROOT}/run, input or writers")
endif()
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*(if|elif)")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${ROOT} ${source})
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "a platform's difference belongs behind a header of system/, not in:${found}")
endif()
