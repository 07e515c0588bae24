/*
 * Builds a certificate in a hidden folder beside the target and swaps it in by renaming. open
 * comes first: it resolves the target, refuses one with foreign contents, and leaves two
 * descriptors, parent_fd for the renames and fresh_fd for creating files. write and create then
 * fill the fresh folder, and commit puts it in place. Until commit succeeds the destructor removes
 * the fresh folder, so an error return needs no cleanup by the caller. A Stream points back to its
 * folder for error texts and must not outlive it.
 */
#include "certify/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace tarvind {

namespace fs = std::filesystem;

namespace {

bool ends_with(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Files of the folder are created here and only here: never an existing
// one, never through a link.
int create_at(int dir_fd, const std::string& name) {
  // A name used twice in one run fails with EEXIST.
  return ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

}  // namespace

// open refuses to replace a folder holding any other name, so a new kind of certificate file must
// be added here too, or the next run cannot replace its own output.
bool certificate_file_name(const std::string& name) {
  return name == "answer" || name == "index.txt" || (name.rfind("witness_", 0) == 0 && ends_with(name, ".txt")) ||
         ends_with(name, ".cnf") || ends_with(name, ".drat");
}

CertificateFolder::~CertificateFolder() {
  if (fresh_fd >= 0) ::close(fresh_fd);
  // fresh is empty when this run made no folder, and then nothing is removed.
  if (!committed && !fresh.empty()) {
    std::error_code ec;
    fs::remove_all(fs::path(parent) / fresh, ec);
  }
  if (parent_fd >= 0) ::close(parent_fd);
}

std::optional<std::string> CertificateFolder::open(const std::string& dir) {
  shown = dir;
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  // A trailing slash leaves an empty last component: "a/out/" becomes "a/out", so that base below
  // gets a name.
  if (!ec && !p.has_filename()) p = p.parent_path();
  // Links on the way, DIR itself included, lead to the folder replaced.
  if (!ec) p = fs::weakly_canonical(p, ec);
  // The root is refused because no folder can be made beside it.
  if (ec || p.filename().empty() || p == p.root_path())
    return "certificate: " + dir + " cannot be the certificate's folder";
  parent = p.parent_path().string();
  base = p.filename().string();
  // The error is not looked at here; if the parent is still absent, the open below fails and
  // reports it.
  fs::create_directories(parent, ec);
  parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) return "certificate: could not open the folder " + parent + ": " + std::strerror(errno);

  struct stat st;
  if (::fstatat(parent_fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISDIR(st.st_mode)) return "certificate: " + dir + " exists and is not a folder";
    const int old_fd = ::openat(parent_fd, base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // On success the DIR owns old_fd and closedir closes it; only after a failure is it closed by
    // hand.
    DIR* old = old_fd < 0 ? nullptr : ::fdopendir(old_fd);
    if (!old) {
      if (old_fd >= 0) ::close(old_fd);
      return "certificate: could not read the folder " + dir + ": " + std::strerror(errno);
    }
    std::string foreign;
    while (const dirent* e = ::readdir(old)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat est;
      // A subfolder counts as foreign even when its name would fit, such as a folder called
      // "x.cnf".
      const bool folder = ::fstatat(::dirfd(old), e->d_name, &est, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(est.st_mode);
      if (folder || !certificate_file_name(name)) {
        foreign = name;
        break;
      }
    }
    ::closedir(old);
    if (!foreign.empty())
      return "certificate: " + dir + " holds " + foreign + ", which is no file of a certificate: not replaced";
  }

  remove_abandoned();
  // Only a taken name is worth another attempt: for DIR "out" and process 4711, ".out.new-4711-0",
  // then ".out.new-4711-1", up to 100.
  for (int attempt = 0;; ++attempt) {
    fresh = "." + base + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (::mkdirat(parent_fd, fresh.c_str(), 0777) == 0) break;
    const int error = errno;
    if (error != EEXIST || attempt == 100) {
      // Keeps the destructor from removing a folder of this name that this run did not make.
      fresh.clear();
      return "certificate: could not create a folder beside " + dir + ": " + std::strerror(error);
    }
  }
  fresh_fd = ::openat(parent_fd, fresh.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fresh_fd < 0) return "certificate: could not open the folder " + (fs::path(parent) / fresh).string();
  return std::nullopt;
}

// Fresh folders of runs that were killed before they finished: named
// ".DIR.new-PID-N" after a process that no longer runs.
void CertificateFolder::remove_abandoned() const {
  // closedir closes the descriptor it was given, and parent_fd is still needed for the renames.
  const int fd = ::dup(parent_fd);
  DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!d) {
    if (fd >= 0) ::close(fd);
    return;
  }
  const std::string prefix = "." + base + ".new-";
  // Names are gathered first and removed after the loop, so the listing does not change while it
  // is read.
  std::vector<std::string> abandoned;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    // strtol stops at the second dash: ".out.new-4711-0" gives 4711. Text that is no number gives
    // 0 and is passed over.
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    // Signal 0 delivers nothing and only tests for the process. EPERM means it runs under another
    // user, so only ESRCH marks a folder as abandoned.
    if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      abandoned.push_back(name);
  }
  ::closedir(d);
  std::error_code ec;
  for (const std::string& name : abandoned) fs::remove_all(fs::path(parent) / name, ec);
}

std::string CertificateFolder::cannot_write(const std::string& name, int error) const {
  return "certificate: could not write " + (fs::path(shown) / name).string() + ": " + std::strerror(error);
}

// On failure a partly written file may stay in the fresh folder; it goes with that folder when the
// destructor runs.
std::optional<std::string> CertificateFolder::write(const std::string& name, const std::string& text) {
  const int fd = create_at(fresh_fd, name);
  if (fd < 0) return cannot_write(name, errno);
  size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than asked: if 4 of 10 are taken, the next round starts at offset
    // 4 with 6 left.
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // Saved before close can change errno. A return of 0 sets no errno, so EIO stands in.
      const int error = put < 0 ? errno : EIO;
      ::close(fd);
      return cannot_write(name, error);
    }
    done += static_cast<size_t>(put);
  }
  // Some file systems report a failed write only on close.
  if (::close(fd) != 0) return cannot_write(name, errno);
  return std::nullopt;
}

// Called by stdio whenever the FILE's buffer is flushed, with the Stream as `self`.
ssize_t CertificateFolder::Stream::put(void* self, const char* data, size_t size) {
  Stream& s = *static_cast<Stream*>(self);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(s.fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // stdio may call again after a failure; the first error is the one close reports.
      if (s.error == 0) s.error = n < 0 ? errno : EIO;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  s.tail.append(data, size);
  // With "abcdefgh" kept and "ij" written, the tail becomes "cdefghij".
  if (s.tail.size() > 8) s.tail.erase(0, s.tail.size() - 8);
  return static_cast<ssize_t>(size);
}

// A failure is dropped here, so a caller that needs to know calls close itself; this second call
// then finds fd at -1 and does nothing.
CertificateFolder::Stream::~Stream() { (void)close(); }

const std::string& CertificateFolder::Stream::last_bytes() {
  // Bytes still in stdio's buffer have not reached put, and the tail would lag behind them.
  if (f) std::fflush(f);
  return tail;
}

std::optional<std::string> CertificateFolder::Stream::close() {
  if (fd < 0) return std::nullopt;
  // fclose must precede closing fd, as it flushes the remaining bytes through put, which writes to
  // fd.
  const bool bad = f && std::fclose(f) != 0;
  f = nullptr;
  if (::close(fd) != 0 && error == 0) error = errno;
  fd = -1;
  if (bad && error == 0) error = EIO;
  if (error != 0) return folder->cannot_write(name, error);
  return std::nullopt;
}

std::unique_ptr<CertificateFolder::Stream> CertificateFolder::create(const std::string& name, std::string& fault) {
  auto s = std::make_unique<Stream>();
  s->folder = this;
  s->name = name;
  s->fd = create_at(fresh_fd, name);
  if (s->fd < 0) {
    fault = cannot_write(name, errno);
    return nullptr;
  }
  // With no close function set, fclose leaves fd open, and Stream::close closes it.
  cookie_io_functions_t io{};
  io.write = &Stream::put;
  // The cookie is the Stream's heap address, which stays the same when the unique_ptr is moved to
  // the caller.
  s->f = ::fopencookie(s.get(), "w", io);
  if (!s->f) {
    fault = cannot_write(name, errno);
    // Destroying s closes its fd.
    return nullptr;
  }
  return s;
}

// Open streams are not looked at, so each must have been closed without error before this call.
std::optional<std::string> CertificateFolder::commit() {
  const auto failed = [&](int error) {
    return "certificate: could not put the new certificate in place of " + shown + ": " + std::strerror(error);
  };
  // Succeeds only when DIR does not exist yet.
  if (::renameat2(parent_fd, fresh.c_str(), parent_fd, base.c_str(), RENAME_NOREPLACE) == 0) {
    committed = true;
    return std::nullopt;
  }
  if (errno == EEXIST) {
    // The old folder takes the fresh one's name, and goes.
    if (::renameat2(parent_fd, fresh.c_str(), parent_fd, base.c_str(), RENAME_EXCHANGE) != 0) return failed(errno);
  } else if (errno == EINVAL || errno == ENOSYS) {
    // A file system without these flags: the old folder moves aside first.
    const std::string aside = fresh + ".old";
    // A plain rename cannot replace a folder that holds files. ENOENT means there was no old
    // folder, and none to remove afterwards.
    const bool moved = ::renameat(parent_fd, base.c_str(), parent_fd, aside.c_str()) == 0;
    if (!moved && errno != ENOENT) return failed(errno);
    if (::renameat(parent_fd, fresh.c_str(), parent_fd, base.c_str()) != 0) return failed(errno);
    committed = true;
    std::error_code ec;
    if (moved) fs::remove_all(fs::path(parent) / aside, ec);
    return std::nullopt;
  } else {
    return failed(errno);
  }
  // After the exchange `fresh` names the old folder. The new certificate is already in place, so
  // failing to remove the old one is not reported as an error.
  committed = true;
  std::error_code ec;
  fs::remove_all(fs::path(parent) / fresh, ec);
  return std::nullopt;
}

}  // namespace tarvind
