/*
 * Keeps the list of verbs that static objects fill before main starts, and looks them up by name.
 */
#include "tools/CtlVerb.h"

namespace corvane::ctl {
namespace {
std::vector<CtlVerb>& Verbs() {
  // Created on first use, so registrations in other source files can run in any order.
  static std::vector<CtlVerb> verbs;
  return verbs;
}
}  // namespace

CtlVerbRegistration::CtlVerbRegistration(CtlVerb verb) { Verbs().push_back(verb); }

const std::vector<CtlVerb>& RegisteredVerbs() { return Verbs(); }

const CtlVerb* FindVerb(std::string_view name) {
  for (const auto& v : Verbs())
    if (name == v.name) return &v;
  return nullptr;
}

bool IsHelp(std::string_view word) { return word == "--help" || word == "-h"; }

}  // namespace corvane::ctl
