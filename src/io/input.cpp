// Read buffers over one descriptor: plain, or through zlib, liblzma or
// libbz2. Each fills a fixed block per underflow and keeps nothing else.
#include "io/input.h"

#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "io/quote.h"

namespace tarvind {

namespace {

constexpr size_t BLOCK = 1 << 16;

bool ends_with(const std::string& s, const char* tail) {
  const size_t k = std::strlen(tail);
  return s.size() > k && s.compare(s.size() - k, k, tail) == 0;
}

// Raw bytes of one descriptor; a failed read throws.
class Raw {
 public:
  Raw(int descriptor, std::string what) : fd(descriptor), name(std::move(what)) {}
  ~Raw() {
    if (fd > STDERR_FILENO) close(fd);
  }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  // Up to n bytes; 0 at the end.
  size_t read_some(char* to, size_t n) {
    for (;;) {
      const ssize_t k = ::read(fd, to, n);
      if (k >= 0) return static_cast<size_t>(k);
      if (errno != EINTR) fail(std::strerror(errno));
    }
  }
  [[noreturn]] void fail(const std::string& why) const {
    throw ReadError("Could not read " + name + ": " + why);
  }
  int descriptor() const { return fd; }

 private:
  int fd;
  std::string name;
};

// Uncompressed input; seekable when the descriptor is, so that a reader can
// size its arrays from what is left.
class PlainBuf : public std::streambuf {
 public:
  explicit PlainBuf(std::unique_ptr<Raw> source) : raw(std::move(source)), data(BLOCK) {
    setg(data.data(), data.data(), data.data());
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const size_t k = raw->read_some(data.data(), data.size());
    pos += static_cast<off_t>(k);
    setg(data.data(), data.data(), data.data() + k);
    return k == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const off_t here = pos - (egptr() - gptr());
    off_t target;
    if (dir == std::ios_base::cur) {
      target = here + off;
    } else if (dir == std::ios_base::end) {
      struct stat st;
      if (fstat(raw->descriptor(), &st) != 0 || !S_ISREG(st.st_mode)) return pos_type(off_type(-1));
      target = st.st_size + off;
    } else {
      target = off;
    }
    return seekpos(pos_type(target), std::ios_base::in);
  }

  pos_type seekpos(pos_type p, std::ios_base::openmode) override {
    const off_t here = pos - (egptr() - gptr());
    if (off_t(p) == here) return p;
    if (lseek(raw->descriptor(), off_t(p), SEEK_SET) < 0) return pos_type(off_type(-1));
    pos = off_t(p);
    setg(data.data(), data.data(), data.data());
    return p;
  }

 private:
  std::unique_ptr<Raw> raw;
  std::vector<char> data;
  off_t pos = 0;  // descriptor offset after the bytes in the buffer
};

// The decompressors below share the refill: `decode` fills `out` from the
// raw bytes and reports the end of the (last) stream.
class DecodedBuf : public std::streambuf {
 protected:
  explicit DecodedBuf(std::unique_ptr<Raw> source) : raw(std::move(source)), in(BLOCK), out(BLOCK) {
    setg(out.data(), out.data(), out.data());
  }
  // Bytes decoded into out, 0 at the end of the data.
  virtual size_t decode() = 0;

  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    size_t k = 0;
    while (k == 0 && !finished) k = decode();
    setg(out.data(), out.data(), out.data() + k);
    return k == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

  // Raw bytes at in[0 .. in_len) not yet handed to the decoder are kept by
  // each decoder itself; refill() reads the next block.
  size_t refill() { return raw->read_some(in.data(), in.size()); }

  std::unique_ptr<Raw> raw;
  std::vector<char> in, out;
  bool finished = false;
};

class GzipBuf : public DecodedBuf {
 public:
  explicit GzipBuf(std::unique_ptr<Raw> source) : DecodedBuf(std::move(source)) {
    z.zalloc = Z_NULL;
    z.zfree = Z_NULL;
    z.opaque = Z_NULL;
    z.next_in = Z_NULL;
    z.avail_in = 0;
    // 15 + 32: zlib or gzip header, detected.
    if (inflateInit2(&z, 15 + 32) != Z_OK) raw->fail("zlib could not start");
  }
  ~GzipBuf() override { inflateEnd(&z); }

 protected:
  size_t decode() override {
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    while (z.avail_out == out.size()) {
      if (z.avail_in == 0) {
        const size_t k = refill();
        if (k == 0) {
          if (in_stream || !any) raw->fail("the gzip data ends early");
          finished = true;
          break;
        }
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(k);
      }
      in_stream = any = true;
      const int r = inflate(&z, Z_NO_FLUSH);
      if (r == Z_STREAM_END) {
        // Concatenated members (gzip -c a b) go on from here.
        in_stream = false;
        if (inflateReset(&z) != Z_OK) raw->fail("zlib could not go on");
      } else if (r != Z_OK && r != Z_BUF_ERROR) {
        raw->fail(std::string("corrupt gzip data (") + (z.msg ? z.msg : "zlib error") + ")");
      }
    }
    return out.size() - z.avail_out;
  }

 private:
  z_stream z{};
  bool in_stream = false;  // inside a member whose end is still to come
  bool any = false;        // a member began: an empty file is no gzip data
};

class XzBuf : public DecodedBuf {
 public:
  explicit XzBuf(std::unique_ptr<Raw> source) : DecodedBuf(std::move(source)) {
    if (lzma_stream_decoder(&s, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
      raw->fail("liblzma could not start");
  }
  ~XzBuf() override { lzma_end(&s); }

 protected:
  size_t decode() override {
    s.next_out = reinterpret_cast<uint8_t*>(out.data());
    s.avail_out = out.size();
    while (s.avail_out == out.size()) {
      lzma_action action = LZMA_RUN;
      if (s.avail_in == 0 && !raw_done) {
        const size_t k = refill();
        s.next_in = reinterpret_cast<const uint8_t*>(in.data());
        s.avail_in = k;
        raw_done = k == 0;
      }
      if (raw_done) action = LZMA_FINISH;
      const lzma_ret r = lzma_code(&s, action);
      if (r == LZMA_STREAM_END) {
        finished = true;
        break;
      }
      if (r == LZMA_BUF_ERROR && raw_done) raw->fail("the xz data ends early");
      if (r != LZMA_OK) raw->fail("corrupt xz data (liblzma error " + std::to_string(r) + ")");
    }
    return out.size() - s.avail_out;
  }

 private:
  lzma_stream s = LZMA_STREAM_INIT;
  bool raw_done = false;
};

class Bzip2Buf : public DecodedBuf {
 public:
  explicit Bzip2Buf(std::unique_ptr<Raw> source) : DecodedBuf(std::move(source)) {
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) raw->fail("libbz2 could not start");
  }
  ~Bzip2Buf() override { BZ2_bzDecompressEnd(&s); }

 protected:
  size_t decode() override {
    s.next_out = out.data();
    s.avail_out = static_cast<unsigned>(out.size());
    while (s.avail_out == out.size()) {
      if (s.avail_in == 0) {
        const size_t k = refill();
        if (k == 0) {
          if (in_stream || !any) raw->fail("the bzip2 data ends early");
          finished = true;
          break;
        }
        s.next_in = in.data();
        s.avail_in = static_cast<unsigned>(k);
      }
      in_stream = any = true;
      const int r = BZ2_bzDecompress(&s);
      if (r == BZ_STREAM_END) {
        // Concatenated streams (pbzip2, cat a.bz2 b.bz2) go on from here.
        restart();
        in_stream = false;
      } else if (r != BZ_OK) {
        raw->fail("corrupt bzip2 data (libbz2 error " + std::to_string(r) + ")");
      }
    }
    return out.size() - s.avail_out;
  }

 private:
  void restart() {
    const bz_stream at = s;
    BZ2_bzDecompressEnd(&s);
    s = bz_stream{};
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) raw->fail("libbz2 could not go on");
    s.next_in = at.next_in;
    s.avail_in = at.avail_in;
    s.next_out = at.next_out;
    s.avail_out = at.avail_out;
  }

  bz_stream s{};
  bool in_stream = false, any = false;
};

}  // namespace

Compression compression_of_name(const std::string& path) {
  if (ends_with(path, ".gz")) return Compression::GZIP;
  if (ends_with(path, ".xz")) return Compression::XZ;
  if (ends_with(path, ".bz2")) return Compression::BZIP2;
  return Compression::NONE;
}

std::string without_compression(const std::string& path) {
  for (const char* tail : {".gz", ".xz", ".bz2"})
    if (ends_with(path, tail)) return path.substr(0, path.size() - std::strlen(tail));
  return path;
}

std::unique_ptr<std::streambuf> open_input(const std::string& path) {
  int fd = STDIN_FILENO;
  std::string name = "standard input";
  if (path != "-") {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    name = "file " + quoted_name(path);
  }
  auto raw = std::make_unique<Raw>(fd, name);
  switch (path == "-" ? Compression::NONE : compression_of_name(path)) {
    case Compression::GZIP: return std::make_unique<GzipBuf>(std::move(raw));
    case Compression::XZ: return std::make_unique<XzBuf>(std::move(raw));
    case Compression::BZIP2: return std::make_unique<Bzip2Buf>(std::move(raw));
    case Compression::NONE: break;
  }
  return std::make_unique<PlainBuf>(std::move(raw));
}

}  // namespace tarvind
