#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::testing {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes `content` to `name` (folders created), byte for byte.
  std::filesystem::path Write(std::string_view name, std::string_view content) const;
  // The bytes of `name`, or an empty string when it does not exist.
  std::string Read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace corvane::testing
