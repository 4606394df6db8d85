/*
 * Builds translated advice on provisioning a device, and passes message boxes on to another
 * service, swapping in that advice when an empty phonebook has no address to sync from.
 */
#include "app/ProvisioningAdvice.h"

#include "phonebook/Phonebook.h"
#include "platform/system/TranslatedText.h"

namespace corvane {
std::string UnprovisionedDeviceMessage(const DeviceRoot& root) {
  // Fills both placeholders: for /srv/a the suggested command ends in "device init /srv/a".
  const std::string dir = root.Root().string();
  return TrFormat(CORVANE_TRANSLATE_NOOP(
                      "corvane", "No device is provisioned at %s. Provision it with \"corvane-ctl device init %s\"."),
                  dir.c_str(), dir.c_str());
}

std::string NoPhonebookAddressMessage(const DeviceRoot& root) {
  return TrFormat(CORVANE_TRANSLATE_NOOP("corvane",
                                         "POP database is empty, and the customer profile names no phonebook "
                                         "address (PhonebookURL1) to sync it from. Provision the device with "
                                         "\"corvane-ctl device init %s --force\"."),
                  root.Root().string().c_str());
}

PhonebookLoadMessages::PhonebookLoadMessages(MessageBoxService& boxes, const DeviceRoot& root, bool noAddress)
    : boxes_(boxes), root_(root), noAddress_(noAddress) {}

MessageAnswer PhonebookLoadMessages::Show(std::string_view text, MessageButtons buttons) {
  // The match is on the translated text, so a caller must pass exactly what Tr gives for
  // kEmptyDatabaseText; any other wording is shown unchanged.
  if (noAddress_ && text == Tr(Phonebook::kEmptyDatabaseText)) return boxes_.Show(NoPhonebookAddressMessage(root_), buttons);
  return boxes_.Show(text, buttons);
}

// No substitution here, even for the empty-database text with noAddress_ set.
void PhonebookLoadMessages::ShowExplained(std::string_view text, std::string_view explanation) {
  boxes_.ShowExplained(text, explanation);
}

}  // namespace corvane
