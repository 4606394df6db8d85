/*
 * Gives the fuzz targets files on disk in one folder per process, named by the process id so that
 * parallel runs do not collide. File system calls use error codes, so their failures do not throw.
 */
#include "fuzz/ScratchFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace corvane::fuzz {

namespace {

std::filesystem::path ScratchFolder() {
  std::error_code ec;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, ec)) {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::filesystem::path folder = base / ("corvane-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace

ScratchFile::ScratchFile(std::string_view name)
    : folder_(ScratchFolder()), path_(folder_ / std::string(name)) {}

ScratchFile::~ScratchFile() {
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

const std::filesystem::path& ScratchFile::Write(std::string_view bytes) {
  // Opening with "wb" cuts the file to nothing, so empty input leaves an empty file. The path is
  // returned even if opening fails.
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  if (f) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path_;
}

std::filesystem::path ScratchFile::Absent(std::string_view name) const {
  std::filesystem::path p = folder_ / std::string(name);
  std::error_code ec;
  std::filesystem::remove(p, ec);
  return p;
}

}  // namespace corvane::fuzz
