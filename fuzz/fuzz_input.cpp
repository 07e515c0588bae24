// The input layer's decompressors: the same bytes read from memory and from
// a file agree (the same text, or the same failure); text compressed here
// with gzip, xz or bzip2 reads back as itself; and the APX reader finds the
// same framework in the compressed and the plain reading.
// Input: one byte choosing how the rest is packed (as given, which may be
// damaged compressed data; plain; gzip; xz; bzip2), then the text.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "../tests/compress.h"
#include "fuzz_support.h"
#include "io/input.h"
#include "io/parser.h"

using namespace tarvind;

namespace {

struct Outcome {
  bool ok = false;
  std::string bytes;  // what was read, or the failure after its source's name
  bool operator==(const Outcome& o) const { return ok == o.ok && bytes == o.bytes; }
};

// Everything the buffer hands out, or why it failed; `name_prefix` is the
// source's part of a failure line.
Outcome read_all(std::unique_ptr<std::streambuf> buf, const std::string& name_prefix) {
  Outcome o;
  try {
    char block[4096];
    for (std::streamsize k; (k = buf->sgetn(block, sizeof block)) > 0;) o.bytes.append(block, k);
    o.ok = true;
  } catch (const ReadError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(what.rfind(name_prefix, 0) == 0);
    o.bytes = what.substr(name_prefix.size());
  }
  return o;
}

struct Read {
  std::vector<std::string> names;
  std::vector<std::pair<int, int>> atts;
  std::optional<std::string> bad;
  bool operator==(const Read& r) const { return names == r.names && atts == r.atts && bad == r.bad; }
};

Read apx_of(std::string_view bytes) {
  Read r;
  AAF aaf;
  const std::unique_ptr<std::streambuf> buf = open_bytes(bytes);
  std::istream in(buf.get());
  in.exceptions(std::ios::badbit);
  r.bad = parseAPX(aaf, in);
  for (int i = 0; i < aaf.arg_count(); ++i) r.names.emplace_back(aaf.name(i));
  for (const Attack& t : aaf.atts) r.atts.emplace_back(t.active, t.passive);
  return r;
}

const std::string& scratch() {
  static const std::string path = [] {
    std::atexit([] { std::remove(("/tmp/fuzz_input_" + std::to_string(getpid())).c_str()); });
    return "/tmp/fuzz_input_" + std::to_string(getpid());
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 5;
  const std::string text = fuzz::text_of(data + 1, size - 1);
  const std::string bytes = mode == 2   ? packed::gzip(text)
                            : mode == 3 ? packed::xz(text)
                            : mode == 4 ? packed::bzip2(text)
                                        : text;
  const Outcome memory = read_all(open_bytes(bytes), "Could not read the text: ");
  FILE* f = std::fopen(scratch().c_str(), "wb");
  FUZZ_CHECK(f);
  FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
  const Outcome file = read_all(open_input(scratch()), "Could not read file \"" + scratch() + "\": ");
  FUZZ_CHECK(memory == file);
  if (mode == 0) return 0;
  // Packed here: it reads back as the text, unless the text itself starts
  // like compressed data, when the plain reading decodes it too.
  const Outcome plain = read_all(open_bytes(text), "Could not read the text: ");
  if (compression_of_bytes(text.data(), text.size()) == Compression::NONE) {
    FUZZ_CHECK(plain.ok && plain.bytes == text);
    FUZZ_CHECK(memory.ok && memory.bytes == text);
  }
  if (mode >= 2 && memory.ok && plain.ok && memory.bytes == plain.bytes) FUZZ_CHECK(apx_of(bytes) == apx_of(text));
  return 0;
}
