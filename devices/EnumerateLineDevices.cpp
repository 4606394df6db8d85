#include "devices/EnumerateLineDevices.h"

#include <new>
#include <optional>
#include <string>

#include "platform/remote/RasRecords.h"
#include "platform/system/TextFormat.h"
#include "platform/system/TranslatedText.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// A needed size beyond this is taken as a block that cannot be allocated,
// so that a misbehaving service cannot make the loop grow without end.
constexpr std::uint32_t kMaxCapsBlock = 16u * 1024 * 1024;

std::optional<std::string> AllocateBlock(std::uint32_t size) {
  if (size > kMaxCapsBlock) return std::nullopt;
  try {
    return varblock::Make(size);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// The line name stored in the block: UTF-16LE code units up to the first
// terminator, clipped to the bytes the block holds.
std::string LineName(const std::string& caps) {
  std::size_t size = varblock::Get(caps, linecaps::kLineNameSize);
  std::size_t offset = varblock::Get(caps, linecaps::kLineNameOffset);
  if (offset >= caps.size()) return {};
  if (size > caps.size() - offset) size = caps.size() - offset;
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    char16_t u = static_cast<char16_t>(static_cast<unsigned char>(caps[offset + i]) |
                                       (static_cast<unsigned char>(caps[offset + i + 1]) << 8));
    if (u == 0) break;
    units.push_back(u);
  }
  return std::string(FirstChars(Utf16ToUtf8(units), kLineDeviceMaxName));
}

}  // namespace

int EnumerateLineDevices(LineDeviceList& list, TelephonyService& telephony,
                         MessageBoxService& messages, std::uintptr_t moduleInstance) {
  list.clear();
  TapiAppHandle app = 0;
  std::uint32_t count = 0;
  if (telephony.Initialize(moduleInstance, app, count) != 0) return 0;

  auto fail = [&](const char* text) {
    messages.Show(Tr(text), MessageButtons::Ok);
    telephony.Shutdown(app);
    return 1;
  };

  for (std::uint32_t device = 0; device < count; ++device) {
    std::uint32_t version = 0;
    telephony.NegotiateVersion(app, device, kTapiVersion1_3, kTapiVersion2_0, version);

    std::optional<std::string> caps = AllocateBlock(linecaps::kFixedSize);
    if (!caps) return fail(CORVANE_TRANSLATE_NOOP("corvane", "ERROR: Allocation failed for Line Devices"));
    for (;;) {
      if (telephony.GetDeviceCaps(app, device, version, 0, *caps) != 0)
        return fail(CORVANE_TRANSLATE_NOOP("corvane", "ERROR: Could not get device properties"));
      std::uint32_t needed = varblock::Get(*caps, varblock::kNeededSize);
      if (needed <= varblock::Get(*caps, varblock::kTotalSize)) break;
      caps = AllocateBlock(needed);
      if (!caps) return fail(CORVANE_TRANSLATE_NOOP("corvane", "ERROR: Allocation failed for Line Devices"));
    }

    if ((varblock::Get(*caps, linecaps::kMediaModes) & kLineMediaModeDataModem) == 0) continue;

    std::string name;
    if (varblock::Get(*caps, linecaps::kLineNameSize) != 0) name = LineName(*caps);
    // A name that holds only its terminator is no name either.
    if (name.empty()) name = Format("Line %d", static_cast<int>(device));
    // Any other answer is a line of no particular kind.
    std::string kind = EqualsNoCase(telephony.LineKind(device), kLineKindMobile) ? kLineKindMobile : "";
    list.push_back(std::make_unique<LineDevice>(static_cast<std::int32_t>(device), version, std::move(name),
                                                kLineDeviceTypeModem, std::move(kind)));
  }
  telephony.Shutdown(app);
  return 0;
}

}  // namespace corvane
