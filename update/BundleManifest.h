#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The signed list of a published phonebook bundle, kept as "bundle.manifest"
// beside the files it names:
//
//   corvane-bundle 1
//   version VERSION
//   sequence SEQUENCE
//   file NAME SIZE SHA256
//   ...
//   signature SIGNATURE
//
// Lines end in "\n" alone. VERSION is 1 to 64 of [A-Za-z0-9._-], free text
// for people; SEQUENCE orders the publications (decimal, growing with each
// one; a manifest without the line, as earlier publishers wrote them, is
// older than any with it); NAME a plain
// file name (see IsPlainBundleName); SIZE decimal bytes; SHA256 64 hex
// digits; SIGNATURE the Ed25519 signature (128 hex digits) of every byte
// before the signature line, by the provider's key. Anything else refuses
// the whole manifest.
class BundleManifest {
 public:
  static constexpr const char* kFileName = "bundle.manifest";
  // The quality figures published beside the bundle: never part of it (they
  // change daily and need no signature), so no manifest may name them.
  static constexpr const char* kQualityFiguresName = "quality.txt";
  // No bundle file is larger.
  static constexpr std::uint64_t kMaxFileBytes = 64ull * 1024 * 1024;
  static constexpr std::size_t kMaxFiles = 256;

  struct File {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;  // lower-case hex
  };

  // The manifest in `text` when it is well formed and signed by `publicKeyHex`;
  // otherwise nullopt and the reason in `error`.
  static std::optional<BundleManifest> Parse(std::string_view text, std::string_view publicKeyHex,
                                             std::string& error);
  // The signed text; nullopt for a bad key, version or file name (`error` says which).
  std::optional<std::string> Sign(std::string_view secretKeyHex, std::string& error) const;

  // A manifest the device took earlier (its signature was checked when it
  // came): read without checking the signature again.
  static std::optional<BundleManifest> ParseTrusted(std::string_view text, std::string& error);

  // A plain file name: 1 to 100 of [A-Za-z0-9._+-], not starting with "." (so
  // no "..", no folder, nothing absolute), and none of the names the bundle
  // may never replace: the manifest itself, the provider's key, the quality
  // figures, the agent's
  // link and its files ("Thruput.dat", "Thruput.tmp" and every
  // "Thruput.dat.*"). Compared without regard to case.
  static bool IsPlainBundleName(std::string_view name);
  static bool IsValidVersion(std::string_view version);

  const File* Find(std::string_view name) const;

  std::string version;
  std::uint64_t sequence = 0;  // 0: none (the oldest); Sign writes no line for it
  std::vector<File> files;

 private:
  // The lines before the signature line.
  static std::optional<BundleManifest> ParseBody(std::string_view body, std::string& error);
};

}  // namespace corvane
