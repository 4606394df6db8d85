/*
 * Runs the libsodium protection against real key files in temporary folders. The tests cover the
 * round trip and the file modes, the sharing of one key between two objects, the rejection of
 * altered or foreign texts, and a key file of the wrong length.
 */
#include "platform/system/ProtectedData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/TempDir.h"

namespace corvane {
namespace {

unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST(SodiumProtectedData, RoundTripWithAPrivateKeyMadeOnFirstUse) {
  testing::TempDir dir;
  const auto keyDir = dir / "config" / "corvane";
  SodiumProtectedData data(keyDir);
  for (std::string secret : {std::string("pa55w\xC3\xB6rd"), std::string(), std::string(500, 'z')}) {
    auto text = data.Protect(secret);
    ASSERT_TRUE(text);
    EXPECT_TRUE(ProtectedData::LooksProtected(*text));
    // Searching for an empty string would succeed at position 0, so the empty secret looks for a
    // byte that the protected text cannot contain.
    EXPECT_EQ(text->find(secret.empty() ? "\x01" : secret), std::string::npos);
    EXPECT_EQ(data.Unprotect(*text), secret);
  }
  EXPECT_EQ(ModeOf(keyDir), 0700u);
  EXPECT_EQ(ModeOf(keyDir / "protect.key"), 0600u);

  // Another process of the same user reads the same key; every text is fresh.
  SodiumProtectedData other(keyDir);
  auto a = data.Protect("secret");
  auto b = other.Protect("secret");
  ASSERT_TRUE(a && b);
  // The nonce is random, so equal secrets under one key still give different texts.
  EXPECT_NE(*a, *b);
  EXPECT_EQ(other.Unprotect(*a), "secret");
  EXPECT_EQ(data.Unprotect(*b), "secret");
}

TEST(SodiumProtectedData, DamagedOrForeignTextsFailCleanly) {
  testing::TempDir dir;
  SodiumProtectedData data(dir / "mine");
  SodiumProtectedData foreign(dir / "theirs");
  const std::string good = *data.Protect("hunter2");

  std::string tampered = good;
  // The replacement is a valid base64 letter too, so decoding succeeds and the authentication has
  // to catch the change.
  char& c = tampered[tampered.size() / 2];
  c = c == 'A' ? 'B' : 'A';
  // 20 base64 characters decode to 15 bytes, below the 40 that nonce and tag need.
  std::string shortBox = "cvp1:" + std::string(good, 5, 20);  // shorter than nonce and tag

  const std::string cases[] = {
      tampered,
      good.substr(0, good.size() - 4),  // truncated
      shortBox,
      "cvp1:",
      "cvp1:not base64!",
      good + "AAAA",  // trailing data
      "hunter2",      // never protected
      "cvp2:" + good.substr(5),
  };
  for (const std::string& text : cases) EXPECT_EQ(data.Unprotect(text), std::nullopt) << text;
  // `foreign` makes its own key in its own folder, so the text is well formed but fails
  // authentication.
  EXPECT_EQ(foreign.Unprotect(good), std::nullopt);
  EXPECT_FALSE(ProtectedData::LooksProtected("hunter2"));
}

TEST(SodiumProtectedData, DamagedKeyFileIsNeitherUsedNorReplaced) {
  testing::TempDir dir;
  // Five bytes are not a 32-byte key, and because the file exists LoadKey must not make a new one.
  dir.Write("keys/protect.key", "short");
  SodiumProtectedData data(dir / "keys");
  EXPECT_EQ(data.Protect("x"), std::nullopt);
  EXPECT_EQ(dir.Read("keys/protect.key"), "short");
}

}  // namespace
}  // namespace corvane
