#pragma once

#include <string>
#include <string_view>

#include "platform/system/DeviceRoot.h"
#include "platform/window/MessageBoxService.h"

namespace corvane {

// What start-up tells the user when the device cannot give the dialer a
// phonebook, so that the advice is one that can work.

// A start on a device that is not provisioned (DeviceRoot::IsProvisioned):
// provision it with `corvane-ctl device init`.
std::string UnprovisionedDeviceMessage(const DeviceRoot& root);

// Stands for the phonebook loader's "POP database is empty; Please sync the
// phonebook." when the customer profile names no phonebook address, from
// which alone a sync could fetch the phonebook: provision the device again.
std::string NoPhonebookAddressMessage(const DeviceRoot& root);

// The phonebook loader's boxes, shown through `boxes`; with `noAddress`,
// its request to sync becomes NoPhonebookAddressMessage.
class PhonebookLoadMessages final : public MessageBoxService {
 public:
  PhonebookLoadMessages(MessageBoxService& boxes, const DeviceRoot& root, bool noAddress);
  MessageAnswer Show(std::string_view text, MessageButtons buttons = MessageButtons::Ok) override;
  void ShowExplained(std::string_view text, std::string_view explanation) override;
  void SetDisplayName(std::string_view name) override { boxes_.SetDisplayName(name); }

 private:
  MessageBoxService& boxes_;
  const DeviceRoot& root_;
  bool noAddress_;
};

}  // namespace corvane
