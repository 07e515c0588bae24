/*
 * Routes text to the two output streams and, while an AnswerChannel lives, puts std::cout on a
 * buffer over a private duplicate of standard output. Text collects there until the buffer fills
 * or is flushed; then drain writes it out, and a failed write is remembered and makes the flush
 * fail.
 */
#include "app/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <vector>

#include "app/cli.h"

namespace tarvind {

void fail(const std::string& msg) { std::cerr << "Fail: " << printable(msg) << '\n'; }

void print_messages(Messages& messages, bool quiet_out, bool debug) {
  for (const Message& m : messages.list) {
    if (m.to_err || (quiet_out && debug))
      std::cerr << m.text;
    else if (!quiet_out)
      std::cout << m.text;
  }
  messages.clear();
}

// Buffered writes to one descriptor; a failed write sticks, so that the
// stream reports it when flushed.
class AnswerChannel::Buffer : public std::streambuf {
 public:
  explicit Buffer(int descriptor) : fd(descriptor), data(1 << 16) {
    setp(data.data(), data.data() + data.size());
  }
  ~Buffer() override {
    drain();
    if (fd >= 0) close(fd);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* p = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    while (left > 0 && !failed) {
      const ssize_t k = fd < 0 ? -1 : write(fd, p, left);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        failed = true;
        break;
      }
      // A write may take only part: if 60 of 100 bytes go out, the loop goes on with the last 40.
      p += k;
      left -= static_cast<size_t>(k);
    }
    // Resets the buffer after a failure too, dropping the unwritten bytes.
    setp(data.data(), data.data() + data.size());
    return !failed;
  }

  int fd;
  std::vector<char> data;
  bool failed = false;
};

AnswerChannel::AnswerChannel() {
  // The minimum of 3 keeps the duplicate off descriptors 0 to 2, even when one of them is closed.
  const int answer_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
      dup2(null_fd, STDOUT_FILENO);
      close(null_fd);
    }
  }
  buffer = std::make_unique<Buffer>(answer_fd);
  previous = std::cout.rdbuf(buffer.get());
}

AnswerChannel::~AnswerChannel() {
  std::cout.flush();
  // Must precede the release of the buffer, which std::cout would otherwise still point to. rdbuf
  // also clears the stream's error state, so a lost write has to be checked before this, as
  // finish_output does.
  std::cout.rdbuf(previous);
}

}  // namespace tarvind
