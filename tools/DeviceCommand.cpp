// corvane-ctl device: provisions a device root from a provider bundle.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/RegFile.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/LineDialingLocation.h"
#include "platform/remote/RasRecords.h"
#include "platform/remote/backend/RemoteBackend.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ProtectedData.h"
#include "platform/system/SecretText.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "settings/PhonebookUpdateState.h"
#include "tools/CtlVerb.h"
#include "update/BundleSigning.h"

namespace corvane::ctl {
namespace {

namespace fs = std::filesystem;

constexpr const char kUsage[] =
    "usage: corvane-ctl device init DIR [--from BUNDLE] [--force] [--linux] [--user NAME [--password -]]\n"
    "\n"
    "Provisions the device root DIR from a provider bundle: the bundle's data files\n"
    "and dial-up scripts go to \"\\Program Files\\Nomra\\\", its emulator.ini to\n"
    "\"\\Windows\\\", its .reg files are imported into the registry hive (in name\n"
    "order), its provider.pub (the provider's key for signed phonebook updates) into\n"
    "the hive, and \"\\Program Files\\Nomra\\Flowmark.exe\" becomes a link to the built\n"
    "flowmark program (CORVANE_FLOWMARK, else flowmark beside corvane-ctl). The\n"
    "hive gets the platform's default dialing location (ControlPanel\\Dial\\Locations)\n"
    "unless a .reg file brings one.\n"
    "\n"
    "  --from BUNDLE    the bundle folder; default CORVANE_BUNDLE, else the\n"
    "                   repository's examples/device found above corvane-ctl,\n"
    "                   else the sample bundle installed at\n"
    "                   " CORVANE_INSTALLED_BUNDLE " from corvane-ctl's folder\n"
    "  --force          provision over an existing device: its hive, program\n"
    "                   folder, emulator.ini, device.ini and bookmarks are\n"
    "                   replaced; nothing else of DIR is touched\n"
    "  --linux          dial through this machine's serial lines and pppd instead\n"
    "                   of the emulated handheld (\"\\Windows\\device.ini\")\n"
    "  --user NAME      the login name of the device's user (userpref.ini)\n"
    "  --password -     read that user's password (the first line of standard\n"
    "                   input, at most 256 characters) and store it protected,\n"
    "                   with \"save password\" on\n"
    "\n"
    "Exit 0 provisioned, 1 an error (nothing is overwritten without --force).\n";

constexpr const char kProgramFolder[] = "\\Program Files\\Nomra";
constexpr const char kAgentLink[] = "\\Program Files\\Nomra\\Flowmark.exe";
constexpr const char kEmulatorFile[] = "\\Windows\\emulator.ini";
// The provider's public key for the phonebook update; it goes to the hive.
constexpr const char kProviderKeyFile[] = "provider.pub";
// The "Login" section that the user preferences load from.
constexpr const char kLoginKey[] = "software\\Nomra\\NomraDialer\\userpref.ini\\Login";

// Returns the exit code, so a failing step can print its message and leave in one statement.
int UserError(const std::string& message) {
  std::fprintf(stderr, "corvane-ctl device: %s\n", message.c_str());
  return kExitUserError;
}

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// An unreadable link gives an empty path. The bundle search then finds nothing, and the agent path
// becomes plain "flowmark", relative to the current folder.
fs::path ExecutableDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

std::optional<fs::path> DefaultBundle() {
  if (const char* env = std::getenv("CORVANE_BUNDLE"); env != nullptr && env[0] != '\0') return fs::path(env);
  // build/bin/corvane-ctl in a checkout: the bundle is a few folders up.
  const fs::path programDir = ExecutableDir();
  fs::path dir = programDir;
  for (int up = 0; up < 5 && !dir.empty(); ++up) {
    std::error_code ec;
    if (fs::is_regular_file(dir / "examples" / "device" / "cepbook.txt", ec)) return dir / "examples" / "device";
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  // An installed corvane-ctl: the sample bundle under the data folder, found
  // from the program's own place so that a relocated tree works too.
  std::error_code ec;
  const fs::path installed = (programDir / CORVANE_INSTALLED_BUNDLE).lexically_normal();
  if (!programDir.empty() && fs::is_regular_file(installed / "cepbook.txt", ec)) return installed;
  return std::nullopt;
}

fs::path AgentProgram() {
  if (const char* env = std::getenv("CORVANE_FLOWMARK"); env != nullptr && env[0] != '\0') return fs::path(env);
  return ExecutableDir() / "flowmark";
}

// nullopt means the file could not be read; an empty file gives an empty string, which callers
// accept.
std::optional<std::string> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Files of the bundle that are provisioning input rather than device files.
bool IsBundleOnly(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".reg" || ext == ".md" || ext == ".py" || file.filename() == "emulator.ini" ||
         file.filename() == kProviderKeyFile;
}

struct Options {
  fs::path dir;
  std::optional<fs::path> bundle;
  bool force = false;
  bool useLinux = false;
  std::optional<std::string> user;
  bool passwordFromStdin = false;
};

// Words after "init"; nullopt for a usage error.
std::optional<Options> ParseInit(const std::vector<std::string>& words) {
  Options o;
  bool haveDir = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // An option that needs a value but stands last matches no branch above the final one, and so
    // ends as a usage error.
    const bool hasValue = i + 1 < words.size();
    if (w == "--force") {
      o.force = true;
    } else if (w == "--linux") {
      o.useLinux = true;
    } else if (w == "--from" && hasValue) {
      o.bundle = fs::path(words[++i]);
    } else if (w == "--user" && hasValue) {
      o.user = words[++i];
    } else if (w == "--password" && hasValue && words[i + 1] == "-") {
      // The lone "-" is the one accepted value, so a password typed on the command line is refused
      // as a usage error.
      o.passwordFromStdin = true;
      ++i;
    } else if (!w.empty() && w[0] != '-' && !haveDir) {
      o.dir = fs::path(w);
      haveDir = true;
    } else {
      return std::nullopt;
    }
  }
  // A password without a user name would have no login to belong to.
  if (!haveDir || (o.passwordFromStdin && !o.user)) return std::nullopt;
  return o;
}

// What a forced provisioning replaces; nothing else of DIR is touched.
bool ClearDevice(const DeviceRoot& root, std::string& failed) {
  const fs::path hive = root.HivePath();
  const std::vector<fs::path> items = {hive, fs::path(hive.string() + "-wal"), fs::path(hive.string() + "-shm"),
                                       fs::path(hive.string() + "-journal"), root.Map(kProgramFolder),
                                       root.Map(kEmulatorFile), root.Map(kDeviceIniPath),
                                       root.Map("bookmark.ini"), root.Map("\\Program Files\\Nomra.update"),
                                       root.Map("\\Program Files\\Nomra.download"),
                                       root.Map("\\Program Files\\Nomra.backup"),
                                       root.Map("\\Program Files\\Nomra.journal")};
  for (const auto& item : items) {
    std::error_code ec;
    fs::remove_all(item, ec);
    if (ec) {
      failed = item.string();
      return false;
    }
  }
  return true;
}

// Success is judged by the folder being there afterwards, so one that already exists is fine.
bool MakeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

int Init(const Options& o) {
  std::optional<fs::path> bundle = o.bundle ? o.bundle : DefaultBundle();
  if (!bundle) return UserError("no bundle found; give --from BUNDLE (or set CORVANE_BUNDLE)");
  std::error_code ec;
  if (!fs::is_regular_file(*bundle / "cepbook.txt", ec))
    return UserError("not a provider bundle (no cepbook.txt): " + bundle->string());

  // Everything is read and checked before the device is touched.
  std::vector<fs::path> deviceFiles;
  std::vector<std::pair<fs::path, RegFile>> regFiles;
  std::optional<std::string> emulator;
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(*bundle, ec)) entries.push_back(entry.path());
  if (ec) return UserError("cannot read the bundle " + bundle->string());
  std::sort(entries.begin(), entries.end());
  for (const auto& file : entries) {
    if (!fs::is_regular_file(file, ec)) continue;
    if (file.extension() == ".reg") {
      auto bytes = ReadWhole(file);
      if (!bytes) return UserError("cannot read " + file.string());
      RegFileError error;
      auto parsed = RegFile::Parse(*bytes, error);
      if (!parsed) {
        std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), error.line, error.message.c_str());
        return kExitUserError;
      }
      regFiles.emplace_back(file, std::move(*parsed));
    } else if (file.filename() == "emulator.ini") {
      emulator = ReadWhole(file);
      if (!emulator) return UserError("cannot read " + file.string());
    } else if (!IsBundleOnly(file)) {
      deviceFiles.push_back(file);
    }
  }
  std::optional<std::string> providerKey;
  if (fs::is_regular_file(*bundle / kProviderKeyFile, ec)) {
    auto text = ReadWhole(*bundle / kProviderKeyFile);
    if (!text || !IsBundlePublicKey(TrimKeyText(*text)))
      return UserError("the bundle's provider.pub is not a public key (corvane-ctl phonebook keygen makes one)");
    providerKey = TrimKeyText(*text);
  }
  const fs::path agent = AgentProgram();
  if (access(agent.c_str(), X_OK) != 0)
    return UserError("no flowmark program at " + agent.string() + " (build it, or set CORVANE_FLOWMARK)");
  SecretText password;  // out of swap and core files, wiped when done
  if (o.passwordFromStdin && !ReadSecretLine(STDIN_FILENO, password))
    return UserError("no password on standard input (or one longer than 1024 bytes)");
  if (CharCount(password.View()) > kRasMaxPassword)
    return UserError(Format("a password holds at most %zu characters", kRasMaxPassword));

  DeviceRoot root(o.dir);
  if (root.IsProvisioned() && !o.force)
    return UserError("a device is already provisioned at " + o.dir.string() + "; give --force to replace it");
  if (!root.EnsureExists()) return UserError("cannot create " + o.dir.string());
  if (o.force) {
    std::string failed;
    if (!ClearDevice(root, failed)) return UserError("cannot remove " + failed);
  }

  const fs::path program = root.Map(kProgramFolder);
  if (!MakeFolder(program)) return UserError("cannot create " + program.string());
  for (const auto& file : deviceFiles) {
    fs::copy_file(file, program / file.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) return UserError("cannot copy " + file.string() + ": " + ec.message());
  }
  if (emulator) {
    const fs::path target = root.Map(kEmulatorFile);
    if (!MakeFolder(target.parent_path())) return UserError("cannot create " + target.parent_path().string());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << *emulator;
    if (!out.flush()) return UserError("cannot write " + target.string());
  }
  if (o.useLinux && !WriteDeviceKind(root, DeviceKind::Linux))
    return UserError("cannot write " + root.Map(kDeviceIniPath).string());
  fs::create_symlink(fs::absolute(agent), root.Map(kAgentLink), ec);
  if (ec) return UserError("cannot link " + root.Map(kAgentLink).string() + ": " + ec.message());

  auto hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) return UserError("cannot open the registry hive " + root.HivePath().string());
  for (const auto& [file, reg] : regFiles) {
    if (!reg.ApplyTo(*hive)) return UserError(file.string() + ": the hive refused a write");
  }
  if (providerKey) {
    SettingsProfile profile;
    PhonebookUpdateState state(*hive, profile);
    state.Load();
    state.providerKey = *providerKey;
    state.Save();
  }
  // A handheld ships with a dialing location; the bundle may bring its own.
  if (!EnsureDialingLocation(*hive)) return UserError("the hive refused the dialing location");
  if (o.user) {
    bool stored = hive->SetValue(kLoginKey, "UserName", RegValue::String(*o.user));
    if (o.passwordFromStdin) {
      SodiumProtectedData protector(SodiumProtectedData::DefaultKeyDir());
      auto sealed = protector.Protect(password.View());
      if (!sealed) return UserError("password protection is not available; the password was not stored");
      stored = stored && hive->SetValue(kLoginKey, "Password", RegValue::String(*sealed)) &&
               hive->SetValue(kLoginKey, "SavePassword", RegValue::String("yes"));
    }
    if (!stored) return UserError("the hive refused the user's login values");
  }

  std::printf("provisioned %s from %s: %zu files, %zu registry files%s\n", o.dir.c_str(), bundle->c_str(),
              deviceFiles.size() + (emulator ? 1 : 0), regFiles.size(), o.user ? ", user login" : "");
  if (o.useLinux) std::printf("the device dials through this machine's serial lines (\\Windows\\device.ini)\n");
  return kExitOk;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  // Help has to be the sole word; followed by anything else it is a usage error, with the text on
  // stderr and exit code 2.
  if (args.size() == 1 && IsHelp(args[0])) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (args[0] != "init") return Usage();
  // Drops "init", so ParseInit sees just its options and the folder.
  std::vector<std::string> words(args.begin() + 1, args.end());
  if (words.size() == 1 && IsHelp(words[0])) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  auto options = ParseInit(words);
  if (!options) return Usage();
  return Init(*options);
}

// Constructing this object adds the verb to the list before main runs; nothing else refers to it
// by name.
CtlVerbRegistration reg({"device", "provision a device root from a provider bundle", &Run});

}  // namespace
}  // namespace corvane::ctl
