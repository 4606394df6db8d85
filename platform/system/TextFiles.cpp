/*
 * Reads and writes whole files or single lines, with the encodings handled at the edges.
 * TextLineReader refills a buffer through Fill and decodes it character by character in ReadLine.
 * Whole-file writes go through WriteFileAtomically, and the UTF-16LE functions convert in memory
 * before or after the byte functions do their work. Appending is the exception: it writes straight
 * to the target.
 */
#include "platform/system/TextFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/Utf8.h"

namespace corvane {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// write may accept just part of the data, so the loop goes on with the rest.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::unique_ptr<TextLineReader> TextLineReader::Open(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return nullptr;
  struct stat st {};
  // fopen can open a folder for reading, so the type is checked here and not left to a failing
  // read.
  if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return std::unique_ptr<TextLineReader>(new TextLineReader(f));
}

TextLineReader::~TextLineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextLineReader::Fill() {
  // Four bytes hold the longest UTF-8 sequence and also cover "\r\n", so ReadLine does not see
  // either cut at a chunk border. At the end of the file the last one to three bytes are still
  // handed out.
  if (buffer_.size() - pos_ >= 4 || atEnd_) return pos_ < buffer_.size();
  buffer_.erase(0, pos_);
  pos_ = 0;
  std::size_t have = buffer_.size();
  buffer_.resize(have + kChunk);
  std::size_t got = std::fread(buffer_.data() + have, 1, kChunk, file_);
  buffer_.resize(have + got);
  if (got == 0) atEnd_ = true;
  return pos_ < buffer_.size();
}

bool TextLineReader::ReadLine(std::string& line) {
  line.clear();
  // Counts characters, not bytes. A line of 1023 letters is returned without its "\n", which then
  // arrives as a line of its own.
  std::size_t chars = 0;
  while (chars < kMaxLineChars && Fill()) {
    std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
    char c = rest[0];
    if (c == '\n') {
      line.push_back(c);
      ++pos_;
      return true;
    }
    // "\r\n" is one line end, as the handheld's text mode reads it.
    if (c == '\r' && rest.size() >= 2 && rest[1] == '\n') {
      line.append("\r\n");
      pos_ += 2;
      return true;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      line.push_back(c);
      ++pos_;
    } else {
      char32_t cp;
      pos_ += DecodeUtf8(rest, cp);
      AppendUtf8(line, cp);
    }
    ++chars;
  }
  // A last line without a line end still counts; nothing read means the end of the file.
  return chars > 0;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         unsigned mode) {
  std::filesystem::path folder = path.parent_path();
  // A plain file name has no parent path. The temporary file must share the target's file system,
  // or rename would fail.
  if (folder.empty()) folder = ".";
  std::string temp = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // The data is flushed before the rename, so the target's name does not come to point at content
  // that is not yet on disk.
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  // A failure here is not reported, since the new content is already in place.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  char chunk[8192];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
  // fread returns 0 for an error as well as for the end of the file. After an error `bytes` may
  // hold the part read so far.
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool ReadUtf16LeFile(const std::filesystem::path& path, std::string& utf8) {
  std::string bytes;
  utf8.clear();
  if (!ReadFileBytes(path, bytes)) return false;
  utf8 = Utf16LeBytesToUtf8(bytes);
  return true;
}

bool WriteUtf16LeFile(const std::filesystem::path& path, std::string_view utf8, unsigned mode) {
  return WriteFileAtomically(path, Utf8ToUtf16LeBytes(utf8), mode);
}

bool AppendUtf16LeFile(const std::filesystem::path& path, std::string_view utf8, unsigned mode) {
  // O_APPEND puts each write at the current end of the file. The umask can reduce `mode` here,
  // unlike in WriteFileAtomically, which uses fchmod.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return false;
  bool ok = WriteAll(fd, Utf8ToUtf16LeBytes(utf8));
  return (::close(fd) == 0) && ok;
}

}  // namespace corvane
