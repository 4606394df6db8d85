// corvane-ctl tapi: the emulated handheld's line devices.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/RasRecords.h"
#include "platform/remote/emulated/EmulatedTelephony.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "tools/CtlVerb.h"
#include "tools/JsonText.h"
#include "tools/LinuxDialCommands.h"

namespace corvane::ctl {
namespace {

// Prints the emulated handheld's line devices as a JSON array. Run first offers its arguments to
// the Linux variant, then settles help and usage, and only after that opens the device root and
// the hive and builds the telephony service on them. Names come from the service by way of
// ReportedName, while media modes, version and default configuration are taken from the loaded
// emulator configuration.
constexpr const char kUsage[] =
    "usage: corvane-ctl tapi lines\n"
    "The emulated handheld's line devices as JSON: index, name (as the telephony\n"
    "service reports it; empty when the line has none), media modes, highest\n"
    "version, default configuration and the configuration in use.\n"
    "Exit 0 done, 1 an error (message on standard error), 2 bad usage.\n"
    "The device root is CORVANE_ROOT, else $XDG_DATA_HOME/corvane/device; its\n"
    "\\Windows\\emulator.ini configures the handheld.\n"
    "On a device whose \\Windows\\device.ini says Kind=linux, lines lists the machine's\n"
    "serial lines; \"corvane-ctl tapi probe\" looks for modems on them (--help).\n";

int UserError(const std::string& message) {
  std::fprintf(stderr, "corvane-ctl tapi: %s\n", message.c_str());
  return kExitUserError;
}

// The line's name through the service, as a dialer would read it.
std::string ReportedName(TelephonyService& tapi, TapiAppHandle app, std::uint32_t device, std::uint32_t version) {
  std::string caps = varblock::Make(linecaps::kFixedSize);
  if (tapi.GetDeviceCaps(app, device, version, 0, caps) != 0) return {};
  std::uint32_t needed = varblock::Get(caps, varblock::kNeededSize);
  // The first block has room for the fixed part only. If the service states a larger needed size,
  // the query is repeated with a block of that size, since the name lies beyond the fixed part.
  if (needed > caps.size()) {
    caps = varblock::Make(needed);
    if (tapi.GetDeviceCaps(app, device, version, 0, caps) != 0) return {};
  }
  std::size_t size = varblock::Get(caps, linecaps::kLineNameSize);
  std::size_t offset = varblock::Get(caps, linecaps::kLineNameOffset);
  // Size and offset come from the block, so they are checked first: an offset past the end would
  // make substr throw.
  if (size == 0 || offset >= caps.size()) return {};
  // The size is cut to what the block holds and then to whole UTF-16 units: 16 bytes stated with
  // 11 left gives 11, and clearing the low bit gives 10.
  std::string name = Utf16LeBytesToUtf8(caps.substr(offset, std::min(size, caps.size() - offset) & ~std::size_t{1}));
  if (auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  return name;
}

int Run(const std::vector<std::string>& args) {
  // Has to come first: the checks below would turn "probe" down as bad usage. A true result means
  // the command was handled and code holds its exit code.
  if (int code = 0; RunLinuxTapi(args, code)) return code;
  if (args.size() == 1 && IsHelp(args[0])) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (args.size() == 2 && args[0] == "lines" && IsHelp(args[1])) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (args.size() != 1 || args[0] != "lines") {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  DeviceRoot root = DeviceRoot::FromEnvironment();
  if (!root.EnsureExists()) return UserError("cannot create the device root " + root.Root().string());
  auto hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) return UserError("cannot open the registry hive " + root.HivePath().string());
  EmulatorConfig config = EmulatorConfig::Load(root);
  EmulatedTelephony tapi(config, *hive);

  TapiAppHandle app = 0;
  std::uint32_t count = 0;
  if (std::int32_t r = tapi.Initialize(0, app, count)) return UserError(Format("the telephony service failed: %d", r));
  std::string out = "[";
  for (std::uint32_t i = 0; i < count; ++i) {
    // The service's device number doubles as the index into config.lines, so both must keep the
    // same order and count.
    const EmulatorConfig::Line& line = config.lines[i];
    std::uint32_t version = 0;
    // The negotiated version serves only the name query. The JSON shows the configured one as a
    // hexadecimal string, 65539 as "0x00010003".
    tapi.NegotiateVersion(app, i, kTapiVersion1_3, kTapiVersion2_0, version);
    out += i == 0 ? "\n" : ",\n";
    out += Format("  {\"index\": %u, \"name\": %s, \"mediaModes\": %u, \"version\": %s, "
                  "\"defaultConfig\": %s, \"config\": %s}",
                  i, JsonString(ReportedName(tapi, app, i, version)).c_str(), line.mediaModes,
                  JsonString(Format("0x%08x", line.version)).c_str(), JsonString(line.config).c_str(),
                  JsonString(tapi.CurrentConfig(i)).c_str());
  }
  tapi.Shutdown(app);
  // Nothing is printed until all lines are gathered. No lines give "[]" on one line.
  std::printf("%s%s]\n", out.c_str(), count == 0 ? "" : "\n");
  return kExitOk;
}

CtlVerbRegistration reg({"tapi", "the line devices of the emulated handheld", &Run});

}  // namespace
}  // namespace corvane::ctl
