#include "datafiles/DataLineReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/system/Utf8.h"

namespace corvane {

namespace {

constexpr std::size_t kChunk = 1024 * 1024;
constexpr std::size_t kMaxLineChars = 1023;
// A piece of 1023 characters takes at most four bytes each; its line end and
// the look-ahead of the decoder come on top.
constexpr std::size_t kPieceBytes = kMaxLineChars * 4 + 8;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Non-zero when some byte of `w` is zero (exact for whether one is).
inline std::uint64_t HasZero(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }

// True when the bytes hold no carriage return, no zero byte and no byte
// outside ASCII: the line is then used as it stands.
bool IsPlain(const char* p, std::size_t size) {
  std::size_t i = 0;
  std::uint64_t odd = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    odd |= (w & kHighs) | HasZero(w) | HasZero(w ^ (kOnes * '\r'));
  }
  if (odd != 0) return false;
  for (; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x80 || c == '\r' || c == '\0') return false;
  }
  return true;
}

// Where CutLineEnd and the terminator end the line.
std::size_t CutLength(const char* p, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (p[i] == '\r' || p[i] == '\n' || p[i] == '\0') return i;
  }
  return size;
}

// True when the bytes are valid UTF-8 (then decoding changes nothing).
bool IsValidUtf8(const char* p, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    if (static_cast<unsigned char>(p[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t n = DecodeUtf8(std::string_view(p + i, size - i), cp);
    if (n == 1) return false;  // every non-ASCII character takes two bytes or more
    i += n;
  }
  return true;
}

}  // namespace

std::unique_ptr<DataLineReader> DataLineReader::Open(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return nullptr;
  // The reader's own buffer is the only one: large reads go straight into it.
  std::setvbuf(f, nullptr, _IONBF, 0);
  const auto size = std::filesystem::file_size(path, ec);
  return std::unique_ptr<DataLineReader>(new DataLineReader(f, ec ? 0 : static_cast<std::uint64_t>(size)));
}

DataLineReader::DataLineReader(std::FILE* file, std::uint64_t size) : file_(file), fileSize_(size) {
  // A small file needs no large buffer; one byte more for the terminator.
  std::size_t chunk = size < kChunk ? std::max<std::size_t>(static_cast<std::size_t>(size), kPieceBytes * 2) : kChunk;
  buffer_.resize(chunk + 1);
}

DataLineReader::~DataLineReader() { std::fclose(file_); }

void DataLineReader::Refill() {
  if (atEnd_) return;
  std::size_t left = end_ - begin_;
  std::memmove(buffer_.data(), buffer_.data() + begin_, left);
  shifted_ += begin_;
  begin_ = 0;
  end_ = left;
  const std::size_t room = buffer_.size() - 1 - end_;
  const std::size_t got = std::fread(buffer_.data() + end_, 1, room, file_);
  end_ += got;
  if (got == 0) atEnd_ = true;
}

bool DataLineReader::Next(Line& line) {
  for (;;) {
    char* s = buffer_.data() + begin_;
    const std::size_t avail = end_ - begin_;
    if (avail == 0) {
      if (atEnd_) return false;
      Refill();
      continue;
    }
    char* nl = static_cast<char*>(std::memchr(s, '\n', avail));
    if (nl == nullptr && !atEnd_ && avail < kPieceBytes) {
      Refill();
      continue;
    }
    const std::size_t size = nl != nullptr ? static_cast<std::size_t>(nl - s) : avail;
    // Shorter than a piece in bytes, so shorter in characters: the whole line
    // with its line end is one piece. (With a line end, 1023 characters would
    // leave the line end for a piece of its own.)
    if (size < (nl != nullptr ? kMaxLineChars : kMaxLineChars + 1)) {
      begin_ += size + (nl != nullptr ? 1 : 0);
      if (IsPlain(s, size)) {
        s[size] = '\0';
        line = {s, size};
        return true;
      }
      const std::size_t cut = CutLength(s, size);
      if (IsValidUtf8(s, cut)) {
        s[cut] = '\0';
        line = {s, cut};
      } else {
        Sanitize(s, cut, line);
      }
      return true;
    }
    if (!atEnd_ && avail < kPieceBytes) {
      Refill();
      continue;
    }
    ReadPiece(s, avail, line);
    return true;
  }
}

void DataLineReader::ReadPiece(const char* p, std::size_t avail, Line& line) {
  scratch_.clear();
  std::size_t i = 0;
  std::size_t chars = 0;
  while (chars < kMaxLineChars && i < avail) {
    const char c = p[i];
    if (c == '\n') {
      scratch_.push_back(c);
      ++i;
      break;
    }
    // "\r\n" is one line end, as text mode reads it.
    if (c == '\r' && i + 1 < avail && p[i + 1] == '\n') {
      scratch_.append("\r\n");
      i += 2;
      break;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      scratch_.push_back(c);
      ++i;
    } else {
      char32_t cp;
      i += DecodeUtf8(std::string_view(p + i, avail - i), cp);
      AppendUtf8(scratch_, cp);
    }
    ++chars;
  }
  begin_ += i;
  std::size_t cut = CutLength(scratch_.data(), scratch_.size());
  scratch_.resize(cut);
  line = {scratch_.data(), cut};
}

void DataLineReader::Sanitize(const char* p, std::size_t size, Line& line) {
  scratch_.assign(SanitizeUtf8(std::string_view(p, size)));
  line = {scratch_.data(), scratch_.size()};
}

}  // namespace corvane
