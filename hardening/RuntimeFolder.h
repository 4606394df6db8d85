#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/TempDir.h"

namespace corvane {

// A runtime folder of the test's own in place of the user's
// (XDG_RUNTIME_DIR), for as long as the object lives. It is left open to
// other users (0755), so that a test acting as another user reaches the
// sockets and only their own checks refuse it.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) previous_ = value;
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    ::chmod(dir_.path().c_str(), 0755);
  }
  ~RuntimeFolder() {
    if (previous_) {
      ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  testing::TempDir dir_;
  std::optional<std::string> previous_;
};

}  // namespace corvane
