# Makes a document of the source tree as the Debian package installs it: flat in
# /usr/share/doc/vornak and compressed, as Debian wants documentation, so that a link written for
# the tree (doc/guarantees.md, ../README.md) would lead nowhere there. Each relative link is
# given the name that its target is installed under, and a link to a file that is not installed
# (the documents for developers) becomes its text alone.
# usage: cmake -DSOURCE=FILE -DFROM=DIR -DINSTALLED=PAIRS -DOUTPUT=FILE -P installed_doc.cmake
#   FROM: SOURCE's folder in the source tree, "." for its top; PAIRS: path=name,path=name...,
#   each file installed beside the document: its path in the source tree and its installed name.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" pairs "${INSTALLED}")
file(READ "${SOURCE}" text)
set(out "")
while(TRUE)
  # A link to a path, not to an anchor of this document nor to an address (which has a colon).
  string(REGEX MATCH "\\[([^]]*)\\]\\(([^)#:\n]+)(#[^)\n]*)?\\)" link "${text}")
  if(link STREQUAL "")
    break()
  endif()
  set(label "${CMAKE_MATCH_1}")
  cmake_path(SET target NORMALIZE "${FROM}/${CMAKE_MATCH_2}")
  set(anchor "${CMAKE_MATCH_3}")
  set(name "")
  foreach(pair IN LISTS pairs)
    if(pair MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL target)
      set(name "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  string(FIND "${text}" "${link}" at)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(LENGTH "${link}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${text}" ${after} -1 text)
  if(name STREQUAL "")
    string(APPEND out "${before}${label}")
  else()
    string(APPEND out "${before}[${label}](${name}${anchor})")
  endif()
endwhile()
file(WRITE "${OUTPUT}" "${out}${text}")
