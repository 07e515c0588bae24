// Preloaded into tarvind by the tests: once TARVIND_FAULT_AFTER bytes have
// been read from descriptors above 2, every further read fails with EIO, as
// a failing disk would; with TARVIND_FAULT_EOF set it returns 0 instead, a
// read that ends early without saying so.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);

long long budget() {
  static const long long after = [] {
    const char* v = std::getenv("TARVIND_FAULT_AFTER");
    return v ? std::atoll(v) : -1;
  }();
  return after;
}

long long taken = 0;

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t n) {
  static const ReadFn real = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  if (fd <= 2 || budget() < 0) return real(fd, buf, n);
  if (taken >= budget()) {
    static const bool eof = std::getenv("TARVIND_FAULT_EOF") != nullptr;
    if (eof) return 0;
    errno = EIO;
    return -1;
  }
  const size_t room = static_cast<size_t>(budget() - taken);
  const ssize_t k = real(fd, buf, n < room ? n : room);
  if (k > 0) taken += k;
  return k;
}
