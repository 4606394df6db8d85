#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::ctl {

// Exit codes of every verb.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUserError = 1;  // one-line message on stderr
inline constexpr int kExitUsage = 2;

// One top-level verb of corvane-ctl ("reg", "ras", "tapi", "settings", "ui", ...).
// `args` are the words after the verb. A verb prints its own usage for
// "--help" (exit 0) and for bad words (exit 2).
struct CtlVerb {
  const char* name;
  const char* summary;
  int (*run)(const std::vector<std::string>& args);
};

// Registers a verb at static-initialisation time. The ctl library is linked
// whole into corvane-ctl so that every registration is kept.
class CtlVerbRegistration {
 public:
  explicit CtlVerbRegistration(CtlVerb verb);
};

const std::vector<CtlVerb>& RegisteredVerbs();
// The registered verb of that name, or nullptr.
const CtlVerb* FindVerb(std::string_view name);

// True for "--help" or "-h".
bool IsHelp(std::string_view word);

}  // namespace corvane::ctl
