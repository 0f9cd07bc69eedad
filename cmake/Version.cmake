# The build's version: the project's VERSION (GREASEPAINT_VERSION) and, when configured from a
# git checkout of this tree, its revision (GREASEPAINT_REVISION; empty without git or .git).
# Configuring again after each commit keeps --version and the cache folder's name current.
set(GREASEPAINT_VERSION ${PROJECT_VERSION})
set(GREASEPAINT_REVISION "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --short=12 HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  RESULT_VARIABLE git_rc OUTPUT_VARIABLE git_out ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" git_out "${git_out}")
  list(LENGTH git_out git_lines)
  if(git_rc EQUAL 0 AND git_lines EQUAL 2)
    list(GET git_out 0 git_top)
    list(GET git_out 1 git_rev)
    file(REAL_PATH "${git_top}" git_top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_top)
    # A tree unpacked inside some other repository is not a checkout of its own.
    if(git_top STREQUAL source_top)
      set(GREASEPAINT_REVISION ${git_rev})
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE head_file
                      ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE branch
                      ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(watched ${head_file})
      if(branch)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path ${branch}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE ref_file
                        ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        list(APPEND watched ${ref_file})
      endif()
      foreach(f ${watched})
        get_filename_component(f "${f}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
        if(EXISTS "${f}")  # a packed ref has no file of its own
          set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${f}")
        endif()
      endforeach()
    endif()
  endif()
endif()
if(GREASEPAINT_REVISION)
  message(STATUS "greasepaint ${GREASEPAINT_VERSION} (git ${GREASEPAINT_REVISION})")
else()
  message(STATUS "greasepaint ${GREASEPAINT_VERSION}")
endif()
