// The shared library's own unit: everything else comes whole from the
// archives of src/api/ and below (see CMakeLists.txt). Its one job is the
// version, for tools that read it from the library.
#include "tarvind/tarvind.hpp"
#include "tarvind/version.h"

extern "C" TARVIND_API const char* tarvind_version(void) {
  return TARVIND_VERSION;
}
