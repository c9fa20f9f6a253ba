# SPDX-License-Identifier: MIT
# aarch64 Linux: plain char unsigned.
set(cross_target aarch64)
set(qemu_user qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
