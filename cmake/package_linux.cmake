# SPDX-License-Identifier: MIT
# Installing on Linux, and the packages: a Debian package of the dynamic
# build, a tarball of the static one. Both are byte for byte the same from
# build to build when SOURCE_DATE_EPOCH is set, whatever the umask.
include(GNUInstallDirs)

set(STRINGVERGLEICH_MAINTAINER "stringvergleich local build <nobody@stringvergleich.invalid>"
    CACHE STRING "Maintainer of the Debian package; a release sets a real address")
set(debian_revision 1)

# The upstream changelog, and the Debian one that a package has beside it,
# dated like the man pages: by the day, so that configuring again the same
# day leaves it as it was. A snapshot's says which commit it was made of;
# changelog.gz has what changed since the release under Unreleased.
set(changelog ${PROJECT_BINARY_DIR}/doc/changelog)
set(debian_changelog ${PROJECT_BINARY_DIR}/doc/changelog.Debian)
configure_file(CHANGELOG.md ${changelog} COPYONLY)
string(TIMESTAMP changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
if(snapshot)
  string(REGEX MATCH "^git(....)(..)(..)\\.(.+)$" snapshot_parts ${snapshot})
  set(packaged "a snapshot of the upstream sources at commit ${CMAKE_MATCH_4} of
    ${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3}, after the release ${base_version}; changelog.gz has what changed
    since, under Unreleased.")
else()
  set(packaged "the upstream release ${PROJECT_VERSION};
    its changes are in changelog.gz.")
endif()
file(CONFIGURE OUTPUT ${debian_changelog} CONTENT
"stringvergleich (${PROJECT_VERSION}-${debian_revision}) unstable; urgency=medium

  * Package of ${packaged}

 -- ${STRINGVERGLEICH_MAINTAINER}  ${changelog_date}
")

# Debian's way: man pages and changelogs compressed with gzip -9n, which
# records neither a name nor a time.
set(compressed)
foreach(file ${man_pages} ${changelog} ${debian_changelog})
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
  list(APPEND compressed ${file}.gz)
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed})

install(TARGETS stringvergleich RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripping leaves the compiler's version notes; an installed program needs none.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_OBJCOPY}\" STREQUAL \"\")
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/stringvergleich\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${PROJECT_BINARY_DIR}/man/stringvergleich.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/man/de/stringvergleich.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES README.md ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence as it is, for a plain install and the tarball, unless a
# distribution's build leaves it out; the Debian package has Debian's
# machine-readable form of it instead, with its changelog and lintian's
# override, which nothing else installs.
if(STRINGVERGLEICH_INSTALL_LICENSE)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
endif()
install(FILES packaging/debian/copyright ${debian_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME stringvergleich COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_DESCRIPTION [[An interactive console program: it clears the terminal, asks for two words
and compares them byte by byte, each byte a signed 8-bit value, so that bytes
0x80-0xFF rank below every ASCII character. It says which word is the greater
one and at which position they first differ, or that they are identical, and
waits for Return. The screen texts are German, in Latin-1.]])
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_tools_needed.cmake)
if(STRINGVERGLEICH_STATIC)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME stringvergleich-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR DEB)
  # One package of the program and the Debian files, without the plain licence.
  set(CPACK_COMPONENTS_ALL Unspecified debian)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${STRINGVERGLEICH_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${debian_revision})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
endif()
