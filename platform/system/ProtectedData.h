#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/SecretText.h"

namespace corvane {

// Protects secrets (the login passwords) for the current user, so that the
// stored form is useless when copied elsewhere or read by someone else.
class ProtectedData {
 public:
  virtual ~ProtectedData() = default;
  // The protected text form of `secret`: printable, with a version prefix.
  // nullopt when protection is not available (no key can be made).
  virtual std::optional<std::string> Protect(std::string_view secret) = 0;
  // The secret back; nullopt for a tampered, foreign, truncated or unversioned text.
  virtual std::optional<std::string> Unprotect(std::string_view text) = 0;
  // True when `text` carries the version prefix of the protected form.
  static bool LooksProtected(std::string_view text);
};

// libsodium secretbox under a per-user key kept in `keyDir` (created 0700,
// key file 0600) on first use. The key lives outside the device root, so
// that copying a device does not copy the key.
class SodiumProtectedData final : public ProtectedData {
 public:
  explicit SodiumProtectedData(std::filesystem::path keyDir);
  // $XDG_CONFIG_HOME/corvane (default ~/.config/corvane).
  static std::filesystem::path DefaultKeyDir();

  std::optional<std::string> Protect(std::string_view secret) override;
  std::optional<std::string> Unprotect(std::string_view text) override;

 private:
  bool LoadKey();
  std::filesystem::path keyDir_;
  SecretText key_;  // kept out of swap and core files
};

// Refuses to protect or unprotect anything: for a process that must never
// touch the user's key (the agent reads connections, never passwords).
class NoProtectedData final : public ProtectedData {
 public:
  std::optional<std::string> Protect(std::string_view) override { return std::nullopt; }
  std::optional<std::string> Unprotect(std::string_view) override { return std::nullopt; }
};

}  // namespace corvane
