# Installation and the release packages: a Debian package on Linux, a zip for Windows.
include(GNUInstallDirs)

configure_file(doc/vornak.1.in ${CMAKE_BINARY_DIR}/doc/vornak.1 @ONLY)

set(CPACK_PACKAGE_NAME vornak)
set(CPACK_PACKAGE_VENDOR "the vornak authors")
set(CPACK_PACKAGE_CONTACT "the vornak authors <${VORNAK_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "broadcast-list setup files for four messenger editions")
set(CPACK_PACKAGE_HOMEPAGE_URL ${VORNAK_HOMEPAGE})
set(CPACK_STRIP_FILES ON)

if(VORNAK_DOS)
  # MS-DOS takes 8.3 names, CR LF line ends and, on a Japanese system, Shift_JIS.
  find_program(ICONV iconv REQUIRED)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/README.TXT
    COMMAND sh -c "sed 's/$/\r/' '${CMAKE_CURRENT_SOURCE_DIR}/README.md' | '${ICONV}' -f UTF-8 -t CP932 > '${CMAKE_BINARY_DIR}/doc/README.TXT'"
    DEPENDS README.md
    VERBATIM)
  add_custom_target(docs ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/README.TXT)
  install(PROGRAMS $<TARGET_FILE:vornak> DESTINATION . RENAME VORNAK.EXE)
  install(FILES ${CMAKE_BINARY_DIR}/doc/README.TXT DESTINATION .)
  install(FILES examples/addresses.txt DESTINATION . RENAME ADDRESS.TXT)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vornak-${PROJECT_VERSION}-dos)
  # A folder named vornak-0.70-dos would be no 8.3 name.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES OFF)
elseif(WIN32)
  # Windows users read the README in Notepad, which wants CR LF line ends.
  file(READ README.md readme)
  string(REPLACE "\r\n" "\n" readme "${readme}")
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${CMAKE_BINARY_DIR}/doc/README.txt "${readme}")
  install(TARGETS vornak RUNTIME DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/doc/README.txt examples/addresses.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vornak-${PROJECT_VERSION}-windows-x86_64)
else()
  # Debian policy wants manual pages and changelogs compressed with gzip -9n.
  configure_file(cmake/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
  configure_file(cmake/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
  foreach(name vornak.1 changelog)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${name}.gz
      COMMAND sh -c "gzip -9nc '${CMAKE_BINARY_DIR}/doc/${name}' > '${CMAKE_BINARY_DIR}/doc/${name}.gz'"
      DEPENDS ${CMAKE_BINARY_DIR}/doc/${name}
      VERBATIM)
  endforeach()
  add_custom_target(docs ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/vornak.1.gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)

  install(TARGETS vornak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/doc/vornak.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vornak)
  install(FILES README.md ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${doc_dir})
  install(FILES examples/addresses.txt DESTINATION ${doc_dir}/examples)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # dpkg-shlibdeps (from dpkg-dev) works out the library versions; without it, the versions
  # that Debian 12's g++ 12 links against.
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 9)")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vornak reads one list of IPv4 broadcast addresses and writes the setup
files from which four editions of a LAN messenger take their broadcast list:
two Windows registry scripts, a binary table for the Mac edition and a
comma-separated list for the Java and X editions.")
endif()

include(CPack)
