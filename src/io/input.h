// Where a framework or prediction file is read from: a file, standard input
// ("-"), or a file compressed with gzip, xz or bzip2 (by its ending). The
// buffers throw ReadError on an I/O error or on corrupt or truncated
// compressed data, so that a failed read never passes for the end of the
// input; streams reading from them should set exceptions(badbit), so that
// an allocation failure in a reader ends the read too.
#pragma once

#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace tarvind {

struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Compression { NONE, GZIP, XZ, BZIP2 };

// By the exact ending: ".gz", ".xz", ".bz2".
Compression compression_of_name(const std::string& path);
// The name without that ending, so that the format shows through.
std::string without_compression(const std::string& path);

// A read buffer for `path` ("-" is standard input); nullptr when it cannot
// be opened (a directory cannot either).
std::unique_ptr<std::streambuf> open_input(const std::string& path);

}  // namespace tarvind
