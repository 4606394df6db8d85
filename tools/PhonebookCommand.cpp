// corvane-ctl phonebook: the provider's keys and manifest, and the device's update.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/SqliteRegistryHive.h"
#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/DiagnosticSink.h"
#include "platform/system/ProtectedData.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "settings/PhonebookUpdateState.h"
#include "settings/StartupSettings.h"
#include "tools/CtlVerb.h"
#include "update/BundleManifest.h"
#include "update/BundleSigning.h"
#include "update/CurlHttpClient.h"
#include "update/PhonebookSync.h"

namespace corvane::ctl {
namespace {

namespace fs = std::filesystem;

// Makes a provider's signing keys, writes the signed list of a folder's files, and brings the
// device's phonebook up to date from a published folder. Run picks Keygen, Manifest or Sync by the
// first word. The first two work on the files named on the command line: the secret that Keygen
// writes is what Manifest signs with. Sync works on the device root, taking addresses and
// credentials from its registry hive and leaving the transfer to PhonebookSync. All three report
// failures through UserError or Usage, whose result becomes the return value.
constexpr const char kUsage[] =
    "usage: corvane-ctl phonebook keygen PUBLIC-FILE SECRET-FILE\n"
    "       corvane-ctl phonebook manifest DIR --key SECRET-FILE [--version VERSION]\n"
    "                                      [--sequence N]\n"
    "       corvane-ctl phonebook sync [--force] [--cacert FILE] [--connect-timeout SECONDS]\n"
    "                                  [--timeout SECONDS]\n"
    "\n"
    "keygen    makes the provider's Ed25519 key pair: PUBLIC-FILE (publish it in\n"
    "          the bundle as provider.pub) and SECRET-FILE (mode 0600; keep it away\n"
    "          from the published folder). Existing files are not overwritten.\n"
    "manifest  writes DIR/bundle.manifest, signed with SECRET-FILE: the version\n"
    "          (free text; default: the time, YYYYMMDDhhmmss UTC), the sequence (the\n"
    "          sequence of the DIR/bundle.manifest there plus one, 1 without one;\n"
    "          --sequence N sets it) and the name, size and SHA-256 of every file of\n"
    "          DIR except bundle.manifest, provider.pub, the quality figures\n"
    "          (quality.txt) and the provisioning files (.reg, .md, .py,\n"
    "          emulator.ini). File names must be plain: A-Z a-z 0-9 . _ + - and not\n"
    "          starting with a dot. Devices take a manifest only when its sequence\n"
    "          is above that of the one they hold.\n"
    "sync      checks the profile's PhonebookURL1, PhonebookURL2, ... in order: each\n"
    "          is the address of the published folder (http://host[:port]/path or\n"
    "          https://...; without a scheme https:// is taken), which holds\n"
    "          bundle.manifest and the files it names. An unchanged phonebook costs\n"
    "          two conditional requests (the manifest, the quality figures\n"
    "          quality.txt); changed files are fetched into\n"
    "          \\Program Files\\Nomra.download, checked against the manifest (signed by\n"
    "          the device's provider key) and the dialer's loaders, and put in place\n"
    "          all at once; while a dialer runs on the device they wait in\n"
    "          \\Program Files\\Nomra.update for its next start. A manifest with a\n"
    "          lower sequence than the device's (or none when the device's has one),\n"
    "          or with its sequence but other content, is refused; files the old set\n"
    "          listed and the new one does not are removed. PhonebookUserID and\n"
    "          PhonebookPassword (plain or protected) are sent as Basic credentials,\n"
    "          never over plain HTTP except straight to a loopback address (never\n"
    "          through a proxy). The quality figures published beside the bundle\n"
    "          (not signed; they only order fallback access points) go to\n"
    "          \\Program Files\\Nomra\\quality.txt when they begin with \"#quality 1\";\n"
    "          a missing or faulty one keeps the figures there and fails no sync.\n"
    "  --force            fetch the manifest and every file anew, and take it even\n"
    "                     when its sequence is not above the device's\n"
    "  --cacert FILE      trust these certificate authorities (also CURL_CA_BUNDLE)\n"
    "  --connect-timeout  seconds to connect (default 30)\n"
    "  --timeout          seconds for each whole transfer (default 300)\n"
    "The proxy variables http_proxy, https_proxy, no_proxy and ALL_PROXY apply.\n"
    "\n"
    "Exit 0 done (also: unchanged), 1 an error (the old phonebook stays), 2 usage.\n";

// Returns the exit code, so a failing step can print and leave in one statement.
int UserError(const std::string& message) {
  std::fprintf(stderr, "corvane-ctl phonebook: %s\n", message.c_str());
  return kExitUserError;
}

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// Writes a new file with `mode`; an existing file is an error.
bool WriteNewFile(const fs::path& path, const std::string& text, mode_t mode) {
  // O_EXCL makes the test for an existing file and its creation one step, so a file that appears
  // after Keygen's own check is still not overwritten. open reduces the mode by the umask; the
  // fchmod below sets exactly the one asked for.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  ::fchmod(fd, mode);
  // A short write counts as a failure too, since a key cut off in the middle is of no use.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // fsync stands to the left of && so that it runs even after a failed write; close below is
  // placed first for the same reason, so the descriptor is released on this path as well.
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

// w[0] is the public file and w[1] the secret one.
int Keygen(const std::vector<std::string>& w) {
  if (w.size() != 2) return Usage();
  std::error_code ec;
  for (const auto& f : w) {
    // Both names are checked before a key is made, so a leftover of either file stops the command
    // before anything is written.
    if (fs::exists(f, ec)) return UserError(f + " exists; not overwritten");
  }
  auto pair = GenerateBundleKeyPair();
  if (!pair) return UserError("the signing library cannot start");
  // The secret goes first: if it cannot be written, no public key is left behind that nobody can
  // sign for.
  if (!WriteNewFile(w[1], pair->secretHex + "\n", 0600)) return UserError("cannot write " + w[1]);
  if (!WriteNewFile(w[0], pair->publicHex + "\n", 0644)) return UserError("cannot write " + w[0]);
  std::printf("public key %s written to %s; secret key (0600) to %s\n", pair->publicHex.c_str(), w[0].c_str(),
              w[1].c_str());
  return kExitOk;
}

// Picks out the files of the folder that the manifest must not list. The manifest itself has to be
// among them, as it cannot hold its own hash. The comparison is exact, so "notes.md" is left out
// but "notes.MD" is not.
bool IsProvisioningOnly(const fs::path& file) {
  const std::string ext = file.extension().string();
  const std::string name = file.filename().string();
  return ext == ".reg" || ext == ".md" || ext == ".py" || name == "emulator.ini" || name == "provider.pub" ||
         name == BundleManifest::kFileName || name == BundleManifest::kQualityFiguresName;
}

// UTC, so versions made in different time zones sort by time: 10:00:00 on 18 December 2026 gives
// 20261218100000.
std::string TimeVersion() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
  return text;
}

// A sequence given on the command line: 1 or more, decimal.
std::optional<std::uint64_t> Sequence(const std::string& text) {
  // from_chars takes no spaces or signs for an unsigned value and reports overflow instead of
  // wrapping. The test of at against end refuses trailing text such as "12x".
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || at != end || v == 0) return std::nullopt;
  return v;
}

// Checks the folder and key, settles the sequence, hashes the files in name order, then signs and
// writes. The manifest is written last, so an error in any earlier step leaves the previous one as
// it was.
int Manifest(const std::vector<std::string>& w) {
  std::optional<fs::path> dir, keyFile;
  std::string version;
  std::optional<std::uint64_t> sequence;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] == "--key" && i + 1 < w.size()) {
      keyFile = w[++i];
    } else if (w[i] == "--version" && i + 1 < w.size()) {
      version = w[++i];
    } else if (w[i] == "--sequence" && i + 1 < w.size()) {
      sequence = Sequence(w[++i]);
      // A bad number ends here; going on with an empty sequence would quietly choose one from the
      // old manifest.
      if (!sequence) return Usage();
    } else if (!w[i].empty() && w[i][0] != '-' && !dir) {
      dir = w[i];
    } else {
      return Usage();
    }
  }
  // The key has no default, so both the folder and --key are required.
  if (!dir || !keyFile) return Usage();
  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) return UserError("not a folder: " + dir->string());
  // Resolving links and ".." first means that a key named by a roundabout path into the folder is
  // recognised too. Comparing the direct parent is enough to keep it out of the list, as
  // subfolders are not entered below.
  const fs::path keyAbs = fs::weakly_canonical(*keyFile, ec);
  if (keyAbs.parent_path() == fs::weakly_canonical(*dir, ec))
    return UserError("the secret key lies in the folder to publish; keep it elsewhere");
  std::string secret;
  if (!ReadFileBytes(*keyFile, secret)) return UserError("cannot read " + keyFile->string());

  const fs::path out = *dir / BundleManifest::kFileName;
  if (!sequence) {
    // The folder's last publication, whoever signed it; none starts at 1.
    std::string previous, error;
    if (!ReadFileBytes(out, previous)) {
      // A manifest that exists but cannot be read must not be taken for a missing one: starting
      // again at 1 would give a sequence that devices holding a higher one refuse.
      if (fs::exists(out, ec)) return UserError("cannot read " + out.string());
      sequence = 1;
    } else if (auto last = BundleManifest::ParseTrusted(previous, error)) {
      // Adding one to the highest value would wrap round to 0.
      if (last->sequence == std::numeric_limits<std::uint64_t>::max())
        return UserError(out.string() + " has the highest sequence there is");
      // A manifest with sequence 7 is followed by 8.
      sequence = last->sequence + 1;
    } else {
      return UserError(out.string() + " holds no sequence to follow (" + error + "); give --sequence N");
    }
  }

  BundleManifest m;
  m.version = version.empty() ? TimeVersion() : version;
  m.sequence = *sequence;
  std::vector<fs::path> entries;
  // The paths are collected before they are used, because a directory is read in no particular
  // order. If the folder cannot be opened the loop does not run and ec tells why.
  for (const auto& e : fs::directory_iterator(*dir, ec)) entries.push_back(e.path());
  if (ec) return UserError("cannot read " + dir->string());
  // Sorting makes the same files give the same list on each run.
  std::sort(entries.begin(), entries.end());
  for (const auto& file : entries) {
    // Folders and other special entries are passed over; a link to a regular file counts as one.
    if (!fs::is_regular_file(file, ec) || IsProvisioningOnly(file)) continue;
    const std::string name = file.filename().string();
    // A name that does not qualify stops the command; skipping it would publish a folder with a
    // file that devices never learn of.
    if (!BundleManifest::IsPlainBundleName(name))
      return UserError("not a plain bundle file name (or one a bundle may not replace): " + name);
    std::string bytes;
    if (!ReadFileBytes(file, bytes)) return UserError("cannot read " + file.string());
    if (bytes.size() > BundleManifest::kMaxFileBytes) return UserError(name + " is too large for a bundle");
    // Size and hash come from the same bytes in memory, so they agree even if the file changes
    // meanwhile.
    m.files.push_back({name, bytes.size(), Sha256Hex(bytes)});
  }
  if (m.files.empty()) return UserError("no bundle files in " + dir->string());
  std::string error;
  // Keygen ends the key with a line end, which has to be trimmed before signing.
  auto text = m.Sign(TrimKeyText(secret), error);
  if (!text) return UserError(error + " (" + keyFile->string() + ")");
  if (!WriteFileAtomically(out, *text, 0644)) return UserError("cannot write " + out.string());
  std::printf("%s: version %s, sequence %llu, %zu files\n", out.c_str(), m.version.c_str(),
              static_cast<unsigned long long>(m.sequence), m.files.size());
  return kExitOk;
}

// Takes 1 to 86400 seconds, a full day. Comparing end with the start catches text without digits,
// and *end catches a rest such as "30s". A number too large for strtol comes back as the largest
// long, which the upper limit refuses.
std::optional<long> Seconds(const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || v <= 0 || v > 86400) return std::nullopt;
  return v;
}

// A one-line bar on standard error, redrawn in place.
void DrawProgress(const std::string& name, std::uint64_t received, std::uint64_t total) {
  const int width = 30;
  // A total of 0 means that the size is not known and draws an empty bar. Multiplying before
  // dividing keeps the fraction: 50 of 200 bytes fill 50 * 30 / 200 = 7 places, and the line below
  // gives 25 percent. min holds the bar at full width, so the count of spaces cannot go negative.
  const int filled = total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(received, total) * width / total);
  const int percent = total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(received, total) * 100 / total);
  // \r goes back to the start of the line, and the name is padded or cut to 24 characters, so a
  // short name fully covers a longer one drawn before.
  std::fprintf(stderr, "\r[%s%s] %3d%% %-24.24s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(width - filled), ' ').c_str(), percent, name.c_str());
  std::fflush(stderr);
}

// Reads the options, then the device's settings, runs the sync and reports one of four outcomes:
// failed, unchanged, put in place, or staged. Everything the sync works with is a local of this
// function and lives until it has returned.
int Sync(const std::vector<std::string>& w) {
  PhonebookSyncOptions options;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const bool hasValue = i + 1 < w.size();
    if (w[i] == "--force") {
      options.force = true;
    } else if (w[i] == "--cacert" && hasValue) {
      options.caFile = w[++i];
    } else if ((w[i] == "--timeout" || w[i] == "--connect-timeout") && hasValue) {
      // The value is read ahead without moving i, because w[i] is needed once more below to choose
      // which timeout to set.
      auto s = Seconds(w[i + 1]);
      if (!s) return Usage();
      (w[i] == "--timeout" ? options.transferTimeoutSeconds : options.connectTimeoutSeconds) = *s;
      ++i;
    } else {
      return Usage();
    }
  }
  DeviceRoot root = DeviceRoot::FromEnvironment();
  std::error_code ec;
  // Checked before the hive is opened, so a wrong CORVANE_ROOT is reported as that and not as a
  // registry error.
  if (!fs::is_directory(root.Root(), ec)) return UserError("no device root at " + root.Root().string());
  auto hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) return UserError("cannot open the registry hive " + root.HivePath().string());
  SodiumProtectedData protector(SodiumProtectedData::DefaultKeyDir());
  StartupSettings settings(*hive, protector);
  settings.Load();
  const CustomerProfile& customer = settings.customer;
  options.urls = customer.phonebookUrls;
  options.user = customer.phonebookUserId;
  options.password = customer.phonebookPassword;
  // The password may be stored plain or protected. One that cannot be unprotected ends the command
  // here, before any request, so the protected text is not sent as if it were the password.
  if (ProtectedData::LooksProtected(options.password)) {
    auto plain = protector.Unprotect(options.password);
    if (!plain) return UserError("the phonebook password is protected for another user or damaged");
    options.password = *plain;
  }
  // Without a terminal no callback is set, which keeps the redrawn bar out of logs and pipes.
  const bool bar = ::isatty(STDERR_FILENO) == 1;
  bool drew = false;
  if (bar) {
    // drew is captured by reference and outlives the run; it records whether a bar was really
    // drawn, as the callback may not be called at all.
    options.progress = [&drew](const std::string& name, std::uint64_t received, std::uint64_t total) {
      DrawProgress(name, received, total);
      drew = true;
    };
  }
  // Built from the loaded profile, so settings.Load has to come first.
  PhonebookUpdateState state(*hive, settings.profile);
  state.Load();
  CurlHttpClient http;
  SystemClock clock;
  PhonebookSync sync(root, http, state, clock, DefaultDiagnostics());
  PhonebookSyncResult result = sync.Run(options);
  // The bar leaves the cursor on its own line; this ends that line before a message or result
  // follows.
  if (drew) std::fputs("\n", stderr);
  // Tested first, as the outcomes below apply to a successful run only.
  if (!result.ok) return UserError(result.reason + "; the phonebook stays as it was");
  if (result.unchanged) {
    // An empty lastVersion is shown as "as provisioned". The last argument adds the plural s
    // unless there was exactly one request.
    std::printf("phonebook unchanged at %s (version %s; %d request%s)\n", result.url.c_str(),
                state.lastVersion.empty() ? "as provisioned" : state.lastVersion.c_str(), result.requests,
                result.requests == 1 ? "" : "s");
  } else if (result.swapped) {
    std::printf("phonebook version %s from %s put in place (%d requests)\n", result.version.c_str(),
                result.url.c_str(), result.requests);
  } else {
    std::printf("phonebook version %s from %s staged; a dialer runs on the device: its next start puts it in place\n",
                result.version.c_str(), result.url.c_str());
  }
  return kExitOk;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  // Help is honoured anywhere on the line and before any command starts, so "sync --help" touches
  // neither the network nor the device.
  for (const auto& a : args) {
    if (IsHelp(a)) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
  }
  // The command word is dropped, so the three functions count their own arguments from 0.
  std::vector<std::string> words(args.begin() + 1, args.end());
  if (args[0] == "keygen") return Keygen(words);
  if (args[0] == "manifest") return Manifest(words);
  if (args[0] == "sync") return Sync(words);
  return Usage();
}

// Hands Run to the program under the word phonebook; Run has no other caller here.
CtlVerbRegistration reg({"phonebook", "provider keys and manifests; update the device's phonebook", &Run});

}  // namespace
}  // namespace corvane::ctl
