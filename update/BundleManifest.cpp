/*
 * Reads and writes the signed text that lists a bundle's files. Parse cuts the text at its last
 * signature line, verifies the part before it and only then hands that part to ParseBody;
 * ParseTrusted makes the same cut but goes straight to ParseBody. Sign builds the body in the form
 * ParseBody accepts and appends the signature. A refusal returns nullopt with the reason in the
 * error text, and no partly filled manifest gets out.
 */
#include "update/BundleManifest.h"

#include <charconv>

#include "platform/system/TextFormat.h"
#include "update/BundleSigning.h"

namespace corvane {
namespace {

constexpr std::string_view kHeader = "corvane-bundle 1";

// Folds only A-Z, by hand, so the result does not depend on the locale.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

// Upper-case digits are refused, so a hash has a single spelling and can be compared as plain
// text.
bool IsHex64(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Twenty digits is the length of the largest 64-bit value, 18446744073709551615. A larger number
// of the same length passes here and is refused by the conversion in ParseBody.
bool IsDecimal(std::string_view s) {
  if (s.empty() || s.size() > 20) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Splits at every single space and keeps empty words: "a  b" gives "a", "" and "b", and an empty
// line gives one empty word. Doubled or trailing spaces therefore change the word count, and
// ParseBody refuses the line. The views point into the caller's text.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos <= line.size()) {
    std::size_t sp = line.find(' ', pos);
    if (sp == std::string_view::npos) sp = line.size();
    out.push_back(line.substr(pos, sp - pos));
    pos = sp + 1;
  }
  return out;
}

}  // namespace

bool BundleManifest::IsPlainBundleName(std::string_view name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  // Space is not in the set, and must not be: ParseBody splits its lines at spaces, so a name
  // holding one could not be read back.
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  for (std::string_view reserved :
       {std::string_view(kFileName), std::string_view("provider.pub"), std::string_view(kQualityFiguresName),
        std::string_view("Flowmark.exe"), std::string_view("Thruput.dat"), std::string_view("Thruput.tmp")}) {
    if (EqualsNoCaseAscii(name, reserved)) return false;
  }
  // The closing dot matters: "Thruput.dat.lock" is refused, while "Thruput.data" is an ordinary
  // name.
  return !StartsNoCase(name, "Thruput.dat.");
}

bool BundleManifest::IsValidVersion(std::string_view version) {
  if (version.empty() || version.size() > 64) return false;
  for (char c : version) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Matches the exact case. The pointer leads into `files` and is no longer valid once that vector
// grows or the manifest goes away.
const BundleManifest::File* BundleManifest::Find(std::string_view name) const {
  for (const File& f : files) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::optional<BundleManifest> BundleManifest::Parse(std::string_view text, std::string_view publicKeyHex,
                                                    std::string& error) {
  // The signature first: nothing of an unsigned text is looked at further.
  const std::size_t sigAt = text.rfind("\nsignature ");
  if (sigAt == std::string_view::npos || text.empty() || text.back() != '\n') {
    error = "the manifest has no signature";
    return std::nullopt;
  }
  // The body keeps the newline that begins the marker, because the signature covers it.
  const std::string_view body = text.substr(0, sigAt + 1);
  // The marker is 11 characters: the newline, "signature" and a space. As the marker ends in a
  // space and the text in a newline, at least that newline is left to be removed.
  std::string_view signature = text.substr(sigAt + 11);
  signature.remove_suffix(1);
  if (!IsBundlePublicKey(publicKeyHex)) {
    error = "the device has no provider key (corvane-ctl device init takes it from the bundle's provider.pub)";
    return std::nullopt;
  }
  if (!VerifyBundleText(body, signature, publicKeyHex)) {
    error = "the manifest's signature is not valid for the provider's key";
    return std::nullopt;
  }

  return ParseBody(body, error);
}

// The signature line serves only to find the end of the body. ParseBody's rules still apply, so a
// malformed line is refused here too.
std::optional<BundleManifest> BundleManifest::ParseTrusted(std::string_view text, std::string& error) {
  const std::size_t sigAt = text.rfind("\nsignature ");
  if (sigAt == std::string_view::npos) {
    error = "the manifest has no signature";
    return std::nullopt;
  }
  return ParseBody(text.substr(0, sigAt + 1), error);
}

// The header must be the first line; the others may come in any order. A second version or
// sequence line fails its condition and falls through to the malformed case, as does an unknown or
// empty line.
std::optional<BundleManifest> BundleManifest::ParseBody(std::string_view body, std::string& error) {
  BundleManifest m;
  std::size_t pos = 0;
  int lineNo = 0;
  bool haveVersion = false, haveSequence = false;
  while (pos < body.size()) {
    const std::size_t nl = body.find('\n', pos);
    // Both callers cut the body just after a newline, so one is always found here.
    const std::string_view line = body.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    const std::vector<std::string_view> w = Words(line);
    if (lineNo == 1) {
      if (line != kHeader) {
        error = "not a bundle manifest (first line)";
        return std::nullopt;
      }
    } else if (w.size() == 2 && w[0] == "version" && !haveVersion && IsValidVersion(w[1])) {
      m.version = std::string(w[1]);
      haveVersion = true;
    } else if (w.size() == 2 && w[0] == "sequence" && !haveSequence && IsDecimal(w[1])) {
      auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), m.sequence);
      // Overflow shows in `ec`, and characters left unread show in `end`.
      if (ec != std::errc() || end != w[1].data() + w[1].size()) {
        error = Format("line %d of the manifest is malformed", lineNo);
        return std::nullopt;
      }
      haveSequence = true;
    } else if (w.size() == 4 && w[0] == "file") {
      File f;
      if (!IsPlainBundleName(w[1])) {
        // The word is a view without a closing zero, so the format needs its length.
        error = Format("the manifest names \"%.*s\", which is not a plain file name of the bundle",
                       static_cast<int>(w[1].size()), w[1].data());
        return std::nullopt;
      }
      f.name = std::string(w[1]);
      auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), f.size);
      // No IsDecimal check is needed before this: for an unsigned target from_chars takes no minus
      // sign, so "-1" fails, and "12x" stops before the end of the word.
      if (ec != std::errc() || end != w[2].data() + w[2].size() || f.size > kMaxFileBytes || !IsHex64(w[3])) {
        error = Format("line %d of the manifest is malformed", lineNo);
        return std::nullopt;
      }
      f.sha256 = std::string(w[3]);
      // Names differing only in case count as the same file, so "a.txt" and "A.TXT" cannot both be
      // listed.
      for (const File& other : m.files) {
        if (EqualsNoCaseAscii(other.name, f.name)) {
          error = "the manifest names " + f.name + " twice";
          return std::nullopt;
        }
      }
      m.files.push_back(std::move(f));
      // Checked after the file is added, so 256 files pass and the 257th refuses the manifest.
      if (m.files.size() > kMaxFiles) {
        error = "the manifest names too many files";
        return std::nullopt;
      }
    } else {
      error = Format("line %d of the manifest is malformed", lineNo);
      return std::nullopt;
    }
  }
  if (!haveVersion) {
    error = "the manifest has no version";
    return std::nullopt;
  }
  return m;
}

std::optional<std::string> BundleManifest::Sign(std::string_view secretKeyHex, std::string& error) const {
  if (!IsValidVersion(version)) {
    error = "the version must be 1 to 64 of A-Z a-z 0-9 . _ -";
    return std::nullopt;
  }
  std::string body = std::string(kHeader) + "\nversion " + version + "\n";
  // Without the line ParseBody leaves the sequence at its default 0, so the value survives the
  // round trip.
  if (sequence != 0) body += "sequence " + std::to_string(sequence) + "\n";
  for (const File& f : files) {
    if (!IsPlainBundleName(f.name)) {
      error = "not a plain bundle file name: " + f.name;
      return std::nullopt;
    }
    body += "file " + f.name + " " + std::to_string(f.size) + " " + f.sha256 + "\n";
  }
  // The signed body ends with its last newline, exactly the part Parse cuts out again to verify.
  auto sig = SignBundleText(body, secretKeyHex);
  if (!sig) {
    error = "the secret key is malformed";
    return std::nullopt;
  }
  return body + "signature " + *sig + "\n";
}

}  // namespace corvane
