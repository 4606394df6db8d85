#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry/RegistryHive.h"

namespace corvane::testing {

// Passes every call to `target`: a test derives from it and overrides only the
// calls it changes (a failing write, a pause, a record of the reads).
class ForwardingRegistryHive : public RegistryHive {
 public:
  explicit ForwardingRegistryHive(RegistryHive& target) : target_(target) {}

  bool OpenKey(std::string_view key, bool create) override { return target_.OpenKey(key, create); }
  std::optional<RegValue> QueryValue(std::string_view key, std::string_view name) override {
    return target_.QueryValue(key, name);
  }
  bool SetValue(std::string_view key, std::string_view name, const RegValue& value) override {
    return target_.SetValue(key, name, value);
  }
  bool DeleteValue(std::string_view key, std::string_view name) override { return target_.DeleteValue(key, name); }
  bool DeleteKey(std::string_view key) override { return target_.DeleteKey(key); }
  std::vector<std::string> EnumSubkeys(std::string_view key) override { return target_.EnumSubkeys(key); }
  std::vector<std::pair<std::string, RegValue>> EnumValues(std::string_view key) override {
    return target_.EnumValues(key);
  }
  void BeginTransaction() override { target_.BeginTransaction(); }
  bool CommitTransaction() override { return target_.CommitTransaction(); }
  void RollbackTransaction() override { target_.RollbackTransaction(); }

  RegistryHive& Target() { return target_; }

 private:
  RegistryHive& target_;
};

}  // namespace corvane::testing
