#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

// Reads a data file's lines exactly as TextLineReader does (pieces of at
// most 1023 characters, invalid bytes as U+FFFD) and hands each one out as
// CutLineEnd leaves it: cut at its first carriage return, then at its first
// line feed, in a mutable, zero-terminated buffer with its length (a zero
// byte inside a line ends it, as it ends the line for every reader of it).
//
// Made for files of a million lines: the file is read in large chunks, and a
// line of valid UTF-8 shorter than a piece is cut in place in the chunk,
// without decoding or copying it; only other lines are decoded into a buffer
// of their own.
class DataLineReader {
 public:
  // nullptr when the file cannot be opened (or is a folder).
  static std::unique_ptr<DataLineReader> Open(const std::filesystem::path& path);
  ~DataLineReader();
  DataLineReader(const DataLineReader&) = delete;
  DataLineReader& operator=(const DataLineReader&) = delete;

  struct Line {
    char* text = nullptr;
    std::size_t size = 0;
  };

  // The next line; false at the end of the file. The line's buffer stays
  // valid, and may be written to, until the next call.
  bool Next(Line& line);

  // The file's size when opened, and the bytes read past so far.
  std::uint64_t FileSize() const { return fileSize_; }
  std::uint64_t Consumed() const { return shifted_ + begin_; }

 private:
  DataLineReader(std::FILE* file, std::uint64_t size);
  // Moves the unread bytes to the front and reads more; sets atEnd_ when the
  // file has no more.
  void Refill();
  // One piece the character-at-a-time way, into scratch_, from `avail`
  // bytes that are the rest of the file or hold a whole piece.
  void ReadPiece(const char* p, std::size_t avail, Line& line);
  // Decodes `size` bytes of a short line into scratch_.
  void Sanitize(const char* p, std::size_t size, Line& line);

  std::FILE* file_;
  std::uint64_t fileSize_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::uint64_t shifted_ = 0;
  bool atEnd_ = false;
  std::string scratch_;
};

}  // namespace corvane
