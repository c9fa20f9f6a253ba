# SPDX-License-Identifier: MIT
# Cross-builds the program for another Linux machine with Debian's cross
# compiler for cross_target; its tests run under qemu_user, with the cross
# compiler's C library. Included by one toolchain file per machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_target})
set(CMAKE_C_COMPILER ${cross_target}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${cross_target}-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${cross_target}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${qemu_user} -L /usr/${cross_target}-linux-gnu)
