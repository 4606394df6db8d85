#include "agent/CodePageConverter.h"

#include <iconv.h>

#include <cerrno>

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

}  // namespace

std::string CodePageConverter::IconvName(unsigned codePage) {
  if (codePage == 65001) return "UTF-8";
  return Format("CP%u", codePage);
}

std::optional<std::string> CodePageConverter::FromUtf8(std::string_view utf8, unsigned codePage) {
  Iconv cd(IconvName(codePage), "UTF-8");
  if (!cd.Valid()) return std::nullopt;
  return cd.Convert(utf8, [](std::string_view s, std::string_view& replacement) {
    replacement = "?";
    return Utf8CharLength(s);
  });
}

std::optional<std::string> CodePageConverter::FromUtf16Le(std::string_view utf16le, unsigned codePage) {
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

std::optional<std::string> CodePageConverter::ToUtf8(std::string_view bytes, unsigned codePage) {
  Iconv cd("UTF-8", IconvName(codePage));
  if (!cd.Valid()) return std::nullopt;
  return cd.Convert(bytes, [](std::string_view s, std::string_view& replacement) {
    replacement = "\xEF\xBF\xBD";
    return OneByte(s);
  });
}

}  // namespace corvane
