// The .reg importer: parse, and apply what parses to an empty hive.
#include "fuzz/ScratchFile.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/RegistryHive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  RegFileError error;
  std::optional<RegFile> file = RegFile::Parse(fuzz::Bytes(data, size), error);
  if (!file) {
    if (error.line < 0) __builtin_trap();
    return 0;
  }
  if (file->Operations().size() > 2000) return 0;  // keeps one run short
  auto hive = MakeMemoryRegistryHive();
  file->ApplyTo(*hive);
  return 0;
}
