#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The provider's Ed25519 keys (libsodium) as text: lower-case hex of the
// 32-byte public key and of the 64-byte secret key.
struct BundleKeyPair {
  std::string publicHex;
  std::string secretHex;
};

// A new key pair; nullopt when libsodium cannot start.
std::optional<BundleKeyPair> GenerateBundleKeyPair();

// The detached signature of `message`, hex (128 characters); nullopt for a
// malformed secret key.
std::optional<std::string> SignBundleText(std::string_view message, std::string_view secretHex);

// Whether `signatureHex` is a valid signature of `message` by `publicHex`.
// False for any malformed key or signature.
bool VerifyBundleText(std::string_view message, std::string_view signatureHex, std::string_view publicHex);

// Whether `text` is a well-formed public key (64 hex digits).
bool IsBundlePublicKey(std::string_view text);

// The SHA-256 of `bytes`, lower-case hex.
std::string Sha256Hex(std::string_view bytes);

// The key file's text without the blanks and line break around it.
std::string TrimKeyText(std::string_view text);

}  // namespace corvane
