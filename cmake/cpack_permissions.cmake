# SPDX-License-Identifier: MIT
# Run by cpack on the staged files before it packs them. Folders are made with
# the builder's umask; a package's folders are 0755 whatever that is.
file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY}
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
