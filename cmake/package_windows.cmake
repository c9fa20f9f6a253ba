# SPDX-License-Identifier: MIT
# Installing on Windows, and the ZIP a Windows user unpacks: one folder with
# the program and plain-text documents with CRLF line ends.

install(TARGETS stringvergleich RUNTIME DESTINATION .)

foreach(document "packaging/windows/README.txt;README.txt" "LICENSE;LICENSE.txt")
  list(GET document 0 source)
  list(GET document 1 target)
  configure_file(${source} ${PROJECT_BINARY_DIR}/dist/${target} @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/dist/${target} DESTINATION .)
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME stringvergleich-${PROJECT_VERSION}-windows-x86_64)
