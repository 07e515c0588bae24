# The files that cannot include the generated version.h carry the version of
# CMakeLists.txt: CITATION.cff by a line of its own, pyproject.toml not at
# all (the build backend supplies it), the backend by reading CMakeLists.txt.
foreach(v VERSION SOURCE PYTHON)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "version_check.cmake needs -D${v}=")
  endif()
endforeach()

file(STRINGS "${SOURCE}/CITATION.cff" cff REGEX "^version:")
if(NOT cff STREQUAL "version: \"${VERSION}\"")
  message(FATAL_ERROR "CITATION.cff has '${cff}', CMakeLists.txt ${VERSION}")
endif()

file(STRINGS "${SOURCE}/pyproject.toml" static REGEX "^version *=")
if(static)
  message(FATAL_ERROR "pyproject.toml writes a version of its own: ${static}")
endif()
file(STRINGS "${SOURCE}/pyproject.toml" dynamic REGEX "^dynamic *=.*\"version\"")
if(NOT dynamic)
  message(FATAL_ERROR "pyproject.toml does not leave the version to the backend")
endif()

execute_process(COMMAND "${PYTHON}" -B -c "import tarvind_build; print(tarvind_build.VERSION)"
  WORKING_DIRECTORY "${SOURCE}/python" RESULT_VARIABLE rc OUTPUT_VARIABLE backend
  ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR NOT backend STREQUAL VERSION)
  message(FATAL_ERROR "python/tarvind_build.py: '${backend}' (${rc} ${err}), CMakeLists.txt ${VERSION}")
endif()
