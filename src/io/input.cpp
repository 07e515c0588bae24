// Read buffers over one source (a descriptor or bytes in memory): plain, or
// through zlib, liblzma or libbz2, chosen by the first bytes. Each fills a
// fixed block per underflow and keeps nothing else.
#include "io/input.h"

#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "io/quote.h"
#include "model/stop.h"

namespace tarvind {

namespace {

constexpr size_t BLOCK = 1 << 16;
// gzip's two bytes; xz's six; bzip2's "BZh", a block size digit and the
// magic of a first block or of the end of an empty stream.
constexpr size_t MAGIC_BYTES = 10;

bool ends_with(const std::string& s, const char* tail) {
  const size_t k = std::strlen(tail);
  return s.size() > k && s.compare(s.size() - k, k, tail) == 0;
}

// Raw bytes from where reading began; a failed read throws. The first bytes,
// looked at to tell the compression, are handed out again when the source
// cannot seek back to them.
class Raw {
 public:
  explicit Raw(std::string what) : name(std::move(what)) {}
  virtual ~Raw() = default;
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  // Up to n bytes; 0 at the end.
  size_t read_some(char* to, size_t n) {
    if (kept < peeked.size()) {
      const size_t k = std::min(n, peeked.size() - kept);
      std::memcpy(to, peeked.data() + kept, k);
      kept += k;
      return k;
    }
    return read_raw(to, n);
  }
  // The first bytes, at most n, without consuming them.
  std::string_view peek(size_t n) {
    std::string buf(n, '\0');
    size_t got = 0;
    while (got < n) {
      const size_t k = read_raw(&buf[got], n - got);
      if (k == 0) break;
      got += k;
    }
    buf.resize(got);
    if (rewind()) {
      peeked_view = buf;
      return peeked_view;
    }
    peeked = std::move(buf);
    return peeked;
  }
  // Bytes in all from where reading began; -1 when unknown.
  virtual long long size() const { return -1; }
  // To `at` bytes from where reading began; false when it cannot.
  virtual bool seek(long long) { return false; }

  [[noreturn]] void fail(const std::string& why) const {
    throw ReadError("Could not read " + name + ": " + why);
  }

  const std::string name;

 protected:
  virtual size_t read_raw(char* to, size_t n) = 0;
  // Back to where reading began, so the peeked bytes are read again.
  virtual bool rewind() { return false; }

 private:
  std::string peeked, peeked_view;
  size_t kept = 0;
};

class Descriptor : public Raw {
 public:
  Descriptor(int descriptor, std::string what, std::string file)
      : Raw(std::move(what)), fd(descriptor), path(std::move(file)) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      base = lseek(fd, 0, SEEK_CUR);
      if (base >= 0) length = st.st_size - base;
    }
  }
  ~Descriptor() override {
    if (fd > STDERR_FILENO) close(fd);
  }
  long long size() const override { return length; }
  bool seek(long long at) override { return length >= 0 && lseek(fd, base + at, SEEK_SET) >= 0; }

 protected:
  size_t read_raw(char* to, size_t n) override {
    for (;;) {
      const ssize_t k = ::read(fd, to, n);
      if (k >= 0) return static_cast<size_t>(k);
      if (errno != EINTR) {
        const int code = errno;
        throw FileSystemError("Could not read " + name + ": " + std::strerror(code), code, path, false);
      }
    }
  }
  bool rewind() override { return seek(0); }

 private:
  int fd;
  std::string path;
  off_t base = 0;
  long long length = -1;  // a regular file's bytes from base, else -1
};

class Memory : public Raw {
 public:
  explicit Memory(std::string_view bytes) : Raw("the text"), data(bytes) {}
  long long size() const override { return static_cast<long long>(data.size()); }
  bool seek(long long to) override {
    if (to < 0 || static_cast<size_t>(to) > data.size()) return false;
    at = static_cast<size_t>(to);
    return true;
  }

 protected:
  size_t read_raw(char* to, size_t n) override {
    const size_t k = std::min(n, data.size() - at);
    std::memcpy(to, data.data() + at, k);
    at += k;
    return k;
  }
  bool rewind() override { return seek(0); }

 private:
  std::string_view data;
  size_t at = 0;
};

// Line ends in p[0 .. n), sixteen bytes a step: each step subtracts the
// comparison's all-ones bytes from byte counters, which are summed before
// they could wrap.
long long line_ends(const char* p, size_t n) {
  typedef unsigned char Bytes __attribute__((vector_size(16)));
  const auto byte_sum = [](uint64_t x) {
    x = (x & 0x00ff00ff00ff00ffull) + ((x >> 8) & 0x00ff00ff00ff00ffull);
    return static_cast<long long>((x * 0x0001000100010001ull) >> 48);
  };
  const Bytes nl = {'\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n',
                    '\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n'};
  long long count = 0;
  size_t i = 0;
  while (i + 16 <= n) {
    Bytes counts = {};
    for (int steps = 0; steps < 255 && i + 16 <= n; ++steps, i += 16) {
      Bytes w;
      std::memcpy(&w, p + i, 16);
      counts -= reinterpret_cast<Bytes>(w == nl);
    }
    uint64_t half[2];
    std::memcpy(half, &counts, 16);
    count += byte_sum(half[0]) + byte_sum(half[1]);
  }
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}

// What every buffer does with the bytes it hands out: counts the lines, so
// that a line beyond MAX_LINE_BYTES ends the read by its number, and gives a
// stop request its chance once a block.
class GuardedBuf : public std::streambuf {
 protected:
  void handed(const Raw& raw, const char* p, size_t k) {
    stop_point();
    if (k == 0) return;
    const void* last = memrchr(p, '\n', k);
    if (!last) {
      run += k;
      if (run > MAX_LINE_BYTES)
        raw.fail("line " + std::to_string(lines + 1) + " is longer than " +
                 std::to_string(MAX_LINE_BYTES >> 20) + " MB");
      return;
    }
    const char* nl = static_cast<const char*>(last);
    if (run + static_cast<size_t>(nl - p) > MAX_LINE_BYTES) {
      const char* first = static_cast<const char*>(std::memchr(p, '\n', k));
      if (run + static_cast<size_t>(first - p) > MAX_LINE_BYTES)
        raw.fail("line " + std::to_string(lines + 1) + " is longer than " +
                 std::to_string(MAX_LINE_BYTES >> 20) + " MB");
    }
    lines += line_ends(p, static_cast<size_t>(nl + 1 - p));
    run = static_cast<size_t>(p + k - nl - 1);
  }

 private:
  long long lines = 0;  // line ends handed out
  size_t run = 0;       // bytes handed out since the last line end
};

// Uncompressed input; seekable when the source is, so that a reader can
// size its arrays from what is left.
class PlainBuf : public GuardedBuf {
 public:
  explicit PlainBuf(std::unique_ptr<Raw> source) : raw(std::move(source)), data(BLOCK) {
    setg(data.data(), data.data(), data.data());
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const size_t k = raw->read_some(data.data(), data.size());
    pos += static_cast<long long>(k);
    setg(data.data(), data.data(), data.data() + k);
    handed(*raw, data.data(), k);
    return k == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

  // A read of a block or more goes from the source straight into the
  // caller's memory (the readers ask for whole blocks): the bytes are not
  // copied twice.
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    std::streamsize done = std::min<std::streamsize>(n, egptr() - gptr());
    if (done > 0) {
      std::memcpy(s, gptr(), static_cast<size_t>(done));
      gbump(static_cast<int>(done));
    }
    while (n - done >= static_cast<std::streamsize>(data.size())) {
      const size_t k = raw->read_some(s + done, static_cast<size_t>(n - done));
      if (k == 0) return done;
      pos += static_cast<long long>(k);
      handed(*raw, s + done, k);
      done += static_cast<std::streamsize>(k);
    }
    return done < n ? done + std::streambuf::xsgetn(s + done, n - done) : done;
  }

  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const long long here = pos - (egptr() - gptr());
    long long target;
    if (dir == std::ios_base::cur) {
      target = here + off;
    } else if (dir == std::ios_base::end) {
      if (raw->size() < 0) return pos_type(off_type(-1));
      target = raw->size() + off;
    } else {
      target = off;
    }
    return seekpos(pos_type(target), std::ios_base::in);
  }

  pos_type seekpos(pos_type p, std::ios_base::openmode) override {
    const long long here = pos - (egptr() - gptr());
    if (static_cast<long long>(p) == here) return p;
    if (!raw->seek(static_cast<long long>(p))) return pos_type(off_type(-1));
    pos = static_cast<long long>(p);
    setg(data.data(), data.data(), data.data());
    return p;
  }

 private:
  std::unique_ptr<Raw> raw;
  std::vector<char> data;
  long long pos = 0;  // source offset after the bytes in the buffer
};

// The decompressors below share the refill: `decode` fills `out` from the
// raw bytes and reports the end of the (last) stream.
class DecodedBuf : public GuardedBuf {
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
    handed(*raw, out.data(), k);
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

std::unique_ptr<std::streambuf> buffer_for(std::unique_ptr<Raw> raw) {
  const std::string_view magic = raw->peek(MAGIC_BYTES);
  switch (compression_of_bytes(magic.data(), magic.size())) {
    case Compression::GZIP: return std::make_unique<GzipBuf>(std::move(raw));
    case Compression::XZ: return std::make_unique<XzBuf>(std::move(raw));
    case Compression::BZIP2: return std::make_unique<Bzip2Buf>(std::move(raw));
    case Compression::NONE: break;
  }
  return std::make_unique<PlainBuf>(std::move(raw));
}

}  // namespace

Compression compression_of_bytes(const char* data, size_t size) {
  const auto starts = [&](const char* magic, size_t k) { return size >= k && std::memcmp(data, magic, k) == 0; };
  if (starts("\x1f\x8b", 2)) return Compression::GZIP;
  if (starts("\xfd" "7zXZ\0", 6)) return Compression::XZ;
  if (starts("BZh", 3) && size >= 10 && data[3] >= '1' && data[3] <= '9' &&
      (std::memcmp(data + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
       std::memcmp(data + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0))
    return Compression::BZIP2;
  return Compression::NONE;
}

std::string without_compression(const std::string& path) {
  for (const char* tail : {".gz", ".xz", ".bz2"})
    if (ends_with(path, tail)) return path.substr(0, path.size() - std::strlen(tail));
  return path;
}

std::unique_ptr<std::streambuf> open_input(const std::string& path) {
  if (path == "-") return buffer_for(std::make_unique<Descriptor>(STDIN_FILENO, "standard input", path));
  const std::string name = "file " + quoted_name(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    throw FileSystemError("Could not open " + name + ": " + std::strerror(code), code, path, true);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    throw FileSystemError("Could not open " + name + ": " + std::strerror(code), code, path, true);
  }
  return buffer_for(std::make_unique<Descriptor>(fd, name, path));
}

std::unique_ptr<std::streambuf> open_bytes(std::string_view bytes) {
  return buffer_for(std::make_unique<Memory>(bytes));
}

}  // namespace tarvind
