#include "app/ProvisioningAdvice.h"

namespace corvane {
namespace {

// The loader's own text (Phonebook::LoadPhonebook).
constexpr std::string_view kPleaseSync = "POP database is empty; Please sync the phonebook.";

}  // namespace

std::string UnprovisionedDeviceMessage(const DeviceRoot& root) {
  const std::string dir = root.Root().string();
  return "No device is provisioned at " + dir + ". Provision it with \"corvane-ctl device init " + dir + "\".";
}

std::string NoPhonebookAddressMessage(const DeviceRoot& root) {
  return "POP database is empty, and the customer profile names no phonebook address (PhonebookURL1) to sync it "
         "from. Provision the device with \"corvane-ctl device init " +
         root.Root().string() + " --force\".";
}

PhonebookLoadMessages::PhonebookLoadMessages(MessageBoxService& boxes, const DeviceRoot& root, bool noAddress)
    : boxes_(boxes), root_(root), noAddress_(noAddress) {}

MessageAnswer PhonebookLoadMessages::Show(std::string_view text, MessageButtons buttons) {
  if (noAddress_ && text == kPleaseSync) return boxes_.Show(NoPhonebookAddressMessage(root_), buttons);
  return boxes_.Show(text, buttons);
}

}  // namespace corvane
