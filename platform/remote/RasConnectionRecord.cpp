/*
 * Picks a free handle for a new call and writes the call's record under that handle's key, in one
 * transaction that also advances the NextHandle counter.
 */
#include "platform/remote/RasConnectionRecord.h"

#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {

std::string RasConnectionKey(RasConnHandle handle) {
  return Format("%s\\%u", kRasConnectionsKey, handle);
}

RasConnHandle AddConnectionRecord(RegistryHive& hive, const ProcessIdentity& owner, std::string_view entryName,
                                  std::string_view deviceType, std::string_view deviceName, RasConnHandle over,
                                  std::string_view dialled) {
  RegistryHive::Transaction t(hive);
  auto next = hive.QueryValue(kRasConnectionsKey, "NextHandle");
  RasConnHandle h = next ? next->AsDword().value_or(0) : 0;
  // A missing NextHandle, or one that yields no DWORD, also reads as 0; the search then starts at
  // 1.
  if (h == 0) h = 1;
  while (hive.OpenKey(RasConnectionKey(h), false)) h = h + 1 == 0 ? 1 : h + 1;
  const std::string key = RasConnectionKey(h);
  // For h = 0xFFFFFFFF the 32-bit sum wraps to 0, so 1 is stored instead.
  bool ok = hive.SetValue(kRasConnectionsKey, "NextHandle", RegValue::Dword(h + 1 == 0 ? 1 : h + 1));
  ok = ok && hive.SetValue(key, "Entry", RegValue::String(entryName));
  ok = ok && hive.SetValue(key, "OwnerPid", RegValue::Dword(owner.pid));
  ok = ok && hive.SetValue(key, "OwnerStart", RegValue::String(owner.startToken));
  ok = ok && hive.SetValue(key, "State", RegValue::Dword(kRascsOpenPort));
  ok = ok && hive.SetValue(key, "Error", RegValue::Dword(0));
  ok = ok && hive.SetValue(key, "DeviceType", RegValue::String(deviceType));
  ok = ok && hive.SetValue(key, "DeviceName", RegValue::String(FirstChars(deviceName, kRasMaxStatusDeviceName)));
  ok = ok && hive.SetValue(key, "Over", RegValue::Dword(over));
  ok = ok && hive.SetValue(key, "Dialled", RegValue::String(dialled));
  // The first failed write skips those after it, and this return then leaves the transaction
  // uncommitted; 0 can signal failure because no call gets it as a handle.
  if (!ok || !t.Commit()) return 0;
  return h;
}

}  // namespace corvane
