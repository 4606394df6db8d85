/*
 * Checks the manifest's name rules, the round trip from Sign to Parse, and the reasons given for
 * refused texts. The tests make a fresh key pair and sign in memory, so they need no bundle files
 * on disk.
 */
#include "update/BundleManifest.h"

#include <gtest/gtest.h>

#include "update/BundleSigning.h"

namespace corvane {
namespace {

TEST(BundleManifest, OnlyPlainNamesOfTheBundleAreAccepted) {
  for (const char* name : {"cepbook.txt", "cedr_areacode.txt", "login.scp", "a+b-c_d.e"}) {
    EXPECT_TRUE(BundleManifest::IsPlainBundleName(name)) << name;
  }
  // Besides paths and hidden files, "thruput.TMP" covers the comparison without case, and the last
  // three names cover the "Thruput.dat." prefix.
  for (const char* name : {"", "..", "../x", "./x", "a/b", "/etc/passwd", "a\\b", "C:x", ".hidden", "a b",
                           "bundle.manifest", "provider.pub", "quality.txt", "Flowmark.exe", "Thruput.dat",
                           "thruput.TMP", "Thruput.dat.sending", "Thruput.dat.lock", "Thruput.dat.late.7"}) {
    EXPECT_FALSE(BundleManifest::IsPlainBundleName(name)) << name;
  }
}

TEST(BundleManifest, ASignedTextRoundTripsAndAMalformedOneIsRefusedWhole) {
  const BundleKeyPair keys = *GenerateBundleKeyPair();
  BundleManifest m;
  m.version = "2027.01";
  // The largest 64-bit value. The last case in the table below is one more and must be refused.
  m.sequence = 18446744073709551615ull;
  // Parse never opens the named files; size and hash only have to be well formed.
  m.files = {{"cepbook.txt", 5, Sha256Hex("hello")}};
  std::string error;
  const std::string text = *m.Sign(keys.secretHex, error);
  auto back = BundleManifest::Parse(text, keys.publicHex, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->version, "2027.01");
  EXPECT_EQ(back->sequence, m.sequence);
  ASSERT_EQ(back->files.size(), 1u);
  EXPECT_EQ(back->files[0].sha256, Sha256Hex("hello"));

  const std::string hash = Sha256Hex("x");
  // `reason` is a piece of the expected error, so each case also pins down which rule refused it.
  // In the "\r\n" case the carriage return becomes a 65th character of the hash, which IsHex64
  // refuses.
  struct Case {
    std::string body;
    const char* reason;
  } cases[] = {
      {"corvane-bundle 2\nversion 1\n", "first line"},
      {"corvane-bundle 1\nfile a.txt 1 " + hash + "\n", "no version"},
      {"corvane-bundle 1\nversion 1\nfile a.txt 1 " + hash + "\nfile A.TXT 1 " + hash + "\n", "twice"},
      {"corvane-bundle 1\nversion 1\nfile a.txt -1 " + hash + "\n", "malformed"},
      {"corvane-bundle 1\nversion 1\nfile a.txt 1 " + hash.substr(1) + "\n", "malformed"},
      {"corvane-bundle 1\nversion 1\nfile a.txt 1 " + hash + "\r\n", "malformed"},
      {"corvane-bundle 1\nversion ../1\n", "malformed"},
      {"corvane-bundle 1\nversion 1\nsequence 2\nsequence 3\n", "malformed"},
      {"corvane-bundle 1\nversion 1\nsequence -2\n", "malformed"},
      {"corvane-bundle 1\nversion 1\nsequence 0x10\n", "malformed"},
      {"corvane-bundle 1\nversion 1\nsequence 18446744073709551616\n", "malformed"},
  };
  for (const Case& c : cases) {
    // Every body gets a valid signature, so the refusal must come from ParseBody and not from the
    // signature check.
    const std::string signedText = c.body + "signature " + *SignBundleText(c.body, keys.secretHex) + "\n";
    error.clear();
    EXPECT_FALSE(BundleManifest::Parse(signedText, keys.publicHex, error)) << c.body;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Without a sequence line, as earlier publishers signed them: the oldest.
  m.sequence = 0;
  const std::string legacy = *m.Sign(keys.secretHex, error);
  EXPECT_EQ(legacy.find("sequence"), std::string::npos);
  EXPECT_EQ(BundleManifest::Parse(legacy, keys.publicHex, error)->sequence, 0u);
  // The device's own copy is read without its signature.
  auto trusted = BundleManifest::ParseTrusted(text, error);
  ASSERT_TRUE(trusted) << error;
  EXPECT_EQ(trusted->sequence, 18446744073709551615ull);
  EXPECT_EQ(trusted->files.size(), 1u);

  // Without its final newline the text is refused before the signature is looked at.
  EXPECT_FALSE(BundleManifest::Parse(text.substr(0, text.size() - 1), keys.publicHex, error));
  // The key's form is checked before the signature, so the reason names the key although the text
  // is properly signed.
  EXPECT_FALSE(BundleManifest::Parse(text, "", error));
  EXPECT_NE(error.find("no provider key"), std::string::npos);
}

}  // namespace
}  // namespace corvane
