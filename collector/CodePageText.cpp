/*
 * Converts text to UTF-8 through iconv, a buffer at a time, and gives either the whole result or
 * nothing.
 */
#include "collector/CodePageText.h"

#include <iconv.h>

#include <cerrno>

namespace corvane {

std::optional<std::string> CodePageToUtf8(std::string_view bytes, int codePage) {
  if (codePage <= 0 || codePage > 65535) return std::nullopt;
  if (codePage == 65001) return std::string(bytes);
  const std::string name = codePage == 932 ? "CP932" : "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string in(bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[4096];
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, outPtr - buffer);
    // E2BIG only means the buffer is full: iconv has moved inPtr on, so the next round continues
    // there. Other errors, such as a cut-off double-byte character, discard everything.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace corvane
