#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace corvane::bench {

// Writes a deterministic provider phonebook with its region and country files
// into a device's "Program Files/Nomra" folder: `pops` access points in
// `countries` countries with `cities` cities (spread evenly over
// `regionsPerCountry` regions each), in shuffled row order. The same sizes
// and seed always give the same bytes.
class PhonebookGenerator {
 public:
  struct Sizes {
    int pops = 100'000;
    int countries = 50;
    int cities = 20'000;
    int regionsPerCountry = 10;
    std::uint64_t seed = 20261218;
  };

  explicit PhonebookGenerator(Sizes sizes) : sizes_(sizes) {}

  // Writes cepbook.txt, ceregion.txt and cecountry.txt (no cecity.txt) under
  // `deviceRoot`. False when a file cannot be written.
  bool Write(const std::filesystem::path& deviceRoot) const;

  // The folder of the files under a device root.
  static std::filesystem::path Folder(const std::filesystem::path& deviceRoot) {
    return deviceRoot / "Program Files" / "Nomra";
  }

 private:
  Sizes sizes_;
};

}  // namespace corvane::bench
