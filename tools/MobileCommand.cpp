// corvane-ctl mobile: the mobile operators and their access point names.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mobile/MobileProviders.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TerminalText.h"
#include "platform/system/TextFormat.h"
#include "tools/CtlVerb.h"
#include "tools/JsonText.h"

namespace corvane::ctl {
namespace {

namespace fs = std::filesystem;

// Lists the mobile operators of a database file, by country, as text or JSON. Run deals with help
// and the word providers; Providers parses the remaining words, loads the database, merges the
// device's bundle into it and then prints either the countries or the one asked for. Merging comes
// before any output, so the counts and the details both include the bundle's operators, and a file
// that fails to load leaves standard output empty. The Json overloads and PrintCountry walk the
// same structures, one for scripts and one for readers.
constexpr const char kUsage[] =
    "usage: corvane-ctl mobile providers [COUNTRY] [--json] [--no-bundle] [--database FILE]\n"
    "\n"
    "providers  the countries of the mobile operators' database with the number of\n"
    "           their operators; with COUNTRY (the database's two-letter code, such\n"
    "           as de) that country's operators, each with its network codes\n"
    "           (MCC-MNC), its GSM access point names (APN, the plan's name, prepaid\n"
    "           or postpaid, what it is for, user name, password, authentication,\n"
    "           DNS servers) and its CDMA settings. The database is the\n"
    "           distribution's (package mobile-broadband-provider-info,\n"
    "           /usr/share/mobile-broadband-provider-info/serviceproviders.xml); the\n"
    "           provider's bundle may add operators, or replace one of the same name\n"
    "           in the same country, with \\Program Files\\Nomra\\mobile.xml of the\n"
    "           device root, in the same format. Text from the files is printed\n"
    "           with the characters that would control the terminal escaped\n"
    "           (\\xNN, \\u00NN).\n"
    "  --json            the countries, or the country, as JSON\n"
    "  --no-bundle       the database alone, without the bundle's operators\n"
    "  --database FILE   read the operators from FILE instead\n"
    "Exit 0 done, 1 a file missing or bad or no such country, 2 bad usage.\n"
    "The device root is CORVANE_ROOT, else $XDG_DATA_HOME/corvane/device.\n";

// The message may hold file names, words from the command line and parser errors, so it is escaped
// as a whole; a line end inside it cannot start a second line. Returning the exit code lets
// callers write "return UserError(...)".
int UserError(const std::string& message) {
  std::fprintf(stderr, "corvane-ctl mobile: %s\n", TerminalText(message).c_str());
  return kExitUserError;
}

// For wrong usage, hence standard error; Run prints the same text to standard output when help was
// asked for.
int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// An empty list gives "[]", so the member is an array in every case.
std::string JsonStrings(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + JsonString(items[i]);
  return out + "]";
}

// Fields that are not set are written as empty strings, not left out, so scripts find the same
// keys in every access point.
std::string Json(const MobileApn& a) {
  return "{\"apn\":" + JsonString(a.apn) + ",\"name\":" + JsonString(a.name) + ",\"plan\":" + JsonString(a.plan) +
         ",\"usage\":" + JsonString(a.usage) + ",\"username\":" + JsonString(a.username) +
         ",\"password\":" + JsonString(a.password) + ",\"authentication\":" + JsonString(a.authentication) +
         ",\"dns\":" + JsonStrings(a.dns) + "}";
}

// Builds the operator with its networks and access points nested inside. Both lists may be empty,
// and cdma is null for an operator without CDMA settings, so the key is there either way.
std::string Json(const MobileOperator& op) {
  std::string out = "{\"name\":" + JsonString(op.name) + ",\"primary\":" + (op.primary ? "true" : "false") +
                    ",\"bundle\":" + (op.fromBundle ? "true" : "false") + ",\"networks\":[";
  // The std::string around the first literal is needed: the conditional yields a plain pointer,
  // and two pointers cannot be added.
  for (std::size_t i = 0; i < op.networks.size(); ++i)
    out += (i ? "," : "") + std::string("{\"mcc\":") + JsonString(op.networks[i].mcc) +
           ",\"mnc\":" + JsonString(op.networks[i].mnc) + "}";
  out += "],\"apns\":[";
  // Each access point starts a line of its own, indented by three spaces; with none the list
  // closes at once as "[]".
  for (std::size_t i = 0; i < op.apns.size(); ++i) out += (i ? ",\n   " : "\n   ") + Json(op.apns[i]);
  out += "],\"cdma\":";
  if (op.cdma) {
    out += "{\"name\":" + JsonString(op.cdma->name) + ",\"username\":" + JsonString(op.cdma->username) +
           ",\"password\":" + JsonString(op.cdma->password) + ",\"dns\":" + JsonStrings(op.cdma->dns) +
           ",\"sids\":" + JsonStrings(op.cdma->sids) + "}";
  } else {
    out += "null";
  }
  return out + "}";
}

// Just 1 takes the singular: "1 operator", but "0 operators" and "3 operators".
std::string Plural(std::size_t n, const char* one, const char* many) {
  return Format("%zu %s", n, n == 1 ? one : many);
}

// "  user U  password P" for the fields that are set.
std::string Credentials(const std::string& user, const std::string& password, const std::vector<std::string>& dns) {
  // Each part brings its own two leading spaces, so the result can be appended as it is, and is
  // empty when nothing is set.
  std::string out;
  if (!user.empty()) out += "  user " + TerminalText(user);
  if (!password.empty()) out += "  password " + TerminalText(password);
  if (!dns.empty()) {
    out += "  dns";
    for (const std::string& d : dns) out += " " + TerminalText(d);
  }
  return out;
}

// Prints a heading with the number of operators, then a block for each: its name and network
// codes, a line for each access point, and one for CDMA if it has settings. Lines are built whole
// and printed with puts, which adds the line end.
void PrintCountry(const MobileCountry& country) {
  std::printf("%s  %s: %s\n", country.code.c_str(), TerminalText(country.name).c_str(),
              Plural(country.operators.size(), "operator", "operators").c_str());
  for (const MobileOperator& op : country.operators) {
    // The leading line end puts a blank line before each operator, the first one included.
    std::string line = "\n" + TerminalText(op.name);
    // Two spaces set the first code off from the name and commas separate the rest: "Netz One
    // 262-01, 262-06".
    for (std::size_t i = 0; i < op.networks.size(); ++i)
      line += (i ? ", " : "  ") + TerminalText(op.networks[i].mcc) + "-" + TerminalText(op.networks[i].mnc);
    if (op.fromBundle) line += "  (bundle)";
    std::puts(line.c_str());
    for (const MobileApn& a : op.apns) {
      std::string apn = "  " + TerminalText(a.apn);
      // Parts that are empty are left out without a placeholder, so a field's position on the line
      // says nothing about which one it is. Scripts should take the JSON.
      if (!a.name.empty()) apn += "  \"" + TerminalText(a.name) + "\"";
      if (!a.plan.empty()) apn += "  " + TerminalText(a.plan);
      if (!a.usage.empty()) apn += "  " + TerminalText(a.usage);
      apn += Credentials(a.username, a.password, a.dns);
      if (!a.authentication.empty()) apn += "  auth " + TerminalText(a.authentication);
      std::puts(apn.c_str());
    }
    if (op.cdma) {
      std::string cdma = "  cdma";
      if (!op.cdma->name.empty()) cdma += "  \"" + TerminalText(op.cdma->name) + "\"";
      cdma += Credentials(op.cdma->username, op.cdma->password, op.cdma->dns);
      // Only the number of system ids is shown here; the JSON lists them one by one.
      if (!op.cdma->sids.empty()) cdma += "  " + Plural(op.cdma->sids.size(), "system id", "system ids");
      std::puts(cdma.c_str());
    }
  }
}

// Takes the words after "providers". The options may stand before or after the country, and
// nothing is loaded until all the words have been accepted.
int Providers(const std::vector<std::string>& words) {
  std::optional<std::string> country;
  bool json = false;
  bool withBundle = true;
  fs::path database = MobileProviders::kDatabasePath;
  // Remembers that the path came from the command line, since the advice to install the package
  // fits the default path alone.
  bool ownDatabase = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--json") {
      json = true;
    } else if (w == "--no-bundle") {
      withBundle = false;
    } else if (w == "--database" && i + 1 < words.size()) {
      // The next word is taken as the file name whatever it looks like, even with a leading '-'.
      database = words[++i];
      ownDatabase = true;
    } else if (!w.empty() && w[0] != '-' && !country) {
      // The first word that is no option; a second one fails the condition and ends in the usage.
      country = w;
    } else {
      return Usage();
    }
  }

  std::string error;
  auto providers = MobileProviders::Load(database, error);
  if (!providers) {
    // The advice is added only if the default file does not exist; one that is there but cannot be
    // loaded gets just the loader's message.
    if (!ownDatabase && !fs::exists(database)) error += Format(" (install the package %s)", MobileProviders::kPackage);
    return UserError(error);
  }
  if (withBundle) {
    const fs::path bundleFile = MobileProviders::BundlePath(DeviceRoot::FromEnvironment());
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to a missing file counts as present and
    // its failure to load is reported. No bundle at all is normal and passed over quietly.
    if (fs::exists(fs::symlink_status(bundleFile, ec))) {
      auto bundle = MobileProviders::Load(bundleFile, error);
      // A bundle that cannot be loaded ends the command; falling back to the database alone would
      // hide that its operators are missing.
      if (!bundle) return UserError("the bundle's operators: " + error);
      providers->MergeBundle(*bundle);
    }
  }

  if (!country) {
    if (json) {
      std::string out = "[";
      for (std::size_t i = 0; i < providers->countries.size(); ++i) {
        const MobileCountry& c = providers->countries[i];
        // As in the operators' networks, std::string is there so that the literals can be joined.
        out += (i ? ",\n " : "") + std::string("{\"code\":") + JsonString(c.code) + ",\"name\":" + JsonString(c.name) +
               ",\"operators\":" + std::to_string(c.operators.size()) + "}";
      }
      std::fputs((out + "]\n").c_str(), stdout);
      return kExitOk;
    }
    for (const MobileCountry& c : providers->countries)
      std::printf("%s  %s  %s\n", c.code.c_str(), TerminalText(c.name).c_str(),
                  Plural(c.operators.size(), "operator", "operators").c_str());
    return kExitOk;
  }

  const MobileCountry* found = providers->FindCountry(*country);
  if (!found) {
    // A word of another length, such as germany, gets a hint about the form of the code; a
    // two-letter one, such as fr, is reported as not in the database.
    if (country->size() != 2) return UserError("a country is the database's two-letter code, such as de");
    return UserError("no country '" + *country +
                     "' in the mobile operators' database ('corvane-ctl mobile providers' lists them)");
  }
  if (json) {
    std::string out =
        "{\"code\":" + JsonString(found->code) + ",\"name\":" + JsonString(found->name) + ",\"operators\":[";
    // Each operator begins on a new line with one space, which puts its access points two columns
    // further in.
    for (std::size_t i = 0; i < found->operators.size(); ++i) out += (i ? ",\n " : "\n ") + Json(found->operators[i]);
    std::fputs((out + "]}\n").c_str(), stdout);
    return kExitOk;
  }
  PrintCountry(*found);
  return kExitOk;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  // Looked for before the first word is judged, so help wins over anything else on the line, even
  // a wrong word.
  for (const std::string& a : args) {
    if (IsHelp(a)) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
  }
  // With nothing after "providers" the range is empty, which asks for the list of countries.
  if (args[0] == "providers") return Providers({args.begin() + 1, args.end()});
  return Usage();
}

// Gives the program its way to Run, which cannot be named outside this file.
const CtlVerbRegistration kRegistration({"mobile", "the mobile operators and their access point names", Run});

}  // namespace
}  // namespace corvane::ctl
