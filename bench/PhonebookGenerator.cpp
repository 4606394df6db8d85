/*
 * Builds the country, region and access point texts in memory and writes each out in one go.
 * Everything random comes from one seeded stream, drawn first for countries and regions, then for
 * cities, the shuffle and the rows. Each draw moves the stream on, so adding, removing or
 * reordering one changes all the data after it, and figures from before and after such a change no
 * longer describe the same phonebook.
 */
#include "bench/PhonebookGenerator.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace corvane::bench {

namespace {

// A small fixed generator: std:: distributions differ between library
// versions, this does not.
class Random {
 public:
  // Zero would stay zero through every shift and xor, so seed 0 is taken as 1.
  explicit Random(std::uint64_t seed) : state_(seed ? seed : 1) {}
  std::uint64_t Next() {
    // One xorshift step on 64 bits: state 1 becomes 8193, then 8257, then 1082269761.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Gives 0 to n - 1; n must be positive, since 0 would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

const char* const kSyllables[] = {"ba", "ker", "ton", "mi", "ville", "san", "lo", "ra", "den", "burg",
                                  "fort", "ham", "ley", "no", "va", "por", "ti", "co", "sta", "wood"};

std::string Word(Random& r, int syllables) {
  std::string w;
  // The 20 must match the number of entries in kSyllables.
  for (int i = 0; i < syllables; ++i) w += kSyllables[r.Below(20)];
  // Needs at least one syllable, and syllables that start with a lower-case ASCII letter.
  w[0] = static_cast<char>(w[0] - 'a' + 'A');
  return w;
}

// Index 1 gives AB and 27 gives BB. Codes are unique for up to 538 countries; index 538 would give
// US again (20 * 26 + 18).
std::string CountryCode(int i) {
  if (i == 0) return "US";
  return {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

struct City {
  int country;
  int region;
  std::string name;
  std::string areaCode;
};

}  // namespace

bool PhonebookGenerator::Write(const std::filesystem::path& deviceRoot) const {
  const Sizes& s = sizes_;
  Random r(s.seed);
  std::filesystem::path folder = Folder(deviceRoot);
  std::error_code ec;
  // An error is not checked here; it shows when WriteText can't open its file.
  std::filesystem::create_directories(folder, ec);

  std::string countries;
  std::string regions;
  for (int c = 0; c < s.countries; ++c) {
    std::string code = CountryCode(c);
    countries += code + "," + std::to_string(c == 0 ? 1 : 30 + c) + "," + Word(r, 3) + " Land," +
                 (c % 3 == 0 ? "1" : "0") + "\n";
    for (int g = 0; g < s.regionsPerCountry; ++g) {
      std::string regionCode = code + std::to_string(g);
      regions += code + "," + regionCode + "," + Word(r, 2) + " Province,K" + regionCode + "\n";
    }
  }

  std::vector<City> cities;
  cities.reserve(s.cities);
  for (int i = 0; i < s.cities; ++i) {
    // Cities go round the countries first, then the regions. With the default sizes, city 1234
    // lands in country 34 and region 4, and its name ends in 24.
    int country = i % s.countries;
    int region = (i / s.countries) % s.regionsPerCountry;
    // The index keeps names unique within a region; a word makes them read
    // like names and spreads their first letters.
    cities.push_back({country, region, Word(r, 2 + r.Below(2)) + " " + std::to_string(i / s.countries),
                      std::to_string(100 + r.Below(900))});
  }

  std::vector<int> cityOfPop(s.pops);
  for (int i = 0; i < s.pops; ++i) cityOfPop[i] = i % s.cities;
  // A Fisher-Yates shuffle with the class above, as std::shuffle may give another order in another
  // library. Before it, each city has its even share: 5 access points with the default sizes.
  for (int i = s.pops - 1; i > 0; --i) std::swap(cityOfPop[i], cityOfPop[r.Below(i + 1)]);

  std::string pops = "#VER 2.07 generated\n";
  pops.reserve(static_cast<std::size_t>(s.pops) * 150);
  for (int i = 0; i < s.pops; ++i) {
    const City& city = cities[cityOfPop[i]];
    // On average one row in 5 is ISDN, one in 50 takes area code 800 and one in 10 has a DNS
    // address. Each choice sets several columns below, which must agree.
    bool isdn = r.Below(5) == 0;
    bool allCity = r.Below(50) == 0;
    bool staticDns = r.Below(10) == 0;
    pops += CountryCode(city.country) + "," + CountryCode(city.country) + std::to_string(city.region) + "," +
            city.name + "," +
            (allCity ? "800" : city.areaCode) + "," + std::to_string(2000000 + r.Below(8000000)) + ",P" +
            std::to_string(100000 + i) + "," + (isdn ? "" : "login.scp") + ",PFX,SFX,1111111,0,2359,0,2359,0.00," +
            (isdn ? "64000" : "56000") + "," + (isdn ? "1" : "0") + ",1,1," + (staticDns ? "1" : "0") + "," +
            (staticDns ? "10.20.30." + std::to_string(r.Below(255)) : "") + ",0,+1 800 555 0100,Call support," +
            (allCity ? "1" : "0") + "," + std::to_string(r.Below(4)) + "," + (isdn ? "ISDN" : "MODEM") + ",B" +
            std::to_string(r.Below(100)) + "\n";
  }

  // Stops at the first file that fails, leaving the later ones unwritten.
  return WriteText(folder / "cepbook.txt", pops) && WriteText(folder / "ceregion.txt", regions) &&
         WriteText(folder / "cecountry.txt", countries);
}

}  // namespace corvane::bench
