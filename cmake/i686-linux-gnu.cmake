# SPDX-License-Identifier: MIT
# i686 Linux: 32-bit.
set(cross_target i686)
set(qemu_user qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
