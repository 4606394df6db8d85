#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace corvane {

// Reads a UTF-8 text file line by line the way the handheld's wide-character
// line reader does: each line holds at most 1023 characters, the line end
// ("\n", with a "\r" before it when present) included when it fits, so a
// longer physical line arrives as several lines. Invalid bytes become U+FFFD.
class TextLineReader {
 public:
  // nullptr when the file cannot be opened.
  static std::unique_ptr<TextLineReader> Open(const std::filesystem::path& path);
  ~TextLineReader();

  static constexpr std::size_t kMaxLineChars = 1023;

  // The next line into `line` (replacing its content); false at end of file.
  bool ReadLine(std::string& line);

 private:
  explicit TextLineReader(std::FILE* f) : file_(f) {}
  // Keeps at least four bytes ahead when the file has them; false at end.
  bool Fill();
  std::FILE* file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool atEnd_ = false;
};

// Replaces a file atomically: the content goes to a temporary file in the same
// folder, is flushed to disk, and is renamed over the target. A crash at any
// point leaves either the old or the new file whole. Mode 0600 unless given.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         unsigned mode = 0600);

// The whole file's bytes; false when it cannot be read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);

// UTF-16LE files without byte-order mark (the agent's files).
bool ReadUtf16LeFile(const std::filesystem::path& path, std::string& utf8);
// Replaces the file atomically with `utf8` as UTF-16LE.
bool WriteUtf16LeFile(const std::filesystem::path& path, std::string_view utf8,
                      unsigned mode = 0600);
// Appends `utf8` as UTF-16LE in one write (the file is created with `mode`
// when missing), so that appends of several processes do not interleave.
bool AppendUtf16LeFile(const std::filesystem::path& path, std::string_view utf8,
                       unsigned mode = 0600);

}  // namespace corvane
