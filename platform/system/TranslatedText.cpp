/*
 * Looks up English texts through one process-wide callback and formats with a translation only
 * after checking that it consumes the same arguments. Tr and TrFormat both go through TrIn, which
 * reads the callback on every call, so installing another one affects later texts only.
 */
#include "platform/system/TranslatedText.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

std::atomic<TextTranslation> gTranslation{nullptr};

// Each conversion as its length modifiers and conversion character ("d",
// "ld", "s", "*d" for a "*" width); "%%" is none. Flags, widths and
// precisions given as digits are left out: they change no argument.
std::vector<std::string> Conversions(const char* format) {
  // For example, "%-5ld of %*d" gives {"ld", "*d"}.
  std::vector<std::string> out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    std::string conversion;
    while (*p && std::string_view("0123456789-+ #.'$*").find(*p) != std::string_view::npos) {
      if (*p == '*' || *p == '$') conversion += *p;
      ++p;
    }
    while (*p && std::string_view("hlLqjzt").find(*p) != std::string_view::npos) conversion += *p++;
    // A text that ends inside a conversion gets a "?" entry; the break keeps the loop's ++p from
    // stepping past the terminator.
    if (!*p) {
      out.push_back(conversion + "?");
      break;
    }
    conversion += *p;
    out.push_back(conversion);
  }
  return out;
}

}  // namespace

void SetTextTranslation(TextTranslation translation) { gTranslation.store(translation); }

std::string TrIn(const char* context, const char* source) {
  // Loaded once, so the null test and the call see the same pointer even if another thread
  // replaces it.
  const TextTranslation translation = gTranslation.load();
  return translation ? translation(context, source) : std::string(source);
}

std::string Tr(const char* source) { return TrIn(kTextContext, source); }

bool SameConversions(const char* source, const char* translated) {
  return Conversions(source) == Conversions(translated);
}

std::string TrFormat(const char* format, ...) {
  const std::string translated = Tr(format);
  // `used` may point into `translated`, which must therefore outlive the FormatList call.
  const char* used = SameConversions(format, translated.c_str()) ? translated.c_str() : format;
  va_list args;
  va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::string out = FormatList(used, args);
#pragma GCC diagnostic pop
  va_end(args);
  return out;
}

}  // namespace corvane
