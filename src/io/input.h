// Where a framework or prediction file is read from: a file, standard input
// ("-") or bytes in memory, plain or compressed with gzip, xz or bzip2 (told
// by the data's first bytes, never by a name). Every face reads through
// here, so all of them take the same inputs and fail the same way.
//
// The buffers throw ReadError on an I/O error, on corrupt or truncated
// compressed data and on a line longer than MAX_LINE_BYTES, so that a failed
// read never passes for the end of the input and no line costs more memory
// than that; streams reading from them should set exceptions(badbit), so
// that an allocation failure in a reader ends the read too. Every block they
// hand out passes stop_point(), so a deadline or Ctrl-C ends a long read.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

namespace tarvind {

struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file system refused: the file could not be opened (`opening`; a
// directory included) or its descriptor could not be read. `code` is errno.
struct FileSystemError : ReadError {
  FileSystemError(const std::string& message, int errno_code, std::string file, bool at_open)
      : ReadError(message), code(errno_code), path(std::move(file)), opening(at_open) {}
  int code;
  std::string path;
  bool opening;
};

// No real framework has a line this long; a longer one (a comment line too)
// ends the read, naming the line.
inline constexpr size_t MAX_LINE_BYTES = size_t{64} << 20;

enum class Compression { NONE, GZIP, XZ, BZIP2 };

// By the data's first bytes (at most 10 are looked at).
Compression compression_of_bytes(const char* data, size_t size);
// The name without a ".gz", ".xz" or ".bz2" ending, so that the format
// shows through the compression.
std::string without_compression(const std::string& path);

// A read buffer for `path` ("-" is standard input); throws FileSystemError
// when the file cannot be opened or is a directory.
std::unique_ptr<std::streambuf> open_input(const std::string& path);
// The same over bytes in memory, which must outlive the buffer.
std::unique_ptr<std::streambuf> open_bytes(std::string_view bytes);

}  // namespace tarvind
