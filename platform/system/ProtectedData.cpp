/*
 * Encrypts secrets with libsodium's secretbox and writes them as printable text, and does the
 * reverse. Protect and Unprotect both go through LoadKey, which reads the key file into key_ on
 * first use and makes the file when it is missing. The text is the prefix followed by the Base64
 * of nonce, authentication tag and ciphertext. Unprotect checks the form of the text before it
 * asks for the key, so malformed text neither reads nor creates one.
 */
#include "platform/system/ProtectedData.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace corvane {

namespace {

constexpr std::string_view kPrefix = "cvp1:";
constexpr const char* kKeyFileName = "protect.key";
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

bool ReadExactly(const std::filesystem::path& file, SecretText& out, std::size_t size) {
  out.Clear();
  // The extra byte asked for below has to fit the buffer too, so `size` may be at most kCapacity -
  // 1.
  if (!out.Usable() || size + 1 > SecretText::kCapacity) return false;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  std::size_t have = 0;
  while (have < size + 1) {
    // A read may return less than asked, hence the loop. For a 32-byte key up to 33 bytes are
    // requested, and `have` ends at 32 only when the file is exactly that long.
    ssize_t n = ::read(fd, out.Buffer() + have, size + 1 - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // One byte more than the key would be a foreign file: refuse it.
  if (have != size) {
    out.Clear();
    return false;
  }
  out.SetSize(size);
  return true;
}

// Writes a fresh key to a private temporary file and links it into place, so
// that a concurrent process sees either no key file or a whole one, and the
// first key made wins.
void CreateKeyFile(const std::filesystem::path& dir, const std::filesystem::path& file) {
  unsigned char key[crypto_secretbox_KEYBYTES];
  crypto_secretbox_keygen(key);
  std::string temp = (dir / ".protect.key-XXXXXX").string();
  // mkstemp writes the chosen name into `temp`, which the link and unlink below rely on. The file
  // is in the key's own folder because a hard link cannot cross file systems.
  int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0) {
    sodium_memzero(key, sizeof key);
    return;
  }
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  bool ok = true;
  while (done < sizeof key) {
    ssize_t n = ::write(fd, key + done, sizeof key - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  sodium_memzero(key, sizeof key);
  // The bytes must be on disk before the key's name appears, or a crash could leave a damaged key
  // under it.
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that the descriptor is closed even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  // link fails when the name exists, whereas rename would replace a key already in use.
  if (ok) ::link(temp.c_str(), file.c_str());  // EEXIST: another process was first
  ::unlink(temp.c_str());
}

}  // namespace

bool ProtectedData::LooksProtected(std::string_view text) {
  return text.substr(0, kPrefix.size()) == kPrefix;
}

SodiumProtectedData::SodiumProtectedData(std::filesystem::path keyDir) : keyDir_(std::move(keyDir)) {}

std::filesystem::path SodiumProtectedData::DefaultKeyDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "corvane";
  const char* home = std::getenv("HOME");
  std::filesystem::path base = (home != nullptr && home[0] != '\0') ? home : "/";
  return base / ".config" / "corvane";
}

bool SodiumProtectedData::LoadKey() {
  if (key_.Size() == crypto_secretbox_KEYBYTES) return true;
  // sodium_init returns 1 when it has run before, so only a negative result is a failure.
  if (sodium_init() < 0) return false;
  std::error_code ec;
  if (!std::filesystem::is_directory(keyDir_, ec)) {
    if (keyDir_.has_parent_path()) std::filesystem::create_directories(keyDir_.parent_path(), ec);
    if (::mkdir(keyDir_.c_str(), 0700) == 0) {
      ::chmod(keyDir_.c_str(), 0700);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  const std::filesystem::path file = keyDir_ / kKeyFileName;
  if (ReadExactly(file, key_, crypto_secretbox_KEYBYTES)) return true;
  // Only a missing key is made anew; a damaged one is left for the user to
  // look at, since replacing it would lose every secret protected with it.
  if (::access(file.c_str(), F_OK) == 0 || errno != ENOENT) return false;
  CreateKeyFile(keyDir_, file);
  // Reads the file back instead of keeping the generated key: if another process linked its key
  // first, that one counts.
  return ReadExactly(file, key_, crypto_secretbox_KEYBYTES);
}

std::optional<std::string> SodiumProtectedData::Protect(std::string_view secret) {
  if (!LoadKey()) return std::nullopt;
  // A 10-byte secret gives 24 + 16 + 10 = 50 bytes, which become 68 Base64 characters and, with
  // the prefix, a text of 73.
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(box.data());
  // A nonce must not repeat under the same key. A fresh one also makes the same secret give a
  // different text each time.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nonce,
                        reinterpret_cast<const unsigned char*>(key_.View().data()));
  std::string text(kPrefix);
  std::string encoded(sodium_base64_ENCODED_LEN(box.size(), kBase64), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(box.data()),
                    box.size(), kBase64);
  encoded.resize(encoded.size() - 1);  // the terminator
  text += encoded;
  return text;
}

std::optional<std::string> SodiumProtectedData::Unprotect(std::string_view text) {
  if (!LooksProtected(text)) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  // Base64 decodes to fewer bytes than it has characters, so this is room enough.
  std::string box(text.size(), '\0');
  std::size_t boxSize = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), text.data(),
                        text.size(), nullptr, &boxSize, &end, kBase64) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  // Without this check the unsigned subtractions below would wrap. A box of exactly this size
  // holds an empty secret.
  if (boxSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  if (!LoadKey()) return std::nullopt;
  const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
  const std::size_t cipherSize = boxSize - crypto_secretbox_NONCEBYTES;
  std::string secret(cipherSize - crypto_secretbox_MACBYTES, '\0');
  // The tag is verified here, so an altered text or another key ends in nullopt rather than in
  // garbage.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(secret.data()),
                                 nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
                                 reinterpret_cast<const unsigned char*>(key_.View().data())) != 0) {
    return std::nullopt;
  }
  return secret;
}

}  // namespace corvane
