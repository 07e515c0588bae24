// APX reader.
#include "io/parser.h"
#include "reader_target.h"

using namespace tarvind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::check_reader(data, size, parseAPX);
}
