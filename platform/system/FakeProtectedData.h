#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/ProtectedData.h"

namespace corvane {

// A fake for tests: the "protected" form is the secret reversed behind the
// version prefix, so a stored value is recognisable and never the secret's
// own text. With `available` false nothing can be protected, as when no key
// can be made; a protected text whose body begins with "!" stands for a
// damaged one and does not unprotect.
class FakeProtectedData final : public ProtectedData {
 public:
  std::optional<std::string> Protect(std::string_view secret) override {
    if (!available) return std::nullopt;
    return "cvp1:" + std::string(secret.rbegin(), secret.rend());
  }
  std::optional<std::string> Unprotect(std::string_view text) override {
    if (!LooksProtected(text) || text.substr(5).starts_with("!")) return std::nullopt;
    text.remove_prefix(5);
    return std::string(text.rbegin(), text.rend());
  }

  bool available = true;
};

}  // namespace corvane
