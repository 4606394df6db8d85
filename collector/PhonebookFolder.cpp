/*
 * Answers HTTP requests for files of one folder and writes the answers to a stream.
 * PhonebookFolder::Answer reduces the target to a decoded plain name, opens it with OpenBeneath,
 * obtains its tag from EtagOf, and then chooses between 304 and 200 from the request's validators.
 * The open descriptor passes from the local Descriptor into the PhonebookAnswer, and AnswerWriter
 * later reads the body from it, so what was examined and what is sent are the same file. Requests
 * share only the map of kept hashes, which the mutex guards.
 */
#include "collector/PhonebookFolder.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>  // before Asio, whose coroutine header needs std::exchange

#include <algorithm>
#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace corvane {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

constexpr std::string_view kPrefix = "/phonebook";
constexpr std::size_t kPiece = 64 * 1024;

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The path of a target: an absolute URI loses its scheme and host, any
// target its query.
std::string_view PathOf(std::string_view target) {
  target = target.substr(0, target.find('?'));
  for (std::string_view scheme : {"http://", "https://"}) {
    if (StartsWithNoCase(target, scheme)) {
      std::size_t slash = target.find('/', scheme.size());
      return slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
  }
  return target;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` with its %XX escapes decoded; nullopt for a malformed escape.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the "%". For "%2" at the end, i + 2 equals the size and the
    // escape is malformed; for "%62" it is one less and both digits exist.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%62" gives 6 * 16 + 2 = 98, the letter "b". Decoding happens once: "%2562" becomes "%62"
    // and stays so, because the decoded character is not looked at again.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Applies to decoded names, so a slash written as "%2f" is found here too. A NUL has to be refused
// because the name goes on to openat as a C string, which would end at it and open a different
// name.
bool PlainFileName(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Owns one descriptor and closes it on every way out of a function. Copying is deleted, since two
// owners would close the same number twice; release() gives the descriptor up without closing it.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The link `at` (an O_PATH descriptor of it) reads as; nullopt when it cannot
// be read.
std::optional<std::string> LinkTarget(int at) {
  std::string target(256, '\0');
  for (;;) {
    // The empty path makes readlinkat read the link that `at` itself refers to, so the link read
    // is the very one that was examined, even if its name has been replaced since.
    const ssize_t n = readlinkat(at, "", target.data(), target.size());
    if (n < 0) return std::nullopt;
    // readlinkat cuts a long target without saying so, so a completely filled buffer may hold only
    // part of it. Only a shorter result is accepted; otherwise the buffer doubles from 256 up to
    // 4096, and a target filling that is refused.
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    if (target.size() >= 4096) return std::nullopt;
    target.resize(target.size() * 2);
  }
}

// `name` in the folder `dir`, for reading. Every name on the way, those that
// symbolic links lead through included, must be plain (PlainFileName): so no
// "..", no absolute link and no dot-file, and the walk never leaves the
// folder. Each step is opened without following a link, so a name replaced
// by a link meanwhile is refused rather than followed. O_NONBLOCK: a FIFO
// planted in the folder must not hold the thread. -1 when refused.
int OpenBeneath(int dir, const std::string& name) {
  constexpr int kMaxLinks = 40;
  std::vector<std::string> rest{name};  // the names still to walk, last first
  // A duplicate, because the walk closes and replaces `at` as it descends while `dir` stays the
  // caller's.
  Descriptor at(fcntl(dir, F_DUPFD_CLOEXEC, 0));
  int links = 0;
  while (at.get() >= 0 && !rest.empty()) {
    const std::string step = std::move(rest.back());
    rest.pop_back();
    // Names taken from links pass through here as well. A target "sub/" splits into "sub" and an
    // empty name, so it is refused after the step into "sub".
    if (!PlainFileName(step)) return -1;
    Descriptor node(openat(at.get(), step.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    // With O_PATH and O_NOFOLLOW the node is the link itself rather than its target, so this fstat
    // can tell that it is a link.
    if (node.get() < 0 || fstat(node.get(), &st) != 0) return -1;
    if (S_ISLNK(st.st_mode)) {
      auto target = LinkTarget(node.get());
      // The count runs over the whole walk, so a link naming itself ends at its 41st reading
      // instead of looping forever.
      if (!target || target->empty() || target->front() == '/' || ++links > kMaxLinks) return -1;
      // Its names go first, from the folder holding the link.
      std::vector<std::string> names;
      for (std::size_t from = 0;;) {
        const std::size_t slash = target->find('/', from);
        names.push_back(target->substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
      }
      // Appended in reverse because names are taken from the back: for "a/b" the vector ends in
      // "b", "a", and "a" comes next. `at` does not move, as a relative link starts from the
      // folder that holds it.
      rest.insert(rest.end(), names.rbegin(), names.rend());
    } else if (rest.empty()) {
      // The last name may be of any kind but a link; the caller has to check that a regular file
      // was opened.
      return openat(at.get(), step.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    } else if (S_ISDIR(st.st_mode)) {
      // openat runs before Reset closes the old descriptor, so the old folder is still open when
      // it is needed. If openat fails, `at` becomes -1 and the loop ends in a refusal.
      at.Reset(openat(at.get(), step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    } else {
      return -1;
    }
  }
  return -1;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The opaque tags of an If-None-Match value ("*" stays "*"); weak tags
// count as their strong selves, as a GET's comparison wants.
bool TagListMatches(std::string_view list, const std::string& etag) {
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == ',')) ++i;
    if (i >= list.size()) break;
    if (list[i] == '*') return true;
    if (list.substr(i, 2) == "W/") i += 2;
    // A malformed list counts as no match, which costs the client a full answer but never a wrong
    // 304.
    if (i >= list.size() || list[i] != '"') return false;
    const std::size_t close = list.find('"', i + 1);
    if (close == std::string_view::npos) return false;
    // The quotes are compared too, since EtagOf stores them as part of the tag. Taking a tag from
    // quote to quote also keeps a comma inside it from splitting it.
    if (list.substr(i, close + 1 - i) == etag) return true;
    i = close + 1;
  }
  return false;
}

std::string ContentType(const std::string& name) {
  // The size test comes first so that the subtraction cannot wrap below zero for a short name. The
  // ending is matched in any case, so "A.TXT" is text.
  const bool text = name.size() > 4 && StartsWithNoCase(std::string_view(name).substr(name.size() - 4), ".txt");
  return text ? "text/plain" : "application/octet-stream";
}

// Content-Length announces the text's size even for HEAD, where the body itself is left empty.
PhonebookAnswer Short(int status, const char* reason, std::string_view method, const std::string& text) {
  PhonebookAnswer answer;
  answer.status = status;
  answer.head = "HTTP/1.0 " + std::to_string(status) + " " + reason +
                "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
                "\r\nConnection: close\r\n\r\n";
  if (method != "HEAD") answer.body = text;
  return answer;
}

PhonebookAnswer NotFound(std::string_view method) { return Short(404, "Not Found", method, "no such file\n"); }

// Writes the answer's head, then its file a piece at a time.
class AnswerWriter : public std::enable_shared_from_this<AnswerWriter> {
 public:
  // Each pending write holds a shared_ptr to this object, which keeps the writer and its answer
  // alive until the last handler has run. The stream is held by reference only, so the caller must
  // keep it alive until `done` is called.
  AnswerWriter(beast::tcp_stream& stream, std::shared_ptr<PhonebookAnswer> answer, int pieceMs, int rate,
               std::function<void(boost::system::error_code)> done)
      : stream_(stream), answer_(std::move(answer)), pieceMs_(pieceMs), rate_(rate), done_(std::move(done)) {}

  void Start() {
    // One write sends both parts. For a file `body` is empty and the content follows through
    // Next().
    std::array<asio::const_buffer, 2> head{asio::buffer(answer_->head), asio::buffer(answer_->body)};
    Expire(answer_->head.size() + answer_->body.size());
    asio::async_write(stream_, head, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (ec) return self->done_(ec);
      self->Next();
    });
  }

 private:
  void Expire(std::size_t bytes) {
    // A piece of 65536 bytes at a rate of 4000 adds 16384 ms to pieceMs_. The product is formed in
    // long long before dividing, so small sizes keep their milliseconds; a rate of 0 or less adds
    // nothing.
    const long long ms = pieceMs_ + (rate_ > 0 ? static_cast<long long>(bytes) * 1000 / rate_ : 0);
    stream_.expires_after(std::chrono::milliseconds(ms));
  }

  void Next() {
    // Short texts, 304s and HEAD answers have no descriptor and finish here right after the head,
    // without an error.
    if (answer_->fd < 0 || sent_ >= answer_->bodyBytes) return done_({});
    if (buffer_.empty()) buffer_.resize(kPiece);
    // Bounded by what is left of the announced length, so a file that has grown since is not sent
    // beyond its Content-Length.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, answer_->bodyBytes - sent_));
    ssize_t n;
    do {
      n = pread(answer_->fd, buffer_.data(), want, static_cast<off_t>(sent_));
    } while (n < 0 && errno == EINTR);
    // Zero means the file ended before bodyBytes. The promised length can no longer be met, so
    // this is reported as an error, not as a normal end.
    if (n <= 0) return done_(boost::system::errc::make_error_code(boost::system::errc::io_error));
    sent_ += static_cast<std::uint64_t>(n);
    Expire(static_cast<std::size_t>(n));
    // buffer_ must stay untouched until the write completes; the next read into it therefore
    // starts only from the handler.
    asio::async_write(stream_, asio::buffer(buffer_.data(), static_cast<std::size_t>(n)),
                      [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                        if (ec) return self->done_(ec);
                        self->Next();
                      });
  }

  beast::tcp_stream& stream_;
  std::shared_ptr<PhonebookAnswer> answer_;
  int pieceMs_, rate_;
  std::function<void(boost::system::error_code)> done_;
  std::vector<char> buffer_;
  std::uint64_t sent_ = 0;
};

}  // namespace

PhonebookAnswer::PhonebookAnswer(PhonebookAnswer&& other) noexcept
    : status(other.status),
      head(std::move(other.head)),
      body(std::move(other.body)),
      fd(std::exchange(other.fd, -1)),
      bodyBytes(other.bodyBytes) {}

PhonebookAnswer& PhonebookAnswer::operator=(PhonebookAnswer&& other) noexcept {
  // On a self-move the descriptor would be closed and its dead number then kept as if it were
  // open.
  if (this != &other) {
    if (fd >= 0) close(fd);
    status = other.status;
    head = std::move(other.head);
    body = std::move(other.body);
    fd = std::exchange(other.fd, -1);
    bodyBytes = other.bodyBytes;
  }
  return *this;
}

PhonebookAnswer::~PhonebookAnswer() {
  if (fd >= 0) close(fd);
}

std::string HttpDate(std::time_t time) {
  std::tm tm{};
  gmtime_r(&time, &tm);
  char text[40];
  // The names come from the tables above, so the process's locale does not change them.
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7], tm.tm_mday,
                kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
  const std::string s(text);
  // The field widths in the formats below leave room for the final NUL: %3 into 4 characters, %15
  // into 16. %n is not counted in sscanf's result, and comparing it with the full size is what
  // refuses trailing text.
  char weekday[16] = {}, month[4] = {}, zone[4] = {};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
  std::tm tm{};
  bool parsed = false;
  // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT"
  if (std::sscanf(s.c_str(), "%3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d %3[A-Z]%n", weekday, &day, month, &year,
                  &hour, &minute, &second, zone, &used) == 8 &&
      used == static_cast<int>(s.size()) && std::strcmp(zone, "GMT") == 0) {
    parsed = true;
  } else if (used = 0; std::sscanf(s.c_str(), "%15[A-Za-z], %2d-%3[A-Za-z]-%2d %2d:%2d:%2d %3[A-Z]%n", weekday, &day,
                                   month, &year, &hour, &minute, &second, zone, &used) == 8 &&
                       used == static_cast<int>(s.size()) && std::strcmp(zone, "GMT") == 0) {
    // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"; a two-digit year more than
    // 50 years ahead is in the past.
    year += 2000;
    std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    // With today in 2026, "94" first becomes 2094, which lies beyond 2076, and so ends as 1994;
    // "26" stays 2026.
    if (year > today.tm_year + 1900 + 50) year -= 100;
    parsed = true;
  } else if (used = 0; std::sscanf(s.c_str(), "%3[A-Za-z] %3[A-Za-z] %2d %2d:%2d:%2d %4d%n", weekday, month, &day,
                                   &hour, &minute, &second, &year, &used) == 7 &&
                       used == static_cast<int>(s.size())) {
    // asctime: "Sun Nov  6 08:49:37 1994"
    parsed = true;
  }
  if (!parsed) return std::nullopt;
  int mon = -1;
  for (int i = 0; i < 12; ++i) {
    if (std::strcmp(month, kMonths[i]) == 0) mon = i;
  }
  // The weekday is not compared with the date. Second 60 is let through for a leap second, and
  // timegm carries it into the next minute.
  if (mon < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1900) return std::nullopt;
  tm.tm_year = year - 1900;
  tm.tm_mon = mon;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

PhonebookFolder::PhonebookFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}

bool PhonebookFolder::Serves(std::string_view target) {
  const std::string_view path = PathOf(target);
  // The index is valid because a path that starts with the prefix without equalling it is longer.
  // Asking for the slash keeps "/phonebookx" out.
  return path == kPrefix || (path.starts_with(kPrefix) && path[kPrefix.size()] == '/');
}

// Returns the kept tag if the name's stored Version equals `version` in every field, else hashes
// the file and stores the result. The caller takes `version` before the call and must check
// afterwards that the file did not change during the hashing.
std::optional<std::string> PhonebookFolder::EtagOf(int fd, const Version& version, const std::string& name) {
  {
    // The lock covers the lookup only, so hashing a large file does not hold up other requests.
    // Two threads may then hash the same file at once, and the later one overwrites the entry.
    std::lock_guard lock(mutex_);
    if (auto it = hashes_.find(name); it != hashes_.end()) {
      const Version& v = it->second.version;
      if (v.device == version.device && v.inode == version.inode && v.size == version.size &&
          SameTime(v.modified, version.modified) && SameTime(v.changed, version.changed)) {
        return it->second.etag;
      }
    }
  }
  // A static local is initialised once, even when several threads arrive together.
  [[maybe_unused]] static const int sodium = sodium_init();
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<unsigned char> buffer(kPiece);
  for (off_t at = 0;;) {
    // pread leaves the descriptor's position alone, and the loop keeps its own offset, so an
    // interrupted read is simply repeated.
    const ssize_t n = pread(fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    crypto_hash_sha256_update(&state, buffer.data(), static_cast<unsigned long long>(n));
    at += n;
  }
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  std::string etag = "\"";
  for (unsigned char b : digest) {
    // High half first: the byte 175 becomes "af".
    etag += "0123456789abcdef"[b >> 4];
    etag += "0123456789abcdef"[b & 15];
  }
  etag += '"';
  std::lock_guard lock(mutex_);
  hashes_[name] = {version, etag};
  return etag;
}

PhonebookAnswer PhonebookFolder::Answer(std::string_view method, std::string_view target,
                                        std::string_view ifNoneMatch, std::string_view ifModifiedSince) {
  const std::string_view path = PathOf(target);
  // Refuses "/phonebook" and "/phonebook/", and so guarantees that at least one character of a
  // name is left for substr.
  if (!Serves(path) || path.size() <= kPrefix.size() + 1) return NotFound(method);
  const auto name = PercentDecoded(path.substr(kPrefix.size() + 1));
  if (!name || !PlainFileName(*name)) return NotFound(method);

  Descriptor dir(open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return NotFound(method);
  Descriptor file(OpenBeneath(dir.get(), *name));
  struct stat st {};
  // The type is checked on the opened descriptor, so a name replaced meanwhile makes no
  // difference. A missing, refused or irregular file gives the same 404.
  if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return NotFound(method);

  // A file rewritten in place while it is hashed: its hash is of neither
  // version, so it is hashed again.
  std::optional<std::string> etag;
  for (int attempt = 0; attempt < 3 && !etag; ++attempt) {
    const Version version{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    etag = EtagOf(file.get(), version, *name);
    if (!etag) return Short(500, "Internal Server Error", method, "the file could not be read\n");
    struct stat after {};
    if (fstat(file.get(), &after) != 0) return Short(500, "Internal Server Error", method, "the file could not be read\n");
    if (after.st_size != st.st_size || !SameTime(after.st_mtim, st.st_mtim) || !SameTime(after.st_ctim, st.st_ctim)) {
      std::lock_guard lock(mutex_);
      // EtagOf has already stored the doubtful hash under the earlier version, so it must go
      // before another request finds it.
      hashes_.erase(*name);
      etag.reset();
      // The next round compares against these newer values, and the Content-Length below is taken
      // from them as well. After three disturbed rounds the answer is 503.
      st = after;
    }
  }
  if (!etag) return Short(503, "Service Unavailable", method, "the file is being written\n");

  // A time ahead of the clock is not sent: a client would ask with it and
  // miss every change until then.
  const std::time_t now = std::time(nullptr);
  const std::time_t modified = std::min<std::time_t>(st.st_mtim.tv_sec, now);
  bool unchanged;
  if (!ifNoneMatch.empty()) {
    // A header that is present decides alone: if no tag matches, the file is sent in full whatever
    // date the client gave.
    unchanged = TagListMatches(ifNoneMatch, *etag);
  } else {
    const auto since = ParseHttpDate(ifModifiedSince);
    // Compared in whole seconds, the precision in which Last-Modified was sent. An absent or
    // unreadable date parses to nullopt and leads to a full answer.
    unchanged = since && modified <= *since;
  }
  const std::string validators = "ETag: " + *etag + "\r\nLast-Modified: " + HttpDate(modified) +
                                 "\r\nCache-Control: no-cache\r\nDate: " + HttpDate(now) + "\r\n";
  PhonebookAnswer answer;
  if (unchanged) {
    answer.status = 304;
    answer.head = "HTTP/1.0 304 Not Modified\r\n" + validators + "Connection: close\r\n\r\n";
    return answer;
  }
  answer.status = 200;
  answer.head = "HTTP/1.0 200 OK\r\nContent-Type: " + ContentType(*name) +
                "\r\nContent-Length: " + std::to_string(st.st_size) + "\r\n" + validators + "Connection: close\r\n\r\n";
  // HEAD keeps the file's Content-Length in its head but gets no descriptor; `file` then closes it
  // on return.
  if (method != "HEAD") {
    answer.bodyBytes = static_cast<std::uint64_t>(st.st_size);
    // Ownership moves to the answer here; without release() the descriptor would be closed on
    // return, before anything was sent.
    answer.fd = file.release();
  }
  return answer;
}

void WritePhonebookAnswer(beast::tcp_stream& stream, std::shared_ptr<PhonebookAnswer> answer, int pieceMs,
                          int slowLinkBytesPerSecond, std::function<void(boost::system::error_code)> done) {
  // No pointer to the writer is kept here: the handler started by Start() holds it from then on.
  std::make_shared<AnswerWriter>(stream, std::move(answer), pieceMs, slowLinkBytesPerSecond, std::move(done))->Start();
}

}  // namespace corvane
