#pragma once

#include <sys/types.h>

#include <boost/beast/core/tcp_stream.hpp>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// One answer of the phonebook folder: the status line and headers (ending in
// the blank line), then, for a GET of a file, `bodyBytes` bytes read from
// `fd`, which the answer owns; else `body` (a short text).
struct PhonebookAnswer {
  PhonebookAnswer() = default;
  PhonebookAnswer(PhonebookAnswer&& other) noexcept;
  PhonebookAnswer& operator=(PhonebookAnswer&& other) noexcept;
  ~PhonebookAnswer();

  int status = 404;
  std::string head;
  std::string body;
  int fd = -1;
  std::uint64_t bodyBytes = 0;
};

// A provider's published phonebook folder, served to the dialers as
// GET and HEAD of "/phonebook/NAME" (a query is ignored).
//
// NAME, once its %XX escapes are decoded, must be a plain file name: no "/",
// no NUL, not empty, not starting with "." (so no "..", and no dot-file such as
// the temporary file of a writer that renames its result into place). It must
// name a regular file in the folder; a symbolic link is followed only while
// every name it leads through is plain in the same way (so it never leaves
// the folder and never reaches a dot-file). Anything else, the folder's own
// address ("/phonebook/") included, is 404.
//
// The folder and the file are opened afresh for each request, so a folder
// republished (its files renamed into place, or the folder itself replaced)
// is served at once; a request is answered wholly from the file it opened,
// whatever is renamed over it meanwhile. Files written into the folder by
// the collector itself are served like any other.
//
// A file's answer carries a strong ETag (its SHA-256, kept while its inode,
// size and times stay the same, so a large file is not hashed on every
// request), Last-Modified, Content-Length and Content-Type. If-None-Match
// (when present, alone) or else If-Modified-Since answer 304 with no body.
// Safe to call from several threads at once.
class PhonebookFolder {
 public:
  explicit PhonebookFolder(std::filesystem::path dir);

  // Whether a request's target (a path or an absolute URI, with or without
  // a query) is the folder's business: "/phonebook" and what is under it.
  static bool Serves(std::string_view target);

  // The answer to `method` ("GET" or "HEAD") of `target` (a path, or an
  // absolute URI, with or without a query). `ifNoneMatch` and
  // `ifModifiedSince` are the request's header values, empty when absent.
  PhonebookAnswer Answer(std::string_view method, std::string_view target, std::string_view ifNoneMatch,
                         std::string_view ifModifiedSince);

  const std::filesystem::path& Dir() const { return dir_; }

 private:
  struct Version {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified, changed;
  };
  struct Hashed {
    Version version;
    std::string etag;
  };
  std::optional<std::string> EtagOf(int fd, const Version& version, const std::string& name);

  std::filesystem::path dir_;
  std::mutex mutex_;
  std::map<std::string, Hashed> hashes_;  // by file name
};

// The date in the form HTTP sends it (IMF-fixdate): "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDate(std::time_t time);
// An HTTP date in any of the three forms a recipient must take (IMF-fixdate,
// RFC 850's, asctime's); nullopt when it is none of them.
std::optional<std::time_t> ParseHttpDate(std::string_view text);

// Writes `answer` to `stream`: the head, then its body (from the file, a
// piece at a time, each piece within `pieceMs` and a further second for each
// `slowLinkBytesPerSecond` bytes of it, so a dial-up client gets a large
// file), then calls `done` with the outcome. A file that ends before its
// announced length ends the answer short (the client sees it incomplete).
void WritePhonebookAnswer(boost::beast::tcp_stream& stream, std::shared_ptr<PhonebookAnswer> answer, int pieceMs,
                          int slowLinkBytesPerSecond, std::function<void(boost::system::error_code)> done);

}  // namespace corvane
