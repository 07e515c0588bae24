// Compressors for tests of the input layer: the bytes gzip, xz and bzip2
// write for a text.
#pragma once

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <string>

namespace packed {

inline std::string gzip(const std::string& text) {
  z_stream z{};
  // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // Sized for the worst case, so that a single Z_FINISH call can write the whole stream.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::string xz(const std::string& text) {
  std::string out(lzma_stream_buffer_bound(text.size()), '\0');
  size_t pos = 0;
  // pos goes in as the write offset, 0, and comes back as the end of the output.
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(text.data()),
                          text.size(), reinterpret_cast<uint8_t*>(&out[0]), &pos, out.size());
  out.resize(pos);
  return out;
}

inline std::string bzip2(const std::string& text) {
  // Room for input that does not shrink: 1000 bytes get a buffer of 1620.
  unsigned len = static_cast<unsigned>(text.size() * 1.02 + 600);
  std::string out(len, '\0');
  // len goes in as the capacity and comes back as the compressed size.
  BZ2_bzBuffToBuffCompress(&out[0], &len, const_cast<char*>(text.data()),
                           static_cast<unsigned>(text.size()), 9, 0, 0);
  out.resize(len);
  return out;
}

}  // namespace packed
