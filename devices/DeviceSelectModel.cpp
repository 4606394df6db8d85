/*
 * Lets the user pick one line device and keeps a single dial-up entry in step with that pick.
 * Initialize refills the shared device list and derives the offered items from it; Select turns an
 * index into the selection on which the other operations rest. Ok and Configure read the entry
 * first and have it rewritten when it is absent or names another device. Configurations travel as
 * self-describing blocks from the telephony service to the entry, so a telephony session is opened
 * and closed around each fetch or edit.
 */
#include "devices/DeviceSelectModel.h"

#include <algorithm>

#include "devices/EnumerateLineDevices.h"
#include "platform/system/TextFormat.h"
#include "platform/system/TranslatedText.h"

namespace corvane {
namespace {

// The bytes of a configuration block kept with the entry: from its first
// byte to the end of its configuration string. The string size alone would
// cut the string's end off (the block's header comes first), and the
// configuration read back would not be the one stored.
std::string_view StoredConfigBytes(const std::string& block) {
  // The end is offset plus size: a 7-byte string at offset 24 needs 31 bytes, where the size alone
  // would keep only 7.
  const std::size_t end = static_cast<std::size_t>(varblock::Get(block, varblock::kStringOffset)) +
                          varblock::Get(block, varblock::kStringSize);
  // The minimum holds the view inside the block when its header claims more than is there. The
  // view borrows from the block, which must live until the entry is written.
  return std::string_view(block).substr(0, std::min(end, block.size()));
}

}  // namespace

// An empty order falls back to the case-blind one, because calling an empty std::function throws.
// Nothing is enumerated here, so the item list stays empty until Initialize.
DeviceSelectModel::DeviceSelectModel(LineDeviceList& devices, TelephonyService& telephony, RemoteAccessService& remote,
                                     MessageBoxService& messages, const RasEntry& networkTemplate,
                                     std::string currentName, std::uintptr_t moduleInstance, NameOrder order)
    : devices_(devices),
      telephony_(telephony),
      remote_(remote),
      messages_(messages),
      networkTemplate_(networkTemplate),
      moduleInstance_(moduleInstance),
      order_(order ? std::move(order) : NoCaseNameOrder),
      currentName_(std::move(currentName)) {}

int DeviceSelectModel::NoCaseNameOrder(std::string_view a, std::string_view b) { return CompareNoCase(a, b); }

std::vector<DeviceSelectModel::Item> DeviceSelectModel::ListedDevices(const LineDeviceList& devices,
                                                                      const NameOrder& order) {
  // The items copy the names but borrow the device pointers, so they are usable only as long as
  // the list keeps those devices.
  std::vector<Item> items;
  for (const auto& d : devices) {
    if (!d) continue;
    if (EqualsNoCase(d->type, kRasDeviceTypeModem) || EqualsNoCase(d->type, kRasDeviceTypeIsdn))
      items.push_back({d->name, d.get()});
  }
  // Stability gives names that compare equal a fixed order, that of the device list, so their
  // positions do not vary between runs.
  std::stable_sort(items.begin(), items.end(),
                   [&order](const Item& a, const Item& b) { return order(a.name, b.name) < 0; });
  return items;
}

// The list is refilled before the items are built, since they point into it. The old selection is
// dropped too, because its index belonged to the previous items.
void DeviceSelectModel::Initialize() {
  EnumerateLineDevices(devices_, telephony_, messages_, moduleInstance_);
  items_ = ListedDevices(devices_, order_);
  selection_ = -1;
  chosenName_.clear();
  chosenType_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Exact comparison, unlike the device type test: a stored "isdn adapter" does not select "ISDN
    // Adapter". With duplicate names the first one wins.
    if (items_[i].name == currentName_) {
      Select(static_cast<int>(i));
      break;
    }
  }
  // A single device is the one to use, whatever was stored.
  if (selection_ < 0 && items_.size() == 1) Select(0);
}

// An index outside the items, such as 2 for two items, becomes -1. Clearing the selection this way
// leaves the chosen name and type as they were.
void DeviceSelectModel::Select(int index) {
  selection_ = index >= 0 && static_cast<std::size_t>(index) < items_.size() ? index : -1;
  if (LineDevice* d = SelectedDevice()) {
    chosenName_ = d->name;
    chosenType_ = d->type;
  }
}

std::string DeviceSelectModel::KindText(const LineDevice& device) {
  return device.IsMobile() ? Tr(CORVANE_TRANSLATE_NOOP("corvane", "Mobile data line"))
                           : Tr(CORVANE_TRANSLATE_NOOP("corvane", "Telephone line"));
}

std::string DeviceSelectModel::SelectedKindText() const {
  const LineDevice* device = SelectedDevice();
  return device ? KindText(*device) : std::string();
}

LineDevice* DeviceSelectModel::SelectedDevice() const {
  return selection_ < 0 ? nullptr : items_[static_cast<std::size_t>(selection_)].device;
}

// Both outputs are reset first, so nothing from an earlier read survives a failed one. The block
// is sized to the room announced in configSize; the two must agree. The code is returned without a
// message, because a missing entry is an ordinary case for the callers.
std::uint32_t DeviceSelectModel::ReadEntry(RasEntry& entry, std::string& configBlock) {
  entry = RasEntry{};
  configBlock.assign(kStoredConfigRoom, '\0');
  std::uint32_t entrySize = kRasEntrySize;
  std::uint32_t configSize = static_cast<std::uint32_t>(kStoredConfigRoom);
  return remote_.GetEntryProperties(kEntryName, &entry, &entrySize, &configBlock, &configSize);
}

// Fetches the device's configuration first and writes the entry last, so a telephony failure
// leaves the stored entry as it was. Without a selection it returns 1 silently; Ok and Configure
// have already reported that case.
int DeviceSelectModel::WriteEntryDevice(bool entryFound) {
  LineDevice* device = SelectedDevice();
  if (!device) return 1;
  chosenName_ = device->name;
  chosenType_ = device->type;

  // A first entry carries only the device; its size field must still hold
  // the record's size, or the service refuses the record.
  RasEntry record = entryFound ? networkTemplate_ : RasEntry{};
  record.size = kRasEntrySize;
  // Set after the template is copied, so the selected device replaces whatever device the template
  // names.
  record.deviceName = device->name;
  record.deviceType = device->type;

  const auto index = static_cast<std::uint32_t>(device->deviceIndex);
  TapiAppHandle app = 0;
  std::uint32_t count = 0;
  if (std::int32_t r = telephony_.Initialize(moduleInstance_, app, count); r != 0) {
    messages_.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not initialize TAPI: %ld"), static_cast<long>(r)));
    return 1;
  }
  TapiLineHandle line = 0;
  if (std::int32_t r = telephony_.OpenLine(app, index, device->version, 0, 0, kLineCallPrivilegeMonitor,
                                           kLineMediaModeDataModem, line);
      r != 0) {
    messages_.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not open TAPI line: %ld"), static_cast<long>(r)));
    // Initialize has succeeded by now, so this early exit has to release the application handle
    // itself.
    telephony_.Shutdown(app);
    return 1;
  }
  std::string block = varblock::Make(kConfigBlockSize);
  // The result is kept and tested only after line and session are released, so success and failure
  // share one cleanup.
  const std::int32_t got = telephony_.GetDeviceConfig(index, block, kDeviceClassDataModem);
  telephony_.CloseLine(line);
  telephony_.Shutdown(app);
  if (got != 0) {
    messages_.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not get device configuration information : %ld"),
                            static_cast<long>(got)));
    return 1;
  }
  if (std::uint32_t r = remote_.SetEntryProperties(kEntryName, record, kRasEntrySize, StoredConfigBytes(block));
      r != 0) {
    messages_.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not create RASEntry : %ld"), static_cast<long>(r)));
    return 1;
  }
  return 0;
}

// Only a missing selection returns false. A read error other than a missing entry changes nothing,
// and a failed rewrite has shown its own message; both still return true.
bool DeviceSelectModel::Ok() {
  LineDevice* device = SelectedDevice();
  if (!device) {
    messages_.Show(Tr(CORVANE_TRANSLATE_NOOP("corvane", "Please select a device")));
    return false;
  }
  RasEntry entry;
  std::string block;
  const std::uint32_t r = ReadEntry(entry, block);
  if (r == 0 && entry.deviceName != device->name) {
    WriteEntryDevice(true);
  } else if (r == kRasErrCannotFindPhonebookEntry) {
    WriteEntryDevice(false);
  }
  // The caller stores both; the type is the device's also when the entry
  // needed no rewrite.
  chosenName_ = device->name;
  chosenType_ = device->type;
  return true;
}

void DeviceSelectModel::Configure() {
  LineDevice* device = SelectedDevice();
  if (!device) {
    messages_.Show(Tr(CORVANE_TRANSLATE_NOOP("corvane", "Please select a device to configure.")));
    return;
  }
  RasEntry entry;
  std::string stored;
  std::uint32_t r = ReadEntry(entry, stored);
  // A missing entry or one for another device is rewritten with the device's default
  // configuration, then read again, so that the edit starts from what is now stored. In the call
  // below, r == 0 means that the entry existed.
  if (r == kRasErrCannotFindPhonebookEntry || (r == 0 && entry.deviceName != device->name)) {
    WriteEntryDevice(r == 0);
    r = ReadEntry(entry, stored);
  }
  if (r != 0) {
    messages_.Show(Tr(CORVANE_TRANSLATE_NOOP("corvane", "Unable to get information about the device.")));
    return;
  }

  const auto index = static_cast<std::uint32_t>(device->deviceIndex);
  TapiAppHandle app = 0;
  std::uint32_t count = 0;
  if (std::int32_t e = telephony_.Initialize(moduleInstance_, app, count); e != 0) {
    messages_.Show(
        TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not initialize TAPI line: %ld"), static_cast<long>(e)));
    return;
  }
  TapiLineHandle line = 0;
  if (std::int32_t e = telephony_.OpenLine(app, index, device->version, 0, 0, kLineCallPrivilegeMonitor,
                                           kLineMediaModeDataModem, line);
      e != 0) {
    messages_.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not open line : %ld"), static_cast<long>(e)));
    telephony_.Shutdown(app);
    return;
  }
  // The edit result gets its own block. Only a successful edit reaches SetEntryProperties, so a
  // cancelled dialog leaves the stored configuration alone.
  std::string edited = varblock::Make(kConfigBlockSize);
  if (std::int32_t e = telephony_.EditDeviceConfig(index, kDeviceClassDataModem, varblock::ConfigString(stored), edited);
      e != 0) {
    messages_.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not get device configuration information : %x"),
                            static_cast<unsigned>(e)));
  } else if (std::uint32_t w = remote_.SetEntryProperties(kEntryName, entry, kRasEntrySize, StoredConfigBytes(edited));
             w != 0) {
    messages_.Show(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not set device RAS entry information: %ld"),
                            static_cast<long>(w)));
  }
  // Reached after success, a failed edit and a failed write alike; the line is closed before the
  // session that owns it.
  telephony_.CloseLine(line);
  telephony_.Shutdown(app);
}

}  // namespace corvane
