/*
 * Picks the folder that stands for the device and turns handheld paths into paths below it.
 * FromEnvironment chooses the root, Map joins path parts onto it as text without looking at the
 * disk, and EnsureExists is the step that creates it.
 */
#include "platform/system/DeviceRoot.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace corvane {

namespace {

std::filesystem::path HomeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return "/";
}

}  // namespace

DeviceRoot::DeviceRoot(std::filesystem::path root) : root_(std::move(root)) {}

DeviceRoot DeviceRoot::FromEnvironment() {
  const char* explicitRoot = std::getenv("CORVANE_ROOT");
  if (explicitRoot != nullptr && explicitRoot[0] != '\0') return DeviceRoot(explicitRoot);
  std::filesystem::path data;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative value.
  if (xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else {
    data = HomeDir() / ".local" / "share";
  }
  return DeviceRoot(data / "corvane" / "device");
}

// "\Program Files\Nomra" splits into "", "Program Files" and "Nomra". The empty part is skipped,
// so leading, doubled and trailing separators change nothing, and an empty path gives the root
// itself.
std::filesystem::path DeviceRoot::Map(std::string_view handheldPath) const {
  std::filesystem::path out = root_;
  std::size_t start = 0;
  while (start <= handheldPath.size()) {
    std::size_t end = handheldPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = handheldPath.size();
    std::string_view part = handheldPath.substr(start, end - start);
    // The handheld has no current or parent folder; such parts must not
    // lead a mapped path out of the root.
    if (!part.empty() && part != "." && part != "..") out /= std::string(part);
    start = end + 1;
  }
  return out;
}

bool DeviceRoot::IsProvisioned() const {
  std::error_code ec;
  // With `ec` given, a failed lookup counts as "not there" instead of throwing.
  return std::filesystem::exists(HivePath(), ec) || std::filesystem::exists(Map("\\Program Files\\Nomra"), ec);
}

bool DeviceRoot::EnsureExists() const {
  std::error_code ec;
  if (std::filesystem::is_directory(root_, ec)) return true;
  if (root_.has_parent_path()) {
    // An error here is not checked, because the mkdir below then fails as well.
    std::filesystem::create_directories(root_.parent_path(), ec);
  }
  if (::mkdir(root_.c_str(), 0700) != 0) {
    // Another process may have made the folder since the first check; a plain file of that name
    // also gives EEXIST, hence the second look.
    return errno == EEXIST && std::filesystem::is_directory(root_, ec);
  }
  ::chmod(root_.c_str(), 0700);  // whatever the umask
  return true;
}

}  // namespace corvane
