# Installs the build into a scratch prefix and checks the layout: tarvind in
# bin/ with tarvind-check, the lab (launcher and package) in share/tarvind/
# with a README that names only what is there, and bin/tarvind-race racing
# from the install.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(lab "${PREFIX}/share/tarvind")
foreach(f bin/tarvind bin/tarvind-check share/tarvind/race share/tarvind/README.md share/tarvind/racelab/__init__.py
    share/tarvind/racelab/cli.py share/tarvind/racelab/report.py)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(NOT IS_SYMLINK "${PREFIX}/bin/tarvind-race")
  message(FATAL_ERROR "bin/tarvind-race is no link")
endif()

# Every script the installed README names is installed beside it.
file(READ "${lab}/README.md" readme)
string(REGEX MATCHALL "`[A-Za-z0-9_./-]+\\.(py|sh)`" named "${readme}")
if(NOT named)
  message(FATAL_ERROR "the installed README names no file")
endif()
foreach(n ${named})
  string(REGEX REPLACE "^`(.*)`$" "\\1" n "${n}")
  if(NOT EXISTS "${lab}/${n}")
    message(FATAL_ERROR "the installed README names ${n}, which is not installed")
  endif()
endforeach()

# The Python package (when built) where python/install_dir.py says, and
# importable from there.
if(PYTHON)
  execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/../python/install_dir.py" "${PREFIX}"
    OUTPUT_VARIABLE pydir OUTPUT_STRIP_TRAILING_WHITESPACE)
  foreach(f __init__.py py.typed _tarvind.pyi)
    if(NOT EXISTS "${pydir}/tarvind/${f}")
      message(FATAL_ERROR "the Python package has no ${pydir}/tarvind/${f}")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PYTHONPATH=${pydir}" "${PYTHON}" -c
      "import tarvind; print(tarvind.__file__, tarvind.Framework([(1, 2)]).extensions('GR'))"
    WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^${pydir}/tarvind/__init__.py \\[{1}\\]")
    message(FATAL_ERROR "the installed Python package: ${rc} ${out} ${err}")
  endif()
endif()

execute_process(COMMAND "${PREFIX}/bin/tarvind-race" --help RESULT_VARIABLE rc OUTPUT_VARIABLE help)
if(NOT rc EQUAL 0 OR NOT help MATCHES "--sshlogin")
  message(FATAL_ERROR "bin/tarvind-race --help: ${rc}")
endif()
execute_process(COMMAND "${PREFIX}/bin/tarvind" --formats RESULT_VARIABLE rc OUTPUT_VARIABLE formats)
if(NOT rc EQUAL 0 OR NOT formats MATCHES "apx")
  message(FATAL_ERROR "installed tarvind --formats: ${rc} ${formats}")
endif()

# A race from the install, in a folder of its own: the installed tarvind by
# default, race-out in the current folder, the report and meta.json there.
set(work "${PREFIX}/work")
file(MAKE_DIRECTORY "${work}")
execute_process(COMMAND "${PREFIX}/bin/tarvind-race" --quiet --timeout 30
    --instances "${CMAKE_CURRENT_LIST_DIR}/../bench/tests/fixtures/cycle3.apx" --tasks SE-GR,DC-CO
  WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "bin/tarvind-race from the install: ${rc} ${err}")
endif()
foreach(f runs.csv report.html meta.json)
  if(NOT EXISTS "${work}/race-out/${f}")
    message(FATAL_ERROR "bin/tarvind-race wrote no race-out/${f}")
  endif()
endforeach()
file(READ "${work}/race-out/meta.json" meta)
string(FIND "${meta}" "\"tarvind\": \"${PREFIX}/bin/tarvind\"" at)
if(at LESS 0)
  message(FATAL_ERROR "bin/tarvind-race did not run the installed tarvind: ${meta}")
endif()
file(GLOB cached RELATIVE "${lab}" "${lab}/racelab/*")
foreach(c ${cached})
  if(NOT c MATCHES "\\.py$" AND NOT c MATCHES "__pycache__$")
    message(FATAL_ERROR "unexpected installed file ${c}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
