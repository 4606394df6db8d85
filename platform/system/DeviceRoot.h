#pragma once

#include <filesystem>
#include <string_view>

namespace corvane {

// The folder that holds the handheld's file system and its registry hive.
//
// A handheld path such as "\Program Files\Nomra\cepbook.txt" maps to
// <root>/Program Files/Nomra/cepbook.txt; a plain name such as "bookmark.ini"
// (which the handheld resolves in its root folder) maps to <root>/bookmark.ini.
// Names keep their case. "/" is accepted as a separator as well as "\".
class DeviceRoot {
 public:
  explicit DeviceRoot(std::filesystem::path root);

  // CORVANE_ROOT when set, else $XDG_DATA_HOME/corvane/device
  // (XDG_DATA_HOME defaulting to ~/.local/share). Does not create it.
  static DeviceRoot FromEnvironment();

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Map(std::string_view handheldPath) const;

  // Creates the root (mode 0700) when it is missing. False when it cannot.
  bool EnsureExists() const;

  // The registry hive file inside the root.
  std::filesystem::path HivePath() const { return root_ / "registry.hive"; }

  // True once the root holds its registry hive or the program folder
  // "\Program Files\Nomra", as provisioning leaves it. The dialer starts
  // only on a provisioned device and creates nothing on another one;
  // provisioning replaces one only when told to.
  bool IsProvisioned() const;

 private:
  std::filesystem::path root_;
};

}  // namespace corvane
