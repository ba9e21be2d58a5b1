# Installation and the release packages: a Debian package on Linux, a zip for Windows and one
# for MS-DOS. Two builds of one commit give the same bytes.
include(GNUInstallDirs)

configure_file(doc/vornak.1.in ${CMAKE_BINARY_DIR}/doc/vornak.1 @ONLY)
configure_file(doc/vornak.ja.1.in ${CMAKE_BINARY_DIR}/doc/ja/vornak.1 @ONLY)

set(CPACK_PACKAGE_NAME vornak)
set(CPACK_PACKAGE_VENDOR "the vornak authors")
set(CPACK_PACKAGE_CONTACT "the vornak authors <${VORNAK_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "broadcast-list setup files for the editions of a LAN messenger")
set(CPACK_PACKAGE_HOMEPAGE_URL ${VORNAK_HOMEPAGE})
set(CPACK_STRIP_FILES ON)

# The times inside a package are the commit's (reproducible-builds.org's SOURCE_DATE_EPOCH):
# one set in the environment wins, then the last commit's time, then the release date.
set(VORNAK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(VORNAK_SOURCE_DATE_EPOCH STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE VORNAK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0)
      set(VORNAK_SOURCE_DATE_EPOCH "")
    endif()
  endif()
endif()
if(NOT VORNAK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  set(VORNAK_SOURCE_DATE_EPOCH 1797724800)  # 2026-12-20 00:00:00 UTC
endif()
# cpack reads this file when it runs, and takes every time in the package from the variable.
file(WRITE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake
     "if(\"\$ENV{SOURCE_DATE_EPOCH}\" STREQUAL \"\")\n  set(ENV{SOURCE_DATE_EPOCH} ${VORNAK_SOURCE_DATE_EPOCH})\nendif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
# Directories the package makes get the same permissions whatever the builder's umask.
set(dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${dir_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${dir_permissions})

# A README as Windows and MS-DOS editors show it: CR LF line ends, in `encoding` (UTF-8 with a
# byte order mark for Notepad, or CP932 for MS-DOS).
function(text_for_pc source output encoding)
  find_program(ICONV iconv REQUIRED)
  if(encoding STREQUAL "UTF-8-BOM")
    set(convert "printf '\\357\\273\\277'; sed 's/$/\\r/' '${source}'")
  else()
    set(convert "sed 's/$/\\r/' '${source}' | '${ICONV}' -f UTF-8 -t ${encoding}")
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "{ ${convert}; } > '${output}'"
    DEPENDS ${source}
    VERBATIM)
endfunction()

# The zips' READMEs: plain text made from README.md or README.ja.md and the documents of doc/
# that a user of the platform reads, for the people who unpack the zip (cmake/plain_readme.cpp,
# built for the build machine whatever the tool is built for). DOCS: those documents, in the
# order the README takes them; OPTIONS: --ascii for a README that a DOS without Japanese shows;
# --program for the size of the program in the zip.
function(plain_readme platform source output)
  cmake_parse_arguments(PARSE_ARGV 3 readme "" "" "DOCS;OPTIONS")
  set(more "")
  set(docs "")
  foreach(doc IN LISTS readme_DOCS)
    list(APPEND more --more ${CMAKE_CURRENT_SOURCE_DIR}/${doc})
    list(APPEND docs ${CMAKE_CURRENT_SOURCE_DIR}/${doc})
  endforeach()
  set(generator ${CMAKE_BINARY_DIR}/plain_readme)
  # Built when the READMEs are, and again whenever its source changes: a generator built once at
  # configure time would go on making the READMEs of its old source.
  get_property(generator_made GLOBAL PROPERTY vornak_plain_readme)
  if(NOT generator_made)
    set_property(GLOBAL PROPERTY vornak_plain_readme TRUE)
    find_program(VORNAK_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
    add_custom_command(OUTPUT ${generator}
      COMMAND ${VORNAK_HOST_CXX} -std=c++20 -O1 -o ${generator} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/plain_readme.cpp
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/plain_readme.cpp
      VERBATIM)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${generator} ${platform} ${source} ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${output} ${readme_OPTIONS} ${more}
    DEPENDS ${generator} ${source} ${docs} ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE vornak
    VERBATIM)
endfunction()

if(VORNAK_DOS)
  # MS-DOS takes 8.3 names, CR LF line ends and, on a Japanese system, Shift_JIS.
  # A DOS without Japanese shows Shift_JIS as garbage: the English README is ASCII.
  plain_readme(dos ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/doc/readme.en
               DOCS doc/formats.md doc/dos.md doc/guarantees.md OPTIONS --ascii --program $<TARGET_FILE:vornak>)
  plain_readme(dos ${CMAKE_CURRENT_SOURCE_DIR}/README.ja.md ${CMAKE_BINARY_DIR}/doc/readme.ja
               DOCS doc/formats.ja.md doc/dos.ja.md doc/guarantees.ja.md OPTIONS --program $<TARGET_FILE:vornak>)
  text_for_pc(${CMAKE_BINARY_DIR}/doc/readme.en ${CMAKE_BINARY_DIR}/doc/README.TXT CP932)
  text_for_pc(${CMAKE_BINARY_DIR}/doc/readme.ja ${CMAKE_BINARY_DIR}/doc/READMEJA.TXT CP932)
  add_custom_target(docs ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/README.TXT ${CMAKE_BINARY_DIR}/doc/READMEJA.TXT)
  install(PROGRAMS $<TARGET_FILE:vornak> DESTINATION . RENAME VORNAK.EXE)
  install(FILES ${CMAKE_BINARY_DIR}/doc/README.TXT ${CMAKE_BINARY_DIR}/doc/READMEJA.TXT DESTINATION .)
  install(FILES examples/addresses.txt DESTINATION . RENAME ADDRESS.TXT)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vornak-${PROJECT_VERSION}-dos)
  # A folder named vornak-0.70-dos would be no 8.3 name.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES OFF)
elseif(WIN32)
  # Windows users read the READMEs in Notepad, which wants CR LF line ends, and a byte order
  # mark to take Japanese text as UTF-8.
  plain_readme(windows ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/doc/readme.en
               DOCS doc/formats.md doc/windows.md doc/guarantees.md)
  plain_readme(windows ${CMAKE_CURRENT_SOURCE_DIR}/README.ja.md ${CMAKE_BINARY_DIR}/doc/readme.ja
               DOCS doc/formats.ja.md doc/windows.ja.md doc/guarantees.ja.md)
  text_for_pc(${CMAKE_BINARY_DIR}/doc/readme.en ${CMAKE_BINARY_DIR}/doc/README.txt UTF-8-BOM)
  text_for_pc(${CMAKE_BINARY_DIR}/doc/readme.ja ${CMAKE_BINARY_DIR}/doc/README.ja.txt UTF-8-BOM)
  add_custom_target(docs ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/README.txt ${CMAKE_BINARY_DIR}/doc/README.ja.txt)
  install(TARGETS vornak RUNTIME DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/doc/README.txt ${CMAKE_BINARY_DIR}/doc/README.ja.txt examples/addresses.txt
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vornak-${PROJECT_VERSION}-windows-x86_64)
else()
  # Debian policy wants manual pages and changelogs compressed with gzip -9n.
  configure_file(cmake/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
  configure_file(cmake/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
  # Debian Policy 12.3 also wants documentation above 4 KB compressed.
  set(compressed "")
  foreach(name vornak.1 ja/vornak.1 changelog)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${name}.gz
      COMMAND sh -c "gzip -9nc '${CMAKE_BINARY_DIR}/doc/${name}' > '${CMAKE_BINARY_DIR}/doc/${name}.gz'"
      DEPENDS ${CMAKE_BINARY_DIR}/doc/${name}
      VERBATIM)
    list(APPEND compressed ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  endforeach()
  # The documents for users, in both languages, flat beside the READMEs (lintian wants no doc/
  # inside doc/) and compressed, each link given the name its target has there; those for
  # developers (building, performance) stay in the source tree, and a link to them is its text.
  set(user_docs README.md README.ja.md)
  foreach(name formats guarantees windows dos)
    list(APPEND user_docs doc/${name}.md doc/${name}.ja.md)
  endforeach()
  set(installed_names examples/addresses.txt=examples/addresses.txt)
  foreach(doc IN LISTS user_docs)
    get_filename_component(name ${doc} NAME)
    string(APPEND installed_names ",${doc}=${name}.gz")
  endforeach()
  set(installed_docs "")
  foreach(doc IN LISTS user_docs)
    get_filename_component(name ${doc} NAME)
    get_filename_component(from ${doc} DIRECTORY)
    if(from STREQUAL "")
      set(from .)
    endif()
    set(made ${CMAKE_BINARY_DIR}/doc/installed/${name})
    add_custom_command(OUTPUT ${made}.gz
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/${doc} -DFROM=${from}
              -DINSTALLED=${installed_names} -DOUTPUT=${made} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/installed_doc.cmake
      COMMAND sh -c "gzip -9nc '${made}' > '${made}.gz'"
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${doc} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/installed_doc.cmake
      VERBATIM)
    list(APPEND installed_docs ${made}.gz)
  endforeach()
  add_custom_target(docs ALL DEPENDS ${compressed} ${installed_docs})

  install(TARGETS vornak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/doc/vornak.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # man-db reads the Japanese page as UTF-8.
  install(FILES ${CMAKE_BINARY_DIR}/doc/ja/vornak.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vornak)
  install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz ${installed_docs}
          DESTINATION ${doc_dir})
  install(FILES examples/addresses.txt DESTINATION ${doc_dir}/examples)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # dpkg-shlibdeps (from dpkg-dev) works out the library versions; without it, the version
  # of the C library, the only one the tool loads, that Debian 12 links against.
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vornak reads one list of IPv4 broadcast addresses and writes the setup
files from which the editions of a LAN messenger take their broadcast list:
registry scripts for the Win32 and Win16 editions, a binary table for the Mac
edition and a comma-separated list that the Java and X editions share.")
endif()

include(CPack)
