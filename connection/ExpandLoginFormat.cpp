/*
 * Expands a login format in one pass: ordinary characters are copied, and a "%" makes the next
 * character select a setting or an access point field. Both go through one appending step that
 * enforces the length limit.
 */
#include "connection/ExpandLoginFormat.h"

#include "connection/ConnectionCall.h"
#include "connection/ConnectionContext.h"
#include "phonebook/PopRecord.h"
#include "platform/system/Utf8.h"
#include "settings/CustomerProfile.h"
#include "settings/UserPreferences.h"

namespace corvane {

// The output is cleared first, so it must not be the string that format views.
void ExpandLoginFormat(const ConnectionCall& call, std::string& output, std::string_view format) {
  output.clear();
  // Counts characters, not bytes, so a multi-byte character is kept whole or left out.
  std::size_t chars = 0;
  auto append = [&](std::string_view text) {
    while (!text.empty() && chars < kMaxLoginChars) {
      char32_t c = 0;
      std::size_t n = DecodeUtf8(text, c);
      output.append(text.substr(0, n));
      text.remove_prefix(n);
      ++chars;
    }
  };

  const ConnectionContext& ctx = call.context;
  const PopRecord* pop = call.currentPop;
  while (!format.empty() && chars < kMaxLoginChars) {
    char32_t c = 0;
    std::size_t n = DecodeUtf8(format, c);
    std::string_view character = format.substr(0, n);
    format.remove_prefix(n);
    if (c != U'%') {
      append(character);
      continue;
    }
    if (format.empty()) break;
    n = DecodeUtf8(format, c);
    character = format.substr(0, n);
    format.remove_prefix(n);
    switch (c) {
      case U'a': append(ctx.customer.authPrefix); break;
      case U'd': append(ctx.user.domain); break;
      // Without a current access point, "%p" and "%s" add nothing.
      case U'p': if (pop) append(pop->PREFIX()); break;
      case U's': if (pop) append(pop->SUFFIX()); break;
      case U't': append(ctx.user.ntDomain); break;
      case U'u': append(ctx.user.userName); break;
      default: append(character); break;
    }
  }
}

}  // namespace corvane
