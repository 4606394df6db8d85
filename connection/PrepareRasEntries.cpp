#include "connection/PrepareRasEntries.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "connection/ConnectionCall.h"
#include "connection/ConnectionContext.h"
#include "dialing/DialRules.h"
#include "dialing/DialingLocationValue.h"
#include "mobile/MobilePlanBook.h"
#include "phonebook/PopRecord.h"
#include "platform/remote/RasRecords.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/remote/TelephonyService.h"
#include "platform/system/DiagnosticSink.h"
#include "platform/system/IpAddress.h"
#include "platform/system/TextFormat.h"
#include "platform/system/TranslatedText.h"
#include "platform/system/Utf8.h"
#include "platform/window/MessageBoxService.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"

namespace corvane {
namespace {

// A script must name a file of the script directory itself: the phonebook
// is outside input and must not point the entry elsewhere.
bool IsPlainFileName(std::string_view name) {
  // Neither name holds a separator, so the search below would let both through. An empty name
  // passes here as well; the caller tests for that first.
  if (name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
}

// The access point's own address wins over the list as primary, but the secondary is the server
// after the random pick in either case. With three servers and a random value of 5 the pick is
// index 2, and the secondary wraps to index 0. A list of one server gives the same address for
// both.
void SetNameServers(ConnectionCall& call, RasEntry& entry) {
  const ConnectionContext& ctx = call.context;
  const std::vector<std::string>& servers = ctx.customer.dnsServers;
  std::string primary(call.currentPop->DNS_IP());
  std::string secondary;
  if (!servers.empty()) {
    const std::size_t i = ctx.run.random() % servers.size();
    if (primary.empty()) primary = servers[i];
    secondary = servers[(i + 1) % servers.size()];
  }
  IpAddress address;
  // Without a readable primary the entry keeps its template values and the option bit stays as it
  // was, even if the secondary could be read.
  if (!ReadDottedAddress(primary.c_str(), address)) return;
  entry.dnsAddr = address;
  entry.options |= kRaseoSpecificNameServers;
  if (ReadDottedAddress(secondary.c_str(), address)) entry.dnsAltAddr = address;
}

// The stored configuration of "NomraConnect", or the line device's current
// one read through the telephony service. 0, or 1 after a message.
int ReadDeviceConfig(ConnectionCall& call, std::string& block) {
  ConnectionContext& ctx = call.context;
  RasEntry scratch;
  std::uint32_t entrySize = kRasEntrySize;
  std::uint32_t infoSize = kDeviceConfigBlockSize;
  block = varblock::Make(kDeviceConfigBlockSize);
  if (ctx.remote.GetEntryProperties(kDialEntryName, &scratch, &entrySize, &block, &infoSize) == 0) return 0;

  const std::string& deviceName = ctx.user.device;
  auto device = std::find_if(ctx.devices.begin(), ctx.devices.end(),
                             [&](const auto& d) { return d && d->name == deviceName; });
  if (device == ctx.devices.end() || (*device)->deviceIndex == -1) {
    ctx.messages.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "%s - %s"),
                               Tr(CORVANE_TRANSLATE_NOOP("corvane", "Can not get device information")).c_str(),
                               deviceName.c_str()));
    return 1;
  }
  const auto index = static_cast<std::uint32_t>((*device)->deviceIndex);
  TelephonyService& tapi = ctx.telephony;
  TapiAppHandle app = 0;
  std::uint32_t count = 0;
  if (std::int32_t r = tapi.Initialize(ctx.moduleInstance, app, count); r != 0) {
    ctx.messages.Show(
        TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not get line information : %ld"), static_cast<long>(r)));
    return 1;
  }
  TapiLineHandle line = 0;
  if (std::int32_t r = tapi.OpenLine(app, index, (*device)->version, 0, 0, kLineCallPrivilegeMonitor,
                                     kLineMediaModeDataModem, line);
      r != 0) {
    ctx.messages.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not open line : %ld"), static_cast<long>(r)));
    tapi.Shutdown(app);
    return 1;
  }
  block = varblock::Make(kDeviceConfigBlockSize);
  if (std::int32_t r = tapi.GetDeviceConfig(index, block, kDeviceClassDataModem); r != 0) {
    tapi.CloseLine(line);
    tapi.Shutdown(app);
    ctx.messages.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not get device configuration infomration : %ld"),
                               static_cast<long>(r)));
    return 1;
  }
  tapi.CloseLine(line);
  tapi.Shutdown(app);
  return 0;
}

// The bytes of a configuration block that go with the entry: from its first
// byte to the end of its configuration string, so that the string survives
// the round trip through the entry.
std::string_view StoredConfigBytes(const std::string& block) {
  // With a string offset of 24 and a size of 14 the first 38 bytes are kept. The minimum stops a
  // block whose header claims more than it holds. The result is a view, so the block must outlive
  // it.
  const std::size_t end = static_cast<std::size_t>(varblock::Get(block, varblock::kStringOffset)) +
                          varblock::Get(block, varblock::kStringSize);
  return std::string_view(block).substr(0, std::min(end, block.size()));
}

// The cut to the maximum comes before the filtering, so dropped characters count towards it: 98
// digits, a space and two more digits yield just the 98 digits. Commas and other dial characters
// stay.
std::string EntryNumber(std::string_view dialString) {
  std::string number;
  for (char c : FirstChars(dialString, kMaxDialStringChars))
    if (c != ' ' && c != '/' && c != '\\') number += c;
  return number;
}

}  // namespace

// On false the address is left untouched.
bool ReadDottedAddress(const char* text, IpAddress& address) {
  int a = 0, b = 0, c = 0, d = 0;
  if (std::sscanf(text, "%d.%d.%d.%d", &a, &b, &c, &d) != 4) return false;
  address.bytes = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
                   static_cast<std::uint8_t>(d)};
  return true;
}

int PrepareRasEntries(ConnectionCall& call) {
  ConnectionContext& ctx = call.context;
  const PopRecord& pop = *call.currentPop;
  const bool fromPhonebook = pop.fromPhonebook() != 0;

  RasEntry entry = fromPhonebook ? ctx.policy.networkEntry : ctx.policy.customerEntry;
  if (pop.STATIC_DNS() != 0) SetNameServers(call, entry);
  call.notice.clear();
  if (!pop.SCRIPT().empty() && EqualsNoCase(pop.MEDIA(), "MODEM")) {
    if (IsPlainFileName(pop.SCRIPT())) {
      entry.script = std::string(kScriptDirectory) + std::string(pop.SCRIPT());
    } else {
      // Said aloud, so that a provider can see why its script did not run.
      const std::string script(pop.SCRIPT());
      call.notice = TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Script \"%s\" not used: it must be a file of %s"),
                             script.c_str(), kScriptDirectory);
      // The diagnostics stay in English, whatever the user reads.
      ctx.diagnostics.Line(Format("Script \"%s\" not used: it must be a file of %s", script.c_str(), kScriptDirectory));
    }
  }
  entry.deviceName = ctx.user.device;
  entry.deviceType = ctx.user.deviceType;

  std::string block;
  if (ReadDeviceConfig(call, block) != 0) return 1;

  // A second preparation in the same call (message 1128 dials again) would
  // otherwise save the location it wrote itself over the user's own value.
  RestoreDialingLocation(ctx.hive, call.savedLocation);
  call.savedLocation.Clear();
  // The platform dials the location's prefix and call-waiting code before the
  // entry's number. A composed dial string holds them already, and a PHS
  // access point is dialled without them: the line must get what the main
  // form shows, and never the prefix twice. A mobile plan's number takes
  // neither.
  DialLocation lineLocation = ctx.user.location;
  const bool mobilePlan = ctx.mobilePlans && ctx.mobilePlans->PlanOf(&pop);
  if (call.dialStringComposed || mobilePlan || IsPhsAccessPoint(lineLocation.fromCountryCode, pop)) {
    lineLocation.access.clear();
    lineLocation.callWaiting.clear();
  }
  WriteDialingLocation(ctx.hive, lineLocation, pop, call.savedLocation);

  ctx.remote.DeleteEntry(kDialEntryName);
  entry.localPhoneNumber = EntryNumber(call.dialString);
  entry.alternateOffset = 0;
  entry.areaCode.clear();
  if (std::uint32_t r = ctx.remote.SetEntryProperties(kDialEntryName, entry, kRasEntrySize, StoredConfigBytes(block));
      r != 0)
    return static_cast<int>(r);

  if (ctx.policy.vpnEnabled && ctx.run.vpnEntryPending) {
    ctx.run.vpnEntryPending = false;
    std::uint32_t size = 0;
    if (ctx.user.useExistingVpnEntry &&
        ctx.remote.GetEntryProperties(kVpnEntryName, nullptr, &size, nullptr, nullptr) == 0)
      return 0;
    ctx.policy.vpnEntry.deviceName.clear();
    ctx.policy.vpnEntry.deviceType.clear();
    ctx.remote.DeleteEntry(kVpnEntryName);
    return static_cast<int>(ctx.remote.SetEntryProperties(kVpnEntryName, ctx.policy.vpnEntry, kRasEntrySize, {}));
  }
  return 0;
}

}  // namespace corvane
