#include "check/read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tarvind {

namespace {

class Fd {
 public:
  explicit Fd(int descriptor) : fd(descriptor) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  const int fd;
};

[[noreturn]] void fail(const std::string& path) {
  throw ReadError("could not read " + path + ": " + std::strerror(errno));
}

}  // namespace

bool read_blocks(const std::string& path, const std::function<bool(const char*, size_t)>& block) {
  // Not blocking, so that a FIFO in the folder cannot stall the check.
  const Fd in(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.fd < 0) return false;
  struct stat st;
  if (fstat(in.fd, &st) != 0) fail(path);
  if (S_ISDIR(st.st_mode)) return false;
  // A device or a FIFO could feed the check without end.
  if (!S_ISREG(st.st_mode)) throw ReadError("could not read " + path + ": not a regular file");
  std::vector<char> buf(size_t{1} << 20);
  long long taken = 0;
  for (;;) {
    const ssize_t k = read(in.fd, buf.data(), buf.size());
    if (k < 0) {
      if (errno == EINTR) continue;
      fail(path);
    }
    if (k == 0) break;
    taken += k;
    if (!block(buf.data(), static_cast<size_t>(k))) return true;
  }
  // A file that ends before its size is cut, whatever read() said.
  if (taken < static_cast<long long>(st.st_size))
    throw ReadError("could not read " + path + ": it ended after " + std::to_string(taken) + " of " +
                    std::to_string(st.st_size) + " bytes");
  return true;
}

bool read_whole(const std::string& path, std::string& text) {
  text.clear();
  return read_blocks(path, [&text](const char* b, size_t n) {
    text.append(b, n);
    return true;
  });
}

}  // namespace tarvind
