#include "agent/CodePageConverter.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from)
      : cd_(::iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (Valid()) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `input`; `skip` tells how many bytes an unconvertible
  // sequence takes up and what is written in its place.
  template <typename Skip>
  std::string Convert(std::string_view input, Skip skip) {
    std::string out;
    out.reserve(input.size());
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
      char* o = buffer;
      std::size_t oLeft = sizeof buffer;
      std::size_t rc = ::iconv(cd_, &in, &inLeft, &o, &oLeft);
      out.append(buffer, static_cast<std::size_t>(o - buffer));
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ, or EINVAL for a sequence cut off at the end.
      std::string_view replacement;
      std::size_t n = std::min(inLeft, skip(std::string_view(in, inLeft), replacement));
      in += n;
      inLeft -= n;
      out += replacement;
    }
    // Flush the shift state of stateful encodings.
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    ::iconv(cd_, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

// One character of UTF-8, or one stray byte.
std::size_t Utf8CharLength(std::string_view s) {
  unsigned char lead = static_cast<unsigned char>(s[0]);
  std::size_t n = 1;
  if (lead >= 0xF0 && lead <= 0xF4) n = 4;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  else if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  }
  return n;
}

std::size_t OneByte(std::string_view) { return 1; }

// The Windows single-byte code pages whose iconv mapping is one character
// per byte both ways. 1255 and 1258 are not among them: iconv composes and
// decomposes their combining marks.
constexpr unsigned kTableCodePages[] = {437, 737, 775, 850, 852, 855,  857,  858,  860,  861,  862,  863,
                                        864, 865, 866, 869, 874, 1250, 1251, 1252, 1253, 1254, 1256, 1257};

// A single-byte code page as iconv maps it.
struct ByteTable {
  std::array<char16_t, 256> toUnicode{};
  std::array<bool, 256> defined{};
  // For each character of the basic plane its byte plus one; 0 where the
  // code page lacks it.
  std::array<std::uint16_t, 0x10000> fromUnicode{};
  // Bytes 0 to 127 are ASCII.
  bool ascii = false;
  // What a lone surrogate (U+FFFD) becomes.
  char lone = '?';

  char Byte(char32_t c) const {
    if (c > 0xFFFF) return '?';
    const std::uint16_t b = fromUnicode[c];
    return b == 0 ? '?' : static_cast<char>(b - 1);
  }
};

// The table of `codePage` from iconv's decoding of each byte alone; nullptr
// when iconv does not know the code page or its bytes form no such table (a
// byte that starts a longer sequence, or gives more than one character, or
// two bytes giving the same character).
std::unique_ptr<ByteTable> MakeByteTable(unsigned codePage) {
  const iconv_t cd = ::iconv_open("UTF-16LE", CodePageConverter::IconvName(codePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto table = std::make_unique<ByteTable>();
  bool usable = true;
  for (unsigned b = 0; b < 256 && usable; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno != EILSEQ) usable = false;  // the start of a longer sequence
      continue;                             // else a byte the code page leaves undefined
    }
    char* flushPtr = outPtr;
    std::size_t flushLeft = outLeft;
    ::iconv(cd, nullptr, nullptr, &flushPtr, &flushLeft);
    if (flushPtr - out != 2) {
      usable = false;
      continue;
    }
    const char16_t u =
        static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
    if ((u >= 0xD800 && u <= 0xDFFF) || table->fromUnicode[u] != 0) {
      usable = false;
      continue;
    }
    table->toUnicode[b] = u;
    table->defined[b] = true;
    table->fromUnicode[u] = static_cast<std::uint16_t>(b + 1);
  }
  ::iconv_close(cd);
  if (!usable) return nullptr;
  table->ascii = true;
  for (unsigned b = 0; b < 0x80; ++b) table->ascii = table->ascii && table->defined[b] && table->toUnicode[b] == b;
  table->lone = table->Byte(0xFFFD);
  return table;
}

const ByteTable* TableFor(unsigned codePage) {
  if (std::find(std::begin(kTableCodePages), std::end(kTableCodePages), codePage) == std::end(kTableCodePages))
    return nullptr;
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<ByteTable>> tables;  // nullptr: iconv's way
  std::lock_guard lock(mutex);
  auto it = tables.find(codePage);
  if (it == tables.end()) it = tables.emplace(codePage, MakeByteTable(codePage)).first;
  return it->second.get();
}

// One well-formed UTF-8 character at the start of `s` (no overlong form, no
// surrogate, nothing past U+10FFFF), as iconv accepts them: its length, 0
// when there is none.
std::size_t DecodeStrictUtf8(std::string_view s, char32_t& c) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    return i < s.size() && at(i) >= low && at(i) <= high;
  };
  const unsigned lead = at(0);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (!continuation(1)) return 0;
    c = ((lead & 0x1F) << 6) | (at(1) & 0x3F);
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    if (!continuation(1, low, high) || !continuation(2)) return 0;
    c = ((lead & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    if (!continuation(1, low, high) || !continuation(2) || !continuation(3)) return 0;
    c = ((lead & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) | (at(3) & 0x3F);
    return 4;
  }
  return 0;
}

std::string FromUtf8ByTable(const ByteTable& table, std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    const std::size_t n = DecodeStrictUtf8(utf8.substr(i), c);
    if (n == 0) {
      // As iconv's way: the bytes a character of that lead would take, one "?".
      out += '?';
      i += std::min(utf8.size() - i, Utf8CharLength(utf8.substr(i)));
      continue;
    }
    out += table.Byte(c);
    i += n;
  }
  return out;
}

std::string FromUtf16LeByTable(const ByteTable& table, std::string_view bytes) {
  const std::size_t units = bytes.size() / 2;
  std::string out(units, '\0');
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  std::size_t i = 0;
  auto unit = [&](std::size_t k) { return static_cast<unsigned>(in[2 * k] | (in[2 * k + 1] << 8)); };
  while (i < units) {
#if defined(__SSE2__)
    // Runs of ASCII, sixteen units at a time.
    if (table.ascii) {
      const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
      while (i + 16 <= units) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
        const __m128i outside = _mm_and_si128(_mm_or_si128(a, b), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
        o += 16;
        i += 16;
      }
      if (i >= units) break;
    }
#endif
    const unsigned u = unit(i);
    if (u < 0xD800 || u > 0xDFFF) {
      *o++ = table.Byte(u);
      ++i;
    } else if (u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      *o++ = '?';  // a character outside the basic plane: no single-byte code page has one
      i += 2;
    } else {
      *o++ = table.lone;
      ++i;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string ToUtf8ByTable(const ByteTable& table, std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    const unsigned b = static_cast<unsigned char>(byte);
    if (!table.defined[b]) {
      out += "\xEF\xBF\xBD";
      continue;
    }
    const unsigned c = table.toUnicode[b];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::string CodePageConverter::IconvName(unsigned codePage) {
  if (codePage == 65001) return "UTF-8";
  return Format("CP%u", codePage);
}

std::optional<std::string> CodePageConverter::ThroughIconv::FromUtf8(std::string_view utf8, unsigned codePage) {
  Iconv cd(IconvName(codePage), "UTF-8");
  if (!cd.Valid()) return std::nullopt;
  return cd.Convert(utf8, [](std::string_view s, std::string_view& replacement) {
    replacement = "?";
    return Utf8CharLength(s);
  });
}

std::optional<std::string> CodePageConverter::ThroughIconv::FromUtf16Le(std::string_view utf16le, unsigned codePage) {
  Iconv cd(IconvName(codePage), "UTF-16LE");
  if (!cd.Valid()) return std::nullopt;
  // What U+FFFD, which a lone surrogate becomes, is in the code page.
  const std::string lone = FromUtf8("\xEF\xBF\xBD", codePage).value_or("?");
  auto unit = [](std::string_view s, std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(s[i]) | (static_cast<unsigned char>(s[i + 1]) << 8));
  };
  return cd.Convert(utf16le.substr(0, utf16le.size() / 2 * 2), [&](std::string_view s, std::string_view& replacement) {
    const unsigned u = unit(s, 0);
    const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
    if (high && s.size() >= 4 && unit(s, 2) >= 0xDC00 && unit(s, 2) <= 0xDFFF) {
      replacement = "?";  // a whole character outside the basic plane the code page lacks
      return std::size_t{4};
    }
    replacement = high || low ? std::string_view(lone) : std::string_view("?");
    return std::size_t{2};
  });
}

std::optional<std::string> CodePageConverter::ThroughIconv::ToUtf8(std::string_view bytes, unsigned codePage) {
  Iconv cd("UTF-8", IconvName(codePage));
  if (!cd.Valid()) return std::nullopt;
  return cd.Convert(bytes, [](std::string_view s, std::string_view& replacement) {
    replacement = "\xEF\xBF\xBD";
    return OneByte(s);
  });
}

std::optional<std::string> CodePageConverter::FromUtf8(std::string_view utf8, unsigned codePage) {
  if (const ByteTable* table = TableFor(codePage)) return FromUtf8ByTable(*table, utf8);
  return ThroughIconv::FromUtf8(utf8, codePage);
}

std::optional<std::string> CodePageConverter::FromUtf16Le(std::string_view utf16le, unsigned codePage) {
  if (const ByteTable* table = TableFor(codePage)) return FromUtf16LeByTable(*table, utf16le);
  return ThroughIconv::FromUtf16Le(utf16le, codePage);
}

std::optional<std::string> CodePageConverter::ToUtf8(std::string_view bytes, unsigned codePage) {
  if (const ByteTable* table = TableFor(codePage)) return ToUtf8ByTable(*table, bytes);
  return ThroughIconv::ToUtf8(bytes, codePage);
}

std::span<const unsigned> CodePageConverter::TableCodePages() { return kTableCodePages; }

bool CodePageConverter::ConvertsByTable(unsigned codePage) { return TableFor(codePage) != nullptr; }

}  // namespace corvane
