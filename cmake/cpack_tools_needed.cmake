# SPDX-License-Identifier: MIT
# Read by cpack before it makes a package. Without these tools CPack would
# only warn and make a Debian package that depends on nothing. They are looked
# for on PATH alone, as a shell would.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool_and_package "dpkg-shlibdeps;dpkg-dev" "file;file")
    list(GET tool_and_package 0 tool)
    list(GET tool_and_package 1 package)
    find_program(tool_path ${tool} NO_CACHE NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
    if(NOT tool_path)
      message(FATAL_ERROR "The Debian package needs ${tool} on PATH to find what it depends on; "
                          "install it with: apt-get install ${package}")
    endif()
    unset(tool_path)
  endforeach()
endif()
