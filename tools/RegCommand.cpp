// corvane-ctl reg: provisioning of the device's registry from .reg files.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/registry/KeyPath.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFormat.h"
#include "tools/CtlVerb.h"

namespace corvane::ctl {
namespace {

// Picks a registry command from a table, checks its argument count and runs it on the hive in the
// device root. Run settles help and usage errors before it creates or opens anything, and handlers
// rely on its count check when they index their arguments. Keys pass through KeyArgument, which
// reduces them to a path below HKEY_CURRENT_USER or sets the exit code. Import takes a file
// instead, and parses all of it before writing.
struct SubVerb {
  const char* name;
  const char* synopsis;
  const char* description;
  std::size_t minArgs;
  std::size_t maxArgs;
  int (*run)(RegistryHive& hive, const std::vector<std::string>& args);
};

constexpr const char* kKeyNote =
    "KEY is a path below HKEY_CURRENT_USER (\"software\\Nomra\\NomraDialer\"); a leading\n"
    "\"HKEY_CURRENT_USER\\\" may be given. NAME \"@\" (or \"\") is the key's default value.\n"
    "The hive is registry.hive in the device root: CORVANE_ROOT, else\n"
    "$XDG_DATA_HOME/corvane/device.\n";

int UserError(const std::string& message) {
  std::fprintf(stderr, "corvane-ctl reg: %s\n", message.c_str());
  return kExitUserError;
}

// The key relative to HKEY_CURRENT_USER; nullopt for a key of another root.
std::optional<std::string> HiveKey(std::string_view key) {
  auto names = SplitKeyPath(key);
  if (!names.empty() && (EqualsNoCase(names.front(), "HKEY_CURRENT_USER") || EqualsNoCase(names.front(), "HKCU"))) {
    // The root name is dropped, so "HKCU\software" and "software" both address the key "software".
    // The root alone leaves an empty path, which stands for HKEY_CURRENT_USER itself.
    names.erase(names.begin());
  } else if (!names.empty() && AsciiUpper(names.front()).starts_with("HKEY_")) {
    // Tested only after the device's own root has been ruled out, since that name starts with
    // HKEY_ too.
    return std::nullopt;
  }
  return JoinKeyPath(names);
}

// exitCode is written only when the key is refused, so callers start it at kExitOk and return it
// on nullopt. The message has been printed by then.
std::optional<std::string> KeyArgument(const std::string& key, int& exitCode) {
  auto hiveKey = HiveKey(key);
  if (!hiveKey) exitCode = UserError("only HKEY_CURRENT_USER keys are kept on the device, not " + key);
  return hiveKey;
}

// An empty name is how the hive calls address a key's default value.
std::string ValueName(const std::string& name) { return name == "@" ? std::string() : name; }

std::string ShownKey(const std::string& hiveKey) {
  return hiveKey.empty() ? "HKEY_CURRENT_USER" : "HKEY_CURRENT_USER\\" + hiveKey;
}

int Import(RegistryHive& hive, const std::vector<std::string>& args) {
  const std::string& fileName = args[0];
  std::string bytes;
  if (fileName == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    // Binary, because the file may be UTF-16LE and its bytes must reach the parser unchanged.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return UserError("cannot read " + fileName);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal here; bad() reports only a real read error, which
    // would otherwise pass as a short file.
    if (in.bad()) return UserError("cannot read " + fileName);
  }
  RegFileError error;
  // The whole text is parsed before the hive is touched, so a malformed line leaves the registry
  // as it was.
  auto file = RegFile::Parse(bytes, error);
  if (!file) {
    std::fprintf(stderr, "%s:%d: %s\n", fileName.c_str(), error.line, error.message.c_str());
    return kExitUserError;
  }
  if (!file->ApplyTo(hive)) return UserError(fileName + ": the hive refused a write; nothing of the file was stored");
  return kExitOk;
}

int Export(RegistryHive& hive, const std::vector<std::string>& args) {
  int exitCode = kExitOk;
  // Without an argument the key is empty, which exports all of HKEY_CURRENT_USER.
  auto key = KeyArgument(args.empty() ? std::string() : args[0], exitCode);
  if (!key) return exitCode;
  auto text = RegFile::Export(hive, *key);
  if (!text) return UserError("no key " + ShownKey(*key));
  std::fwrite(text->data(), 1, text->size(), stdout);
  // Output is buffered, so a full disk may show only at the flush; checking it keeps a cut-off
  // export from exiting with 0.
  return std::fflush(stdout) == 0 ? kExitOk : UserError("cannot write the export");
}

int Get(RegistryHive& hive, const std::vector<std::string>& args) {
  int exitCode = kExitOk;
  auto key = KeyArgument(args[0], exitCode);
  if (!key) return exitCode;
  // Checked apart from the value so that a missing key and a missing value give different
  // messages.
  if (!hive.OpenKey(*key, false)) return UserError("no key " + ShownKey(*key));
  auto value = hive.QueryValue(*key, ValueName(args[1]));
  if (!value) return UserError("no value \"" + args[1] + "\" in " + ShownKey(*key));
  std::string shown;
  if (auto text = value->AsString()) {
    shown = *text;
  } else if (auto n = value->AsDword()) {
    shown = std::to_string(*n);
  } else {
    // Data that is neither string nor number is shown byte by byte, with a comma before each byte
    // but the first: 01 and 0A give "01,0a". The cast keeps FF from being sign-extended.
    for (std::size_t i = 0; i < value->data.size(); ++i)
      shown += Format(i == 0 ? "%02x" : ",%02x", static_cast<unsigned char>(value->data[i]));
  }
  std::printf("%s\n", shown.c_str());
  return kExitOk;
}

int Set(RegistryHive& hive, const std::vector<std::string>& args) {
  int exitCode = kExitOk;
  auto key = KeyArgument(args[0], exitCode);
  if (!key) return exitCode;
  // The type is always string: "5" is stored as text, not as a number.
  if (!hive.SetValue(*key, ValueName(args[1]), RegValue::String(args[2])))
    return UserError("cannot store the value in " + ShownKey(*key));
  return kExitOk;
}

int Delete(RegistryHive& hive, const std::vector<std::string>& args) {
  int exitCode = kExitOk;
  auto key = KeyArgument(args[0], exitCode);
  if (!key) return exitCode;
  // The argument count picks the target: with a NAME only that value goes, without one the key and
  // everything below it.
  if (args.size() == 2) {
    if (!hive.DeleteValue(*key, ValueName(args[1])))
      return UserError("no value \"" + args[1] + "\" in " + ShownKey(*key));
    return kExitOk;
  }
  // "HKCU" alone reduces to an empty path, so this check stands between that word and the whole
  // hive.
  if (key->empty()) return UserError("HKEY_CURRENT_USER itself cannot be deleted");
  if (!hive.DeleteKey(*key)) return UserError("no key " + ShownKey(*key));
  return kExitOk;
}

// The two counts are the bounds that Run enforces. A handler that reads args[1] unconditionally,
// like Get, needs a minimum of at least 2; Delete has 1 and therefore tests the size itself.
const SubVerb kSubVerbs[] = {
    {"import", "reg import FILE",
     "Stores a .reg file (\"REGEDIT4\" or \"Windows Registry Editor Version 5.00\",\n"
     "UTF-8 or UTF-16LE with byte-order mark; \"-\" reads standard input) in one\n"
     "transaction: a malformed line is reported as FILE:LINE and nothing of the\n"
     "file is stored.\n",
     1, 1, &Import},
    {"export", "reg export [KEY]",
     "Writes KEY and everything below it (default: all of HKEY_CURRENT_USER) as\n"
     "version 5 .reg text to standard output.\n",
     0, 1, &Export},
    {"get", "reg get KEY NAME",
     "Prints a value: a string's text, a number in decimal, other data as hex bytes.\n", 2, 2, &Get},
    {"set", "reg set KEY NAME TEXT", "Stores TEXT as a string value, creating the key.\n", 3, 3, &Set},
    {"delete", "reg delete KEY [NAME]", "Deletes a value, or the key with everything below it.\n", 1, 2,
     &Delete},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: corvane-ctl reg COMMAND ARGS...\n\n");
  for (const auto& sub : kSubVerbs) std::fprintf(out, "  corvane-ctl %s\n", sub.synopsis);
  std::fprintf(out, "\n'corvane-ctl reg COMMAND --help' describes a command.\n\n%s", kKeyNote);
}

void PrintUsage(std::FILE* out, const SubVerb& sub) {
  std::fprintf(out, "usage: corvane-ctl %s\n\n%s\n%s", sub.synopsis, sub.description, kKeyNote);
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (IsHelp(args[0])) {
    PrintUsage(stdout);
    return kExitOk;
  }
  const SubVerb* sub = nullptr;
  for (const auto& s : kSubVerbs)
    if (args[0] == s.name) sub = &s;
  if (sub == nullptr) {
    std::fprintf(stderr, "corvane-ctl reg: unknown command '%s'\n", args[0].c_str());
    PrintUsage(stderr);
    return kExitUsage;
  }
  // The command word is removed, so args[0] in a handler is its first real argument.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  // Help is recognised only directly after the command, so "--help" can still be the TEXT of a
  // set.
  if (!rest.empty() && IsHelp(rest[0])) {
    PrintUsage(stdout, *sub);
    return kExitOk;
  }
  if (rest.size() < sub->minArgs || rest.size() > sub->maxArgs) {
    PrintUsage(stderr, *sub);
    return kExitUsage;
  }

  // The folder has to exist before the hive can be opened in it. The hive is owned here and
  // outlives the handler, which only borrows it.
  DeviceRoot root = DeviceRoot::FromEnvironment();
  if (!root.EnsureExists()) return UserError("cannot create the device root " + root.Root().string());
  auto hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) return UserError("cannot open the registry hive " + root.HivePath().string());
  return sub->run(*hive, rest);
}

CtlVerbRegistration reg({"reg", "read and provision the device's registry (.reg import and export)", &Run});

}  // namespace
}  // namespace corvane::ctl
