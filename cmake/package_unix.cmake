# SPDX-License-Identifier: MIT
# Installing on other Unix systems (macOS, the BSDs), and a tarball of it:
# the program, its man pages and its documents, laid out as under a prefix.
include(GNUInstallDirs)

install(TARGETS stringvergleich RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/man/stringvergleich.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/man/de/stringvergleich.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(STRINGVERGLEICH_INSTALL_LICENSE)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

string(TOLOWER ${CMAKE_SYSTEM_NAME} system_name)
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_FILE_NAME stringvergleich-${PROJECT_VERSION}-${system_name}-${CMAKE_SYSTEM_PROCESSOR})
