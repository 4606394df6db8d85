#include "settings/LoadEventActions.h"

#include <string>

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {

void LoadEventActions(EventActionTable& table, RegistryHive& hive, SettingsProfile& profile,
                      std::string_view storeName) {
  profile.SetApplicationName("NomraDialer");
  profile.SetRegistryKey("Nomra\\NomraDialer");
  profile.SetProfileName(storeName);

  const std::string key = "Software\\Nomra\\NomraDialer\\" + std::string(storeName) + "\\Actions";
  if (!hive.OpenKey(key, false)) return;

  for (int i = 0; i < kMaxEventActions; ++i) {
    std::optional<RegValue> value = hive.QueryValue(key, Format("%s%1d", "Action", i));
    if (!value || value->data.size() > kMaxActionValueBytes) continue;
    std::optional<std::string> text = value->AsString();
    if (!text || text->empty()) continue;

    std::string line(FirstChars(*text, kMaxActionLineChars));
    char* fields[6] = {};
    int count = SplitFields(line.data(), fields, 6);
    if (count < 5) continue;

    auto action = std::make_unique<EventAction>();
    action->commandLine = fields[0];
    action->eventNumber = ReadLeadingInt(fields[1]);
    action->waitForExit = fields[3][0] == 'S' || fields[3][0] == 's';
    action->popMask = count == 6 ? ReadLeadingInt(fields[5]) : EventAction::kAnyPop;
    if (EventActionList* list = table.List(action->eventNumber)) list->Append(std::move(action));
  }
}

}  // namespace corvane
