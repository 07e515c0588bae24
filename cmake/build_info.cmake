# Writes OUT (tarvind/build_info.h) with the commit of SOURCE (with -dirty
# for uncommitted changes; "unknown" outside a git checkout), the compiler
# and the build type. Run at every build; the file is rewritten only when
# its text changes, so nothing recompiles for an unchanged commit.
foreach(v SOURCE OUT COMPILER BUILD_TYPE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "build_info.cmake needs -D${v}=")
  endif()
endforeach()
set(commit unknown)
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE head RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND head)
    set(commit "${head}")
    execute_process(COMMAND "${GIT}" -C "${SOURCE}" status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes RESULT_VARIABLE rc2 ERROR_QUIET)
    if(rc2 EQUAL 0 AND changes)
      set(commit "${commit}-dirty")
    endif()
  endif()
endif()
set(text "// Generated at build time by cmake/build_info.cmake.
#pragma once
#define TARVIND_BUILD_COMMIT \"${commit}\"
#define TARVIND_BUILD_COMPILER \"${COMPILER}\"
#define TARVIND_BUILD_TYPE \"${BUILD_TYPE}\"
")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
