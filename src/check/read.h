// Checked reading of a certificate's files: a read that fails part-way
// throws ReadError naming the file, so that a failing disk never passes for
// a short file and a proof cut short is never judged.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "io/input.h"

namespace tarvind {

// Hands the file's bytes to `block` in blocks of at most a mebibyte until
// the end or until `block` returns false. False when the file cannot be
// opened or is a directory; anything else but a regular file, and a file
// that ends before its size, throw ReadError too.
bool read_blocks(const std::string& path, const std::function<bool(const char*, size_t)>& block);

// The whole file into `text`; false as read_blocks.
bool read_whole(const std::string& path, std::string& text);

}  // namespace tarvind
