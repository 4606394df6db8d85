/*
 * Describes the running system by its name and a version of three numbers, taken from uname or
 * from whatever query_ supplies; without a system name there is no result.
 */
#include "platform/remote/linux/LinuxPlatformInfo.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace corvane {

std::optional<LinuxPlatformInfo::SystemName> LinuxPlatformInfo::RunningSystem() {
  utsname u{};
  if (::uname(&u) != 0 || u.sysname[0] == '\0') return std::nullopt;
  return SystemName{u.sysname, u.release};
}

std::optional<PlatformVersion> LinuxPlatformInfo::Version() {
  std::optional<SystemName> system = query_ ? query_() : std::nullopt;
  if (!system || system->sysname.empty()) return std::nullopt;
  PlatformVersion v;
  v.platformId = kPlatformIdNamed;
  v.systemName = system->release.empty() ? system->sysname : system->sysname + " " + system->release;
  // "6.1.0-18-amd64": 6, 1, 0.
  std::uint32_t* parts[] = {&v.major, &v.minor, &v.build};
  const char* at = system->release.c_str();
  for (std::uint32_t* part : parts) {
    // Parsing ends at the first part that is no number: "6.1-rc1" gives 6 and 1, and the third
    // part keeps its default.
    if (*at < '0' || *at > '9') break;
    char* end = nullptr;
    *part = static_cast<std::uint32_t>(std::strtoul(at, &end, 10));
    at = *end == '.' ? end + 1 : end;
  }
  return v;
}

}  // namespace corvane
