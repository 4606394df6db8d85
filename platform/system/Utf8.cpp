/*
 * Converts between UTF-8, UTF-16 and little-endian UTF-16 bytes, and counts or cuts text by code
 * point. The conversions are loops over DecodeUtf8 and AppendUtf8, so malformed input turns into
 * U+FFFD and is never reported as an error. The counting and cutting functions do not decode: they
 * look only for bytes that start a character, so their results are right only for valid UTF-8.
 */
#include "platform/system/Utf8.h"

namespace corvane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Continuation bytes have the bit form 10xxxxxx; any other byte starts a character.
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::size_t DecodeUtf8(std::string_view bytes, char32_t& codePoint) {
  if (bytes.empty()) {
    codePoint = kReplacement;
    return 0;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  unsigned char b0 = p[0];
  if (b0 < 0x80) {
    codePoint = b0;
    return 1;
  }
  std::size_t length;
  char32_t cp;
  char32_t minimum;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. For C3 A9
  // the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
    minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    minimum = 0x10000;
  } else {
    codePoint = kReplacement;
    return 1;
  }
  // Only the lead byte is consumed. The bytes after it are decoded afresh by the next call, so an
  // ASCII character behind a broken sequence is not swallowed.
  if (bytes.size() < length) {
    codePoint = kReplacement;
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(p[i])) {
      codePoint = kReplacement;
      return 1;
    }
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    codePoint = kReplacement;
    return 1;
  }
  codePoint = cp;
  return length;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t CharCount(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
  }
  return n;
}

std::string_view FirstChars(std::string_view utf8, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(utf8[i]))) {
      // The cut waits for the start of character n + 1, so the continuation bytes of character n
      // stay in the result.
      if (seen == n) return utf8.substr(0, i);
      ++seen;
    }
  }
  return utf8;
}

std::string_view LastChars(std::string_view utf8, std::size_t n) {
  // Needed on its own: seen is raised before it is compared, so it would never equal 0 and the
  // whole text would come back.
  if (n == 0) return utf8.substr(utf8.size());
  std::size_t seen = 0;
  for (std::size_t i = utf8.size(); i > 0; --i) {
    if (!IsContinuation(static_cast<unsigned char>(utf8[i - 1]))) {
      if (++seen == n) return utf8.substr(i - 1);
    }
  }
  return utf8;
}

std::string SanitizeUtf8(std::string_view bytes) {
  std::string out;
  // Only a first guess, since an invalid byte grows to the three bytes of U+FFFD.
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII need no decoding.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      out.push_back(bytes[i++]);
      continue;
    }
    char32_t cp;
    std::size_t used = DecodeUtf8(bytes.substr(i), cp);
    AppendUtf8(out, cp);
    i += used;
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: a unit comes from at least one byte, and a surrogate pair from four.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp;
    i += DecodeUtf8(utf8.substr(i), cp);
    if (cp >= 0x10000) {
      // Twenty bits remain, ten for each half. U+1F600 leaves 0xF600, which gives 0xD800 + 0x3D
      // and 0xDC00 + 0x200, the pair D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      // The low half was consumed together with the high one.
      ++i;
    }
    AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

std::string Utf8ToUtf16LeBytes(std::string_view utf8) {
  std::u16string units = Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Without the unsigned casts a low byte such as 0xE9 would be sign-extended and overwrite the
    // high byte with ones.
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  std::string out = Utf16ToUtf8(units);
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);  // a stray last byte
  return out;
}

}  // namespace corvane
