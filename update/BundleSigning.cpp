/*
 * Wraps libsodium's Ed25519 signatures and SHA-256 so that callers handle keys, signatures and
 * digests as hex text. Hex and FromHex convert at the edges, and the raw bytes live in local
 * buffers of the library's fixed sizes. Input of the wrong form ends in nullopt or false before
 * any signing or verifying.
 */
#include "update/BundleSigning.h"

#include <sodium.h>

#include <vector>

namespace corvane {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t n) {
  // sodium_bin2hex also writes a closing zero, so 32 bytes need 65 characters; the resize then
  // drops the zero. The digits come out in lower case, as IsHex64 demands of a manifest's hashes.
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.resize(n * 2);
  return out;
}

// Exactly `n` bytes from `hex`, which must hold 2n hex digits and nothing else.
bool FromHex(std::string_view hex, unsigned char* out, std::size_t n) {
  if (hex.size() != n * 2) return false;
  for (char c : hex) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  std::size_t got = 0;
  return sodium_hex2bin(out, n, hex.data(), hex.size(), nullptr, &got, nullptr) == 0 && got == n;
}

}  // namespace

std::optional<BundleKeyPair> GenerateBundleKeyPair() {
  // Only a negative result is a failure; libsodium returns 1 when it is already initialised, so
  // each function can call this itself.
  if (sodium_init() < 0) return std::nullopt;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  BundleKeyPair pair{Hex(pk, sizeof pk), Hex(sk, sizeof sk)};
  // A plain memset of a buffer that is not read again may be optimised away; this call is not. The
  // hex copy in `pair` remains with the caller.
  sodium_memzero(sk, sizeof sk);
  return pair;
}

std::optional<std::string> SignBundleText(std::string_view message, std::string_view secretHex) {
  if (sodium_init() < 0) return std::nullopt;
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  if (!FromHex(secretHex, sk, sizeof sk)) return std::nullopt;
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);
  sodium_memzero(sk, sizeof sk);
  return Hex(sig, sizeof sig);
}

bool VerifyBundleText(std::string_view message, std::string_view signatureHex, std::string_view publicHex) {
  if (sodium_init() < 0) return false;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sig[crypto_sign_BYTES];
  if (!FromHex(publicHex, pk, sizeof pk) || !FromHex(signatureHex, sig, sizeof sig)) return false;
  return crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     pk) == 0;
}

// Looks at the form alone, 64 hex digits of either case, and so needs no sodium_init.
bool IsBundlePublicKey(std::string_view text) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  return FromHex(text, pk, sizeof pk);
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return Hex(digest, sizeof digest);
}

// Strips the line end a key file usually carries: " ab\n" gives b = 1, e = 2 and so "ab".
// Whitespace inside the text stays.
std::string TrimKeyText(std::string_view text) {
  const auto b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(b, e - b + 1));
}

}  // namespace corvane
