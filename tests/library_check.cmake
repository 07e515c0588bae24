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
set(ENV{PKG_CONFIG_PATH} "${pcdir}")
execute_process(COMMAND pkg-config --cflags --libs tarvind OUTPUT_VARIABLE flags
  RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config --cflags --libs tarvind: ${rc}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
set(work "${PREFIX}/work")
file(MAKE_DIRECTORY "${work}")

function(run_ok what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^ok")
    message(FATAL_ERROR "${what}: ${rc}\n${out}\n${err}")
  endif()
endfunction()

execute_process(COMMAND "${CC}" -std=c99 -Wall -Werror "${SOURCE}/tests/library/client.c" ${flags}
  -o "${work}/client_c" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "compiling the C client with pkg-config's flags: ${err}")
endif()
run_ok("C client, shared" env "LD_LIBRARY_PATH=${libdir}" "${work}/client_c")

execute_process(COMMAND pkg-config --cflags tarvind OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
execute_process(COMMAND "${CC}" -std=c99 ${cflags} "${SOURCE}/tests/library/client.c"
  "${libdir}/libtarvind.a" -lz -llzma -lbz2 -lstdc++ -lm -o "${work}/client_c_static" RESULT_VARIABLE rc ERROR_VARIABLE err)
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
