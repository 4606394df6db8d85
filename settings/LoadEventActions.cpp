/*
 * Reads up to ten stored command lines for connection events and appends them to the event table.
 * It points the settings profile at the store, then queries the hive directly, value by value, and
 * an unusable value is passed over. The table is not cleared first, so a second call adds the
 * actions again.
 */
#include "settings/LoadEventActions.h"

#include <string>

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "settings/CustomerProfile.h"

namespace corvane {
namespace {

// The value names, in the order they are read.
constexpr std::string_view kActionsSection = "Actions";
constexpr std::string_view kActionKeys[] = {
    "Action0", "Action1", "Action2", "Action3", "Action4", "Action5", "Action6", "Action7", "Action8", "Action9",
};
static_assert(std::size(kActionKeys) == kMaxEventActions);
constexpr SettingsSection kSections[] = {{kActionsSection, kActionKeys}};
constexpr SettingsSchema kSchema{kCustomerProfileStore, kSections};

}  // namespace

const SettingsSchema& EventActionsSchema() { return kSchema; }

void LoadEventActions(EventActionTable& table, RegistryHive& hive, SettingsProfile& profile,
                      std::string_view storeName) {
  profile.SetApplicationName("NomraDialer");
  profile.SetRegistryKey("Nomra\\NomraDialer");
  profile.SetProfileName(storeName);

  const std::string key =
      "Software\\Nomra\\NomraDialer\\" + std::string(storeName) + "\\" + std::string(kActionsSection);
  if (!hive.OpenKey(key, false)) return;

  for (std::string_view name : kActionKeys) {
    std::optional<RegValue> value = hive.QueryValue(key, name);
    if (!value || value->data.size() > kMaxActionValueBytes) continue;
    std::optional<std::string> text = value->AsString();
    if (!text || text->empty()) continue;

    // Splitting works on a writable buffer that the fields point into, so they last only for this
    // pass; commandLine takes its own copy. For example, run,3,x,S,y has five fields: event 3,
    // wait for exit, and kAnyPop because the sixth is absent.
    std::string line(FirstChars(*text, kMaxActionLineChars));
    char* fields[6] = {};
    int count = SplitFields(line.data(), fields, 6);
    if (count < 5) continue;

    auto action = std::make_unique<EventAction>();
    action->commandLine = fields[0];
    action->eventNumber = ReadLeadingInt(fields[1]);
    action->waitForExit = fields[3][0] == 'S' || fields[3][0] == 's';
    action->popMask = count == 6 ? ReadLeadingInt(fields[5]) : EventAction::kAnyPop;
    // For an event without a list the action is not moved and is freed at the end of the pass.
    if (EventActionList* list = table.List(action->eventNumber)) list->Append(std::move(action));
  }
}

}  // namespace corvane
