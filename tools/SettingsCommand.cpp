// corvane-ctl settings: what the dialer will see of a provisioning.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/SqliteRegistryHive.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ProtectedData.h"
#include "platform/system/TextFormat.h"
#include "settings/PhonebookUpdateState.h"
#include "settings/StartupSettings.h"
#include "tools/CtlVerb.h"
#include "tools/JsonText.h"

namespace corvane::ctl {
namespace {

// Prints the dialer's stored settings as an indented report or as one JSON object. Run checks the
// arguments, the device root and the hive in that order, loads the settings through
// StartupSettings and PhonebookUpdateState, and has the builder functions copy the loaded records
// into a tree of Node. RenderText and RenderJson walk that same tree, so a value added to a
// builder appears in both formats. Warnings come from a separate pass, UnreadValues, which
// compares the raw names in the hive with the schemas and does not use the loaded records.
constexpr const char* kUsage =
    "usage: corvane-ctl settings [--json]\n"
    "\n"
    "Loads the customer profile (config.ini), the connection policy (raspref.ini)\n"
    "and the user's preferences with the event actions (userpref.ini) the way the\n"
    "dialer does at start-up, and prints what the dialer will see, then the phonebook\n"
    "update's state (pbupdate.ini: the last successful check, the last update's\n"
    "version). Passwords are shown as \"(set)\" or \"(empty)\". A warning line names every stored value the\n"
    "dialer does not read (a misspelt key, or a numbered value after a gap in its\n"
    "list, is otherwise silently ignored).\n"
    "\n"
    "  --json   the same as one JSON object\n"
    "\n"
    "The device root is CORVANE_ROOT, else $XDG_DATA_HOME/corvane/device.\n";

// One shown value: a leaf or a group of named or unnamed children.
struct Node {
  // The kind decides which payload field counts: number for Int, flag for Bool, text for Text,
  // list for List, numbers for Numbers, and children for Object and Array. The other fields keep
  // their defaults and the renderers ignore them.
  enum class Kind { Int, Bool, Text, List, Numbers, Object, Array };
  std::string name;
  // Object is the default so that a plain `Node n;` can serve as the root of a tree; the renderers
  // print a root's children but never its name.
  Kind kind = Kind::Object;
  long long number = 0;
  bool flag = false;
  std::string text;
  std::vector<std::string> list;
  // A vector of the enclosing, still incomplete type is allowed here since C++17. Insertion order
  // is output order in both renderers.
  std::vector<Node> children;
  std::vector<long long> numbers;
  bool bare = false;  // shown unquoted in text

  // Add returns the new child, so SetNumber runs on that child and not on this node; the caller
  // gets the child back as from the other adders.
  Node& Int(std::string n, long long v) { return Add(std::move(n), Kind::Int).SetNumber(v); }
  Node& Bool(std::string n, bool v) {
    Node& node = Add(std::move(n), Kind::Bool);
    node.flag = v;
    return node;
  }
  Node& Text(std::string n, std::string v) {
    Node& node = Add(std::move(n), Kind::Text);
    node.text = std::move(v);
    return node;
  }
  Node& List(std::string n, std::vector<std::string> v) {
    Node& node = Add(std::move(n), Kind::List);
    node.list = std::move(v);
    return node;
  }
  // Takes whatever std::begin and std::end accept, arrays included, and widens each element to
  // long long.
  Node& Numbers(std::string n, const auto& values) {
    Node& node = Add(std::move(n), Kind::Numbers);
    node.numbers.assign(std::begin(values), std::end(values));
    return node;
  }
  Node& Object(std::string n) { return Add(std::move(n), Kind::Object); }
  Node& Array(std::string n) { return Add(std::move(n), Kind::Array); }
  // Only whether a secret is there, never its text.
  Node& Secret(std::string n, const std::string& v) {
    // The value is reduced to a marker before it enters the tree, so neither renderer can print
    // the secret. Keep this property when adding a field: a password passed to Text would be shown
    // in full.
    Node& node = Text(std::move(n), v.empty() ? "(empty)" : "(set)");
    // Affects RenderText only, which then prints (set) without quotes. RenderJson ignores it and
    // writes "(set)" as a quoted string, as JSON requires.
    node.bare = true;
    return node;
  }

 private:
  // The returned reference points into the children vector, so adding another child to the same
  // parent may reallocate and leave it dangling. Finish filling one group before adding its next
  // sibling; adding to the group itself does not move it.
  Node& Add(std::string n, Kind k) {
    Node& node = children.emplace_back();
    node.name = std::move(n);
    node.kind = k;
    return node;
  }
  Node& SetNumber(long long v) {
    number = v;
    return *this;
  }
};

// Formats a single value for both renderers. Only Bool differs between them: this gives yes or no,
// and RenderJson handles true and false itself before it would get here. Groups yield an empty
// string because the renderers recurse into them instead.
std::string LeafText(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Int: return std::to_string(n.number);
    case Node::Kind::Bool: return n.flag ? "yes" : "no";
    case Node::Kind::Text: return JsonString(n.text);
    case Node::Kind::List: {
      std::string out = "[";
      // The separator goes before every element but the first, so an empty list gives [] and two
      // entries give ["a", "b"].
      for (std::size_t i = 0; i < n.list.size(); ++i) out += (i ? ", " : "") + JsonString(n.list[i]);
      return out + "]";
    }
    case Node::Kind::Numbers: {
      std::string out = "[";
      for (std::size_t i = 0; i < n.numbers.size(); ++i) out += (i ? ", " : "") + std::to_string(n.numbers[i]);
      return out + "]";
    }
    default: return {};
  }
}

// Appends the children of `node`, not the node itself, two spaces per level. Called with the root
// at depth 0, the top groups start in column 0 and their values at column 2.
void RenderText(const Node& node, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (const Node& c : node.children) {
    bool group = c.kind == Node::Kind::Object || c.kind == Node::Kind::Array;
    if (!group) {
      out += indent + c.name + ": " + (c.bare ? c.text : LeafText(c)) + "\n";
      continue;
    }
    // An empty group is marked (none) so that it isn't taken for a cut-off report; the recursion
    // below then adds nothing.
    out += indent + c.name + (c.children.empty() ? ": (none)\n" : ":\n");
    RenderText(c, depth + 1, out);
  }
}

// Writes the brackets of `node` at `depth` and its children one level deeper. The opening bracket
// follows whatever is already on the line, such as a key. An object holding only a = 1 at depth 0
// becomes a brace, a line `  "a": 1` and a closing brace in column 0.
void RenderJson(const Node& node, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
  bool array = node.kind == Node::Kind::Array;
  out += array ? "[" : "{";
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    const Node& c = node.children[i];
    out += (i ? ",\n" : "\n") + indent;
    // Array elements have no key in JSON, so the names ActionsNode gives them, such as "action 1",
    // show up only in the text form.
    if (!array) out += JsonString(c.name) + ": ";
    switch (c.kind) {
      case Node::Kind::Object:
      case Node::Kind::Array: RenderJson(c, depth + 1, out); break;
      case Node::Kind::Bool: out += c.flag ? "true" : "false"; break;
      default: out += LeafText(c);
    }
  }
  // Without children the closing bracket stays on the same line, giving {} or [].
  if (!node.children.empty()) out += "\n" + std::string(static_cast<std::size_t>(depth) * 2, ' ');
  out += array ? "]" : "}";
}

// Adds one phonebook entry as a nested group. The options are text in hexadecimal because JSON has
// no hex numbers: 568 is shown as "0x238".
void AddTemplate(Node& parent, const char* name, const RasEntry& e, bool withServer) {
  Node& t = parent.Object(name);
  t.Text("options", Format("0x%x", e.options));
  t.Text("IpAddr", e.ipAddr.ToString());
  t.Text("IpAddrDns", e.dnsAddr.ToString());
  t.Text("IpAddrDnsAlt", e.dnsAltAddr.ToString());
  t.Text("IpAddrWins", e.winsAddr.ToString());
  t.Text("IpAddrWinsAlt", e.winsAltAddr.ToString());
  t.Int("FrameSize", e.frameSize);
  t.Int("netProtocols", e.netProtocols);
  t.Int("framingProtocol", e.framingProtocol);
  // Only the VPN template asks for this line; there the entry's phone number field holds the
  // server's address, so it is shown under that name.
  if (withServer) t.Text("ServerIp", e.localPhoneNumber);
}

// The returned node is just a carrier: Run moves its children into a group that already has a
// name.
Node CustomerNode(const CustomerProfile& c) {
  Node n;
  n.Int("CustomerID", c.customerId);
  n.Int("ProfileID", c.profileId);
  n.Int("PhonebookID", c.phonebookId);
  n.List("PhonebookURL", c.phonebookUrls);
  n.Text("PhonebookUserID", c.phonebookUserId);
  n.Secret("PhonebookPassword", c.phonebookPassword);
  n.Int("PBServer", c.pbServer);
  n.Text("CustomerPopSortFlag", c.customerPopSortFlag);
  n.Int("PBUpdateFrequency", c.pbUpdateFrequency);
  n.Bool("UpdatePB", c.updatePb);
  n.Bool("AllowChangeUpdatePB", c.allowChangeUpdatePb);
  n.Bool("SmartRedial", c.smartRedial);
  n.Bool("AllowChangeSmartRedial", c.allowChangeSmartRedial);
  n.Bool("AllowRoaming", c.allowRoaming);
  n.Bool("AllowChangeRoaming", c.allowChangeRoaming);
  n.Numbers("IdleTimeout", c.idleTimeout);
  n.Int("connectionLimitMinutes", c.connectionLimit);
  n.Int("connectionSecondValue", c.connectionSecondValue);
  n.Bool("AllowSavePassword", c.allowSavePassword);
  n.Bool("ShowPrice", c.showPrice);
  n.Bool("AskUpdateDialer", c.askUpdateDialer);
  n.Text("DomainName", c.domainName);
  n.List("domainList", c.domainList);
  n.Text("AuthPrefix", c.authPrefix);
  n.Bool("DomainEditable", c.domainEditable);
  n.List("DNS", c.dnsServers);
  n.Text("SupportEmail", c.supportEmail);
  return n;
}

// Each group is completed before the next n.Object call, because that call may move the earlier
// groups and invalidate the references to them. A new line for Customer therefore belongs above
// the creation of the next group.
Node PolicyNode(const RasPreferences& p) {
  Node n;
  Node& customer = n.Object("Customer");
  AddTemplate(customer, "template", p.customerEntry, false);
  customer.Bool("UseVpnCustPop", p.useVpnCustPop);
  customer.Bool("UseNTDomain", p.useNTDomain);
  customer.Bool("NTDomainEditable", p.ntDomainEditable);
  customer.Text("NTDomain", p.ntDomain);
  customer.Text("LoginFormat", p.customerLoginFormat);
  Node& network = n.Object("Nomra");
  AddTemplate(network, "template", p.networkEntry, false);
  network.Text("LoginFormat", p.networkLoginFormat);
  Node& vpn = n.Object("Vpn");
  vpn.Bool("Enabled", p.vpnEnabled);
  vpn.Bool("SameUserInfo", p.vpnSameUserInfo);
  vpn.Bool("AllowSavePassword", p.vpnAllowSavePassword);
  vpn.Int("ConnectDelay", p.vpnConnectDelay);
  vpn.Int("DisconnectDelay", p.vpnDisconnectDelay);
  vpn.Text("Domain", p.vpnDomain);
  vpn.Bool("DomainEditable", p.vpnDomainEditable);
  AddTemplate(vpn, "template", p.vpnEntry, true);
  vpn.Text("LoginFormat", p.vpnLoginFormat);
  return n;
}

// Follows the same rule as PolicyNode: no group's reference is used once the next group has been
// added. Both passwords and the SIM's PIN go through Secret.
Node PreferencesNode(const UserPreferences& u) {
  Node n;
  Node& login = n.Object("Login");
  login.Text("UserName", u.userName);
  login.Text("Domain", u.domain);
  login.Text("NTDomain", u.ntDomain);
  login.Bool("SavePassword", u.savePassword);
  login.Secret("Password", u.password);
  login.Secret("SimPin", u.simPin);
  Node& vpn = n.Object("VPN");
  vpn.Text("UserName", u.vpnUserName);
  vpn.Text("Domain", u.vpnDomain);
  vpn.Bool("SavePassword", u.vpnSavePassword);
  vpn.Secret("password", u.vpnPassword);
  vpn.Bool("UseExistingEntry", u.useExistingVpnEntry);
  Node& connect = n.Object("Connect");
  connect.Bool("UseIdleTimeout", u.useIdleTimeout);
  connect.Int("IdleTimeout", u.idleTimeout);
  connect.Int("RedialAttempts", u.redialAttempts);
  connect.Int("DialTimeout", u.dialTimeout);
  connect.Text("Device", u.device);
  connect.Text("DeviceType", u.deviceType);
  connect.Bool("StartBrowser", u.startBrowser);
  connect.Bool("AutoUpdatePhonebook", u.autoUpdatePhonebook);
  connect.Bool("SmartRedial", u.smartRedial);
  connect.Int("PauseBetweenDial", u.pauseBetweenDial);
  connect.Bool("ReconnectAfterDrop", u.reconnectAfterDrop);
  connect.Bool("AllowRoaming", u.allowRoaming);
  Node& prefix = n.Object("Prefix");
  prefix.Bool("Follow", u.location.follow);
  prefix.Int("CallType", u.location.callType);
  prefix.Int("TonePulse", u.location.tonePulse);
  prefix.Text("Access", u.location.access);
  prefix.Bool("DisableCallWaiting", u.disableCallWaiting);
  prefix.Text("CallWaiting", u.location.callWaiting);
  prefix.Bool("UseCallingCard", u.useCallingCard);
  prefix.Text("CallingCard", u.callingCard);
  prefix.Text("FromCountryCode", u.location.fromCountryCode);
  prefix.Text("FromAreaCode", u.location.fromAreaCode);
  Node& main = n.Object("Main");
  main.Int("MediaType", u.mediaType);
  main.Text("Country", u.country);
  main.Text("Region", u.region);
  main.Text("City", u.city);
  main.Text("AreaCode", u.areaCode);
  main.Text("PrimaryDNS", u.primaryDns);
  main.Text("SecondaryDNS", u.secondaryDns);
  main.Int("SelectedPop", u.selectedPop);
  main.Numbers("ColWidth", u.colWidth);
  Node& mobile = n.Object("Mobile");
  mobile.Text("Country", u.mobileCountry);
  mobile.Text("Operator", u.mobileOperator);
  mobile.Text("Plan", u.mobilePlan);
  n.Object("Bookmark").Bool("CreateShortcut", u.createShortcut);
  n.Object("Test").Int("ConnectionDuration", u.connectionDuration);
  return n;
}

// Events without actions are left out, so the event number must be part of the name: if only event
// 3 has actions, the text shows "event 3" and the JSON key is "3".
Node ActionsNode(const EventActionTable& table, bool json) {
  Node n;
  for (int e = 0; e < EventActionTable::kEventCount; ++e) {
    const EventActionList& list = *table.List(e);
    if (list.Empty()) continue;
    Node& event = n.Array(json ? std::to_string(e) : "event " + std::to_string(e));
    int i = 0;
    for (const auto& a : list) {
      // Actions count from 1 in list order, while events keep their index from 0.
      Node& action = event.Object(Format("action %d", ++i));
      action.Text("commandLine", a->commandLine);
      action.Bool("waitForExit", a->waitForExit);
      action.Int("popMask", a->popMask);
    }
  }
  return n;
}

// Every store's schema: the start-up loads' and the phonebook update's.
std::vector<const SettingsSchema*> AllSchemas() {
  // The begin and end iterators come from two calls, which must refer to the same sequence. The
  // schemas themselves are not copied; the result holds pointers to them.
  std::vector<const SettingsSchema*> out(StartupSettings::Schemas().begin(), StartupSettings::Schemas().end());
  out.push_back(&PhonebookUpdateState::Schema());
  return out;
}

// The schemas that declare `section` of `store`.
std::vector<const SettingsSchema*> SchemasOf(std::string_view store, std::string_view section) {
  std::vector<const SettingsSchema*> out;
  for (const SettingsSchema* schema : AllSchemas()) {
    // More than one schema may declare the same section of a store, hence a list; UnreadValues
    // needs to ask each of them.
    if (EqualsNoCase(schema->store, store) && schema->HasSection(section)) out.push_back(schema);
  }
  return out;
}

// The stores the start-up loads and the update read, each once, in their order.
std::vector<std::string> Stores() {
  std::vector<std::string> out;
  for (const SettingsSchema* schema : AllSchemas()) {
    // Several schemas can share a store. Listing it twice would repeat all its warnings.
    if (std::find(out.begin(), out.end(), schema->store) == out.end()) out.emplace_back(schema->store);
  }
  return out;
}

// Reports every value below `key`, depth first, without asking a schema. `key` is the full hive
// path used for reading and `shown` the shorter path for the message; both grow by the same subkey
// at each level.
void WarnAll(RegistryHive& hive, const std::string& key, const std::string& shown, std::vector<std::string>& out) {
  for (const auto& [name, value] : hive.EnumValues(key)) {
    out.push_back(Format("warning: %s \"%s\" is not read by the dialer", shown.c_str(), name.c_str()));
  }
  for (const auto& sub : hive.EnumSubkeys(key)) WarnAll(hive, key + "\\" + sub, shown + "\\" + sub, out);
}

std::vector<std::string> UnreadValues(RegistryHive& hive) {
  std::vector<std::string> out;
  for (const std::string& store : Stores()) {
    const std::string storeKey = "software\\Nomra\\NomraDialer\\" + store;
    // Values directly under a store belong to no section, so they are reported without a schema
    // check.
    for (const auto& [name, value] : hive.EnumValues(storeKey)) {
      out.push_back(Format("warning: %s \"%s\" is not read by the dialer", store.c_str(), name.c_str()));
    }
    for (const auto& section : hive.EnumSubkeys(storeKey)) {
      const std::string sectionKey = storeKey + "\\" + section;
      const std::string shown = store + "\\" + section;
      const std::vector<const SettingsSchema*> known = SchemasOf(store, section);
      // No schema declares this section, so everything in it and beneath it is unread.
      if (known.empty()) {
        WarnAll(hive, sectionKey, shown, out);
        continue;
      }
      const auto values = hive.EnumValues(sectionKey);
      // The names a numbered list's read goes on through: a value that is no
      // string ends the list as a missing one does.
      std::vector<std::string> stored;
      for (const auto& [name, value] : values) {
        if (value.AsString()) stored.push_back(name);
      }
      for (const auto& [name, value] : values) {
        bool read = false;
        std::optional<std::string> gap;
        // One schema that reads the name without a gap is enough to silence the warning: its empty
        // result replaces an earlier schema's gap and ends the loop. If every schema that reads
        // the name finds a gap, the last one's is reported.
        for (const SettingsSchema* schema : known) {
          if (!schema->Reads(section, name)) continue;
          read = true;
          gap = schema->ListGapBefore(section, name, stored);
          if (!gap) break;
        }
        if (!read) {
          out.push_back(Format("warning: %s \"%s\" is not read by the dialer", shown.c_str(), name.c_str()));
        } else if (gap) {
          out.push_back(Format("warning: %s \"%s\" is not read by the dialer (no \"%s\" before it)", shown.c_str(),
                               name.c_str(), gap->c_str()));
        }
      }
      // Schemas are only asked about values directly in a section, so anything in a deeper key is
      // reported, even under a known section.
      for (const auto& sub : hive.EnumSubkeys(sectionKey)) {
        WarnAll(hive, sectionKey + "\\" + sub, shown + "\\" + sub, out);
      }
    }
  }
  return out;
}

// "2026-12-18 21:25:16 UTC", or "never" for 0.
std::string UtcText(std::int64_t seconds) {
  // Negative values count as never too, not only 0.
  if (seconds <= 0) return "never";
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // A four-digit year needs 24 bytes with the terminator, so 40 leaves room.
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

// Arguments are handled left to right and the first decisive one wins: --help before an unknown
// option prints the help and succeeds, after it the usage error has already been returned.
int Run(const std::vector<std::string>& args) {
  bool json = false;
  for (const auto& a : args) {
    if (IsHelp(a)) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (a == "--json") {
      json = true;
      continue;
    }
    std::fprintf(stderr, "corvane-ctl settings: unknown option '%s'\n", a.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }

  DeviceRoot root = DeviceRoot::FromEnvironment();
  std::error_code ec;
  // The overload with an error code doesn't throw; a path that cannot be examined counts as no
  // directory and gets the same message.
  if (!std::filesystem::is_directory(root.Root(), ec)) {
    std::fprintf(stderr, "corvane-ctl settings: no device root at %s\n", root.Root().c_str());
    return kExitUserError;
  }
  auto hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) {
    std::fprintf(stderr, "corvane-ctl settings: cannot open the registry hive %s\n", root.HivePath().c_str());
    return kExitUserError;
  }

  SodiumProtectedData protector(SodiumProtectedData::DefaultKeyDir());
  // Declared after the hive and the protector, so it is destroyed before the two objects it was
  // given.
  StartupSettings settings(*hive, protector);
  settings.Load();
  const CustomerProfile& customer = settings.customer;
  const RasPreferences& policy = settings.policy;
  const UserPreferences& prefs = settings.prefs;

  Node report;
  Node& c = report.Object(json ? "customerProfile" : "customer profile (config.ini)");
  // Each section is filled before the next report.Object call, which may move the ones already
  // there. The temporary's children are moved, not copied.
  c.children = CustomerNode(customer).children;
  Node& p = report.Object(json ? "connectionPolicy" : "connection policy (raspref.ini)");
  p.children = PolicyNode(policy).children;
  Node& u = report.Object(json ? "userPreferences" : "user preferences (userpref.ini)");
  u.children = PreferencesNode(prefs).children;
  Node& a = report.Object(json ? "eventActions" : "event actions (config.ini\\Actions)");
  a.children = ActionsNode(prefs.Actions(), json).children;
  PhonebookUpdateState update(*hive, settings.profile);
  // Must come before the fields are read below; the update's state is not part of what
  // settings.Load() has loaded.
  update.Load();
  Node& pb = report.Object(json ? "phonebookUpdate" : "phonebook update (pbupdate.ini)");
  pb.Text("ProviderKey", update.providerKey);
  pb.Int("LastCheck", update.lastCheck);
  pb.Text("lastCheckTime", UtcText(update.lastCheck));
  pb.Text("LastVersion", update.lastVersion);
  pb.Text("ManifestURL", update.manifestUrl);
  std::vector<std::string> warnings = UnreadValues(*hive);

  std::string out;
  if (json) {
    // Always present in JSON, as [] when there is nothing to warn of, so a reader need not test
    // for the key. In text the warnings follow the report as plain lines. They do not change the
    // exit status in either form.
    report.List("warnings", warnings);
    RenderJson(report, 0, out);
    out += "\n";
  } else {
    RenderText(report, 0, out);
    for (const auto& w : warnings) out += w + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Output may still sit in the stdio buffer, so a write error such as a full disk can first show
  // at this flush, which then decides the exit status.
  return std::fflush(stdout) == 0 ? kExitOk : kExitUserError;
}

// Constructed during static initialisation, which hands over the verb's name, its help line and
// Run without a call from this code.
CtlVerbRegistration reg({"settings", "show the settings records the dialer loads, and unread keys", &Run});

}  // namespace
}  // namespace corvane::ctl
