// The certificate's folder, written whole or not at all: files go into a
// fresh folder beside DIR, created without following any link, and the
// finished folder takes DIR's place in one rename (exchanged with the old
// one, which is then removed). A run killed on the way leaves the old
// certificate or the new one, never a mixture, and no file of the old one
// stays beside the new answer. DIR itself may be a symbolic link: the
// folder it points to is the one replaced.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace tarvind {

class CertificateFolder {
 public:
  CertificateFolder() = default;
  CertificateFolder(const CertificateFolder&) = delete;
  CertificateFolder& operator=(const CertificateFolder&) = delete;
  ~CertificateFolder();  // an uncommitted folder is removed

  // Makes the fresh folder beside `dir`; the failure's text otherwise.
  // An existing `dir` is replaced only when it holds nothing but files a
  // certificate has, so that a folder of other files is never lost.
  std::optional<std::string> open(const std::string& dir);

  // A new file `name` of the folder, all of `text`.
  std::optional<std::string> write(const std::string& name, const std::string& text);

  // A new file `name` written through a FILE*, for writers that want one
  // (CaDiCaL's proof); keeps the first write error and the last bytes.
  class Stream {
   public:
    ~Stream();
    FILE* file() const { return f; }
    // The last bytes written, at most 8 (all of a shorter file).
    const std::string& last_bytes();
    // Flushes and closes; the failure's text, naming the file.
    std::optional<std::string> close();

   private:
    friend class CertificateFolder;
    static ssize_t put(void* self, const char* data, size_t size);
    const CertificateFolder* folder = nullptr;
    std::string name;
    FILE* f = nullptr;
    int fd = -1;
    int error = 0;
    std::string tail;  // the last bytes written, at most 8
  };

  // Null with `fault` set when it could not be created.
  std::unique_ptr<Stream> create(const std::string& name, std::string& fault);

  // The text of a failed write of `name`, naming it as the user knows it.
  std::string cannot_write(const std::string& name, int error) const;

  // Switches the folder into DIR's place.
  std::optional<std::string> commit();

 private:
  void remove_abandoned() const;

  std::string shown;   // DIR as given, for messages
  std::string parent;  // the folder holding DIR, links resolved
  std::string base;    // DIR's name in it
  std::string fresh;   // the new folder's name in it
  int parent_fd = -1, fresh_fd = -1;
  bool committed = false;
};

// Whether `name` is a file a certificate holds.
bool certificate_file_name(const std::string& name);

}  // namespace tarvind
