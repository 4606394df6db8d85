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
  // sequence takes up, and `replacement` is written in its place.
  std::string Convert(std::string_view input, std::size_t (*skip)(std::string_view),
                      std::string_view replacement) {
    std::string out;
    char buffer[512];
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
      std::size_t n = std::min(inLeft, skip(std::string_view(in, inLeft)));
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
  return cd.Convert(utf8, &Utf8CharLength, "?");
}

std::optional<std::string> CodePageConverter::ToUtf8(std::string_view bytes, unsigned codePage) {
  Iconv cd("UTF-8", IconvName(codePage));
  if (!cd.Valid()) return std::nullopt;
  return cd.Convert(bytes, &OneByte, "\xEF\xBF\xBD");
}

}  // namespace corvane
