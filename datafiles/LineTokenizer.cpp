#include "datafiles/LineTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/system/Utf8.h"

namespace corvane {

void CutLineEnd(char* line) {
  if (line == nullptr) return;
  if (char* cr = std::strchr(line, '\r')) *cr = '\0';
  if (char* lf = std::strchr(line, '\n')) *lf = '\0';
}

bool IsSkippableLine(char* line) {
  if (line == nullptr) return true;
  CutLineEnd(line);
  return line[0] == '\0' || line[0] == '#' || line[0] == ' ';
}

namespace {

// Bytes of the UTF-8 character that starts at `p` (1 for a stray byte), never
// past the terminator.
std::size_t CharBytes(const char* p) {
  std::size_t n = 1;
  while (p[n] != '\0' && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80 && n < 4) ++n;
  return n;
}

// Reduces every run of double quotes in the zero-terminated `text` to one.
void CompactQuotes(char* text) {
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    // in[-1] still holds the original character: `out` never passes `in`.
    if (*in == '"' && in != text && in[-1] == '"') continue;
    *out++ = *in;
  }
  *out = '\0';
}

}  // namespace

char* NextField(char* line, FieldCursor& cursor) {
  char* start = line != nullptr ? line : cursor.next;
  if (start == nullptr) return nullptr;

  if (*start == '\0') {
    cursor.next = nullptr;
    return start;
  }

  if (*start == '"') {
    char* close = std::strchr(start + 1, '"');
    while (close != nullptr && close[1] == '"') close = std::strchr(close + 2, '"');
    if (close == nullptr) {
      cursor.next = nullptr;
      return start;
    }
    *close = '\0';
    char* after = close + 1;
    // Exactly one character after the closing quote is skipped, whatever it is.
    cursor.next = *after == '\0' ? nullptr : after + CharBytes(after);
    CompactQuotes(start + 1);
    return start + 1;
  }

  if (char* comma = std::strchr(start, ',')) {
    *comma = '\0';
    cursor.next = comma + 1;
  } else {
    cursor.next = nullptr;
  }
  return start;
}

int SplitFields(char* line, char** fields, int capacity) {
  if (line == nullptr || fields == nullptr || capacity < 1) return 0;
  FieldCursor cursor;
  int count = 0;
  char* field = NextField(line, cursor);
  while (field != nullptr) {
    fields[count++] = field;
    if (count == capacity) break;
    field = NextField(nullptr, cursor);
  }
  return count;
}

namespace {

// CharBytes within [p, end).
std::size_t CharBytes(const char* p, const char* end) {
  std::size_t n = 1;
  while (p + n < end && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80 && n < 4) ++n;
  return n;
}

// CompactQuotes for the `size` bytes at `text`; returns the new size.
std::size_t CompactQuotes(char* text, std::size_t size) {
  char* out = text;
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '"' && i > 0 && text[i - 1] == '"') continue;
    *out++ = text[i];
  }
  *out = '\0';
  return static_cast<std::size_t>(out - text);
}

#if defined(__SSE2__)
// The commas among the (up to) 64 bytes at `p` as bits, the first byte lowest.
inline std::uint64_t CommaBits(const char* p, std::size_t size) {
  alignas(16) char block[64];
  const char* from = p;
  if (size < 64) {
    std::memset(block, 0, sizeof block);
    std::memcpy(block, p, size);
    from = block;
  }
  const __m128i comma = _mm_set1_epi8(',');
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i));
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma))))
            << (16 * i);
  }
  return bits;
}
#endif

}  // namespace

int SplitFields(char* line, std::size_t length, FieldSpan* fields, int capacity) {
  if (line == nullptr || fields == nullptr || capacity < 1) return 0;
  char* const end = line + length;
  char* start = line;
  int count = 0;
#if defined(__SSE2__)
  // Most lines have no quote: their fields end at the commas, found 64 bytes
  // at a time.
  if (std::memchr(line, '"', length) == nullptr) {
    for (std::size_t at = 0; at < length; at += 64) {
      std::uint64_t bits = CommaBits(line + at, std::min<std::size_t>(64, length - at));
      while (bits != 0) {
        char* comma = line + at + static_cast<std::size_t>(__builtin_ctzll(bits));
        bits &= bits - 1;
        fields[count++] = {start, static_cast<std::size_t>(comma - start)};
        *comma = '\0';
        start = comma + 1;
        if (count == capacity) return count;
      }
    }
    fields[count++] = {start, static_cast<std::size_t>(end - start)};
    return count;
  }
#endif
  while (start != nullptr) {
    if (start == end) {
      fields[count++] = {start, 0};
      break;
    }
    if (*start == '"') {
      char* close = start + 1;
      for (;;) {
        while (close < end && *close != '"') ++close;
        if (close + 1 < end && close[1] == '"') {
          close += 2;
          continue;
        }
        break;
      }
      if (close >= end) {
        fields[count++] = {start, static_cast<std::size_t>(end - start)};
        break;
      }
      *close = '\0';
      char* after = close + 1;
      // Exactly one character after the closing quote is skipped, whatever it is.
      char* next = after == end ? nullptr : after + CharBytes(after, end);
      fields[count++] = {start + 1, CompactQuotes(start + 1, static_cast<std::size_t>(close - start - 1))};
      start = next;
    } else {
      char* p = start;
      while (p < end && *p != ',') ++p;
      fields[count++] = {start, static_cast<std::size_t>(p - start)};
      if (p == end) break;
      *p = '\0';
      start = p + 1;
    }
    if (count == capacity) break;
  }
  return count;
}

std::string CopyBounded(std::string_view source, std::size_t n) {
  return std::string(FirstChars(source, n));
}

char* CopyBounded(char* destination, const char* source, std::size_t n) {
  std::size_t length = 0;
  while (length < n && source[length] != '\0') ++length;
  // Never end on half a character: step back to the start of a cut sequence.
  if (length == n && source[length] != '\0') {
    std::size_t lead = length;
    while (lead > 0 && (static_cast<unsigned char>(source[lead]) & 0xC0) == 0x80) --lead;
    length = lead;
  }
  std::memcpy(destination, source, length);
  std::memset(destination + length, 0, n + 1 - length);
  return destination;
}

}  // namespace corvane
