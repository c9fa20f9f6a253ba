# SPDX-License-Identifier: MIT
# aarch64 Linux, built by clang: a Raspberry Pi or an ARM server building with clang.
set(cross_target aarch64)
set(cross_compiler clang)
set(qemu_user qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
