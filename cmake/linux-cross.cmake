# SPDX-License-Identifier: MIT
# Cross-builds the program for another Linux machine with Debian's cross
# compiler for cross_target, or with clang for that target when cross_compiler
# is clang (clang finds the same cross compiler's C and C++ libraries); its
# tests run under qemu_user, with that C library. Included by one toolchain
# file per machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_target})
if(cross_compiler STREQUAL "clang")
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${cross_target}-linux-gnu)
  set(CMAKE_CXX_COMPILER_TARGET ${cross_target}-linux-gnu)
else()
  set(CMAKE_C_COMPILER ${cross_target}-linux-gnu-gcc)
  set(CMAKE_CXX_COMPILER ${cross_target}-linux-gnu-g++)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${cross_target}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${qemu_user} -L /usr/${cross_target}-linux-gnu)
