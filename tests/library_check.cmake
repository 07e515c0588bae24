# Installs the build into a scratch prefix, then builds against it as users
# do: a C program with `pkg-config --cflags --libs tarvind` alone (shared),
# the same against the static archive, and a C++ program through
# find_package(tarvind); each must run and print "ok".
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
file(GLOB_RECURSE pc "${PREFIX}/*/tarvind.pc")
if(NOT pc)
  message(FATAL_ERROR "no tarvind.pc installed")
endif()
get_filename_component(pcdir "${pc}" DIRECTORY)
get_filename_component(libdir "${pcdir}" DIRECTORY)
set(work "${PREFIX}/work")
file(MAKE_DIRECTORY "${work}")

function(run_ok what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^ok")
    message(FATAL_ERROR "${what}: ${rc}\n${out}\n${err}")
  endif()
endfunction()

# The C client built with `pkg-config --cflags --libs tarvind` alone, the
# .pc files found in PCPATH; it must start without LD_LIBRARY_PATH (the
# .pc's rpath).
function(c_client_ok what pcpath exe)
  set(ENV{PKG_CONFIG_PATH} "${pcpath}")
  execute_process(COMMAND pkg-config --cflags --libs tarvind OUTPUT_VARIABLE flags
    RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: pkg-config --cflags --libs tarvind: ${rc}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  execute_process(COMMAND "${CC}" -std=c99 -Wall -Werror "${SOURCE}/tests/library/client.c" ${flags}
    -o "${work}/${exe}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: compiling the C client with pkg-config's flags: ${err}")
  endif()
  run_ok("${what}" env -u LD_LIBRARY_PATH "${work}/${exe}")
endfunction()

c_client_ok("C client, shared" "${pcdir}" client_c)
# The build tree's tarvind-uninstalled.pc, as before any install.
c_client_ok("C client, build tree" "${BUILD}" client_c_build)
set(ENV{PKG_CONFIG_PATH} "${pcdir}")

execute_process(COMMAND pkg-config --cflags tarvind OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
# STATIC_EXTRA: what the SAT library needs in turn (empty for CaDiCaL).
separate_arguments(static_extra UNIX_COMMAND "${STATIC_EXTRA}")
execute_process(COMMAND "${CC}" -std=c99 ${cflags} "${SOURCE}/tests/library/client.c"
  "${libdir}/libtarvind.a" ${static_extra} -lz -llzma -lbz2 -lstdc++ -lm -o "${work}/client_c_static" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "linking the C client statically: ${err}")
endif()
run_ok("C client, static" "${work}/client_c_static")

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}/tests/library" -B "${work}/cmake"
  "-DCMAKE_PREFIX_PATH=${PREFIX}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "find_package(tarvind): ${err}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${work}/cmake" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the CMake client: ${out}")
endif()
run_ok("C++ client, shared" env "LD_LIBRARY_PATH=${libdir}" "${work}/cmake/client_shared")
run_ok("C++ client, static" "${work}/cmake/client_static")
file(REMOVE_RECURSE "${PREFIX}")
