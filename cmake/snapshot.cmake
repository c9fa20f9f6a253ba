# SPDX-License-Identifier: MIT
# Whether a git clone is a snapshot, and its mark gitDATE.COMMIT: the rule
# that RELEASING.md's "Versions and snapshots" gives, here alone. CMakeLists.txt
# takes it for a configure; ./dev release and the tests run it as a script,
#   cmake [-D sources=FOLDER] -P cmake/snapshot.cmake
# which prints the mark of the clone in FOLDER (by default the one this file
# is in), or an empty line where it is none.

# Sets the variable named mark to the mark of the clone in the folder
# sources, or to "" where its last commit is the one that changed the
# version line (the release itself), where the folder is no clone of its own
# (an unpacked source tarball, inside another repository perhaps) and where
# git cannot tell, which a warning says: a clone that git cannot read (git
# missing, or refusing another user's clone) is built as the version alone.
function(snapshot_mark sources mark)
  set(${mark} "" PARENT_SCOPE)
  # A worktree's .git is a file.
  if(NOT EXISTS ${sources}/.git)
    return()
  endif()
  find_program(GIT_EXECUTABLE git)
  if(NOT GIT_EXECUTABLE)
    message(WARNING "git is not found to tell whether this clone is a snapshot: "
                    "the build bears the version alone, as a release does.")
    return()
  endif()
  # The clone's own git, none of a folder above it nor the one the caller's
  # environment names; days in UTC. What the builder's settings would change
  # in what is read here is fixed: a root commit's diff shown, no signatures
  # in the output, no renames followed, no conversion of the text searched.
  cmake_path(GET sources PARENT_PATH above)
  set(git ${CMAKE_COMMAND} -E env --unset=GIT_DIR --unset=GIT_WORK_TREE "GIT_CEILING_DIRECTORIES=${above}"
      TZ=UTC LC_ALL=C ${GIT_EXECUTABLE} -C ${sources}
      -c log.showRoot=true -c log.showSignature=false -c log.follow=false)
  execute_process(COMMAND ${git} log -1 --no-textconv --format=%H
                          -G [[^project\(stringvergleich VERSION ]] HEAD -- CMakeLists.txt
                  RESULT_VARIABLE failed OUTPUT_VARIABLE setting ERROR_VARIABLE said
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT failed)
    execute_process(COMMAND ${git} log -1 --no-textconv --date=format-local:%Y%m%d --format=%H%n%cd%n%P HEAD
                    RESULT_VARIABLE failed OUTPUT_VARIABLE head ERROR_VARIABLE said
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT failed)
    execute_process(COMMAND ${git} rev-parse --is-shallow-repository --symbolic-full-name HEAD
                            --git-path HEAD --git-path logs/HEAD
                    RESULT_VARIABLE failed OUTPUT_VARIABLE paths ERROR_VARIABLE said
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  endif()
  if(failed)
    message(WARNING "git cannot read this clone to tell whether it is a snapshot: "
                    "the build bears the version alone, as a release does. git said:\n${said}")
    return()
  endif()
  string(REPLACE "\n" ";" head "${head}")
  list(GET head 0 commit)
  list(GET head 1 day)
  list(LENGTH head fields)
  string(REPLACE "\n" ";" paths "${paths}")
  list(POP_FRONT paths shallow branch)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    # A commit or a checkout configures the build again, for its own mark:
    # it moves HEAD, its branch's ref or, where that is packed, HEAD's log.
    if(NOT branch STREQUAL "HEAD")
      execute_process(COMMAND ${git} rev-parse --git-path ${branch} OUTPUT_VARIABLE ref
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      list(APPEND paths ${ref})
    endif()
    foreach(path ${paths})
      cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${sources})
      if(EXISTS ${path})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
      endif()
    endforeach()
  endif()
  # In a shallow clone, a commit whose parents were cut off (the third
  # field, its parents, empty) looks as if it added every line, the
  # version's too. Whether it changed the version is unknown there, so it
  # counts as a snapshot: a version names the bytes of the commit that set
  # it, a snapshot's mark no more than its own commit's.
  if(setting STREQUAL commit AND NOT (shallow STREQUAL "true" AND fields EQUAL 2))
    return()
  endif()
  string(SUBSTRING ${commit} 0 7 abbreviated)
  set(${mark} git${day}.${abbreviated} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED sources)
    cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH sources)
  endif()
  snapshot_mark(${sources} mark)
  # message() writes to standard error; the mark goes to standard output.
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${mark}")
endif()
