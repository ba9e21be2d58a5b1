# Makes the Shift_JIS (code page 932) and EUC-JP bytes of each Japanese message in
# run/messages.inc with iconv, as C++ string literals: one VORNAK_SHIFT_JIS(name, "...") and one
# VORNAK_EUC_JP(name, "...") line each.
# usage: cmake -DINPUT=run/messages.inc -DOUTPUT=... -DICONV=... -DWORK=... -P shift_jis.cmake
file(STRINGS ${INPUT} lines ENCODING UTF-8)
set(out "// Made from run/messages.inc by cmake/shift_jis.cmake; not to be edited.\n")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^VORNAK_MESSAGE\\(([a-z_0-9]+), \"([^\"]*)\", ")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  set(text "${CMAKE_MATCH_2}")
  # The source spells a line end \r\n; the bytes are made from the text between them.
  string(REPLACE "\\r\\n" "\n" text "${text}")
  file(WRITE ${WORK}/${name}.utf8 "${text}")
  foreach(encoding IN ITEMS SHIFT_JIS EUC_JP)
    # CP932, not SHIFT_JIS: the code page Windows and a Japanese MS-DOS show.
    set(iconv_name CP932)
    if(encoding STREQUAL EUC_JP)
      set(iconv_name EUC-JP)
    endif()
    execute_process(COMMAND ${ICONV} -f UTF-8 -t ${iconv_name} ${WORK}/${name}.utf8
                    OUTPUT_FILE ${WORK}/${name}.${encoding} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name}: iconv cannot put the message into ${iconv_name}")
    endif()
    file(READ ${WORK}/${name}.${encoding} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
    string(REPLACE "\\x0a" "\\r\\n" escaped "${escaped}")
    string(APPEND out "VORNAK_${encoding}(${name}, \"${escaped}\")\n")
  endforeach()
endforeach()
file(WRITE ${OUTPUT}.new "${out}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
