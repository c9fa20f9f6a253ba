# SPDX-License-Identifier: MIT
# s390x Linux: big-endian, plain char unsigned.
set(cross_target s390x)
set(qemu_user qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
