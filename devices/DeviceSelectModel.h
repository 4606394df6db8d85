#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/LineDevice.h"
#include "platform/remote/RasRecords.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/remote/TelephonyService.h"
#include "platform/window/MessageBoxService.h"

namespace corvane {

// Dialog 137, "Device Selection".
namespace deviceselect {
inline constexpr int IDD = 137;
inline constexpr int IDC_DEVICE = 1011;
inline constexpr int IDC_CONFIGURE = 3;
}  // namespace deviceselect

// The behaviour of `CDeviceSelectDlg`: the offered line devices, the chosen
// one, and the device's configuration kept with the dial-up entry
// "NomraConnect". Every failure is shown in a box; none closes the dialog.
class DeviceSelectModel {
 public:
  static constexpr const char* kEntryName = "NomraConnect";
  // Room for the configuration read back with the entry.
  static constexpr std::size_t kStoredConfigRoom = 256;
  // The block the telephony service fills with a configuration.
  static constexpr std::uint32_t kConfigBlockSize = 512;

  struct Item {
    std::string name;
    LineDevice* device = nullptr;
  };

  // The order of the sorted box: negative when `a` goes first, positive when
  // `b` does, 0 for names the box holds as equal. The dialog gives the order
  // of every sorted control of the dialer.
  using NameOrder = std::function<int(std::string_view a, std::string_view b)>;
  // Without a language: ASCII letter case ignored, other characters by their codes.
  static int NoCaseNameOrder(std::string_view a, std::string_view b);

  // `devices` is the application's line-device list, refilled on
  // initialisation; `networkTemplate` the policy's network entry template.
  // All must outlive the model.
  DeviceSelectModel(LineDeviceList& devices, TelephonyService& telephony, RemoteAccessService& remote,
                    MessageBoxService& messages, const RasEntry& networkTemplate, std::string currentName,
                    std::uintptr_t moduleInstance = 0, NameOrder order = NoCaseNameOrder);

  // Re-enumerates the line devices, lists the usable ones and preselects
  // the one named exactly as the current device, else the only one listed.
  void Initialize();

  // The modem and ISDN devices of `devices` (type compared without regard
  // to case), in the order of the dialog's sorted box: by name in `order`,
  // equal names in list order.
  static std::vector<Item> ListedDevices(const LineDeviceList& devices, const NameOrder& order = NoCaseNameOrder);

  const std::vector<Item>& Items() const { return items_; }
  // The selected item, -1 for none.
  int Selection() const { return selection_; }
  void Select(int index);

  // OK: false (the dialog stays) only without a selection; otherwise the
  // entry is brought to the selected device when it names another one or
  // does not exist, and the chosen name and type are set.
  bool Ok();
  // "Configure...": the device's configuration dialog, its result stored
  // with the entry.
  void Configure();

  // Reads the entry with its stored configuration block (kStoredConfigRoom
  // bytes). 0, kRasErrCannotFindPhonebookEntry, or another RAS code.
  std::uint32_t ReadEntry(RasEntry& entry, std::string& configBlock);
  // Writes the selected device into the entry with the device's default
  // configuration: over a copy of the network template when the entry
  // exists, else over an empty record. 0, or 1 after a message.
  int WriteEntryDevice(bool entryFound);

  // What a user reads of a device's kind: "Mobile data line" for a modem
  // of a mobile network, "Telephone line" for any other (translated).
  static std::string KindText(const LineDevice& device);
  // The selected device's KindText; empty without a selection.
  std::string SelectedKindText() const;

  const std::string& ChosenName() const { return chosenName_; }
  const std::string& ChosenType() const { return chosenType_; }

 private:
  LineDevice* SelectedDevice() const;

  LineDeviceList& devices_;
  TelephonyService& telephony_;
  RemoteAccessService& remote_;
  MessageBoxService& messages_;
  const RasEntry& networkTemplate_;
  std::uintptr_t moduleInstance_;
  NameOrder order_;
  std::string currentName_;
  std::vector<Item> items_;
  int selection_ = -1;
  std::string chosenName_;
  std::string chosenType_;
};

}  // namespace corvane
