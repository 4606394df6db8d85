// The phonebook's performance figures at 100,000 and 1,000,000 access points,
// with the floors they are measured against (a getline loop keeping each line;
// a radix sort of row numbers by one packed key), the ratios to the targets
// and the growth from the smaller size to the larger, the latter in fresh
// processes of this program (`phonebook_bench --once read|load|sort ROOT`).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/PhonebookGenerator.h"
#include "phonebook/CityRanks.h"
#include "phonebook/ListSortState.h"
#include "phonebook/Phonebook.h"
#include "phonebook/PopFilter.h"
#include "platform/system/DeviceRoot.h"
#include "platform/window/RecordingMessageBox.h"

namespace corvane::bench {
namespace {

// The two generated phonebooks: the index is the benchmarks' argument.
const int kSizes[] = {100'000, 1'000'000};
std::filesystem::path g_roots[2];

std::filesystem::path PopFile(int s) { return PhonebookGenerator::Folder(g_roots[s]) / "cepbook.txt"; }
std::filesystem::path CityFile(int s) { return PhonebookGenerator::Folder(g_roots[s]) / "cecity.txt"; }

void Load(Phonebook& pb, int s) {
  RecordingMessageBox messages;
  if (pb.LoadPhonebook(DeviceRoot(g_roots[s]), "US", messages) != 0) {
    std::fprintf(stderr, "LoadPhonebook failed\n");
    std::exit(1);
  }
}

// Floor 1: std::getline over the same file, each line kept in a string and
// every byte of it looked at.
void BM_1_GetlineFloor(benchmark::State& state) {
  const int s = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::ifstream in(PopFile(s), std::ios::binary);
    std::string line;
    std::size_t bytes = 0;
    unsigned sum = 0;
    while (std::getline(in, line)) {
      bytes += line.size();
      for (char c : line) sum += static_cast<unsigned char>(c);
    }
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
  }
}

// Page faults of this process so far (first touches of fresh memory).
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void BM_2_ReadPopFile(benchmark::State& state) {
  const int s = static_cast<int>(state.range(0));
  long faults = 0;
  for (auto _ : state) {
    auto pb = std::make_unique<Phonebook>();
    const long before = MinorFaults();
    benchmark::DoNotOptimize(pb->ReadPopFile(PopFile(s)));
    faults += MinorFaults() - before;
    state.PauseTiming();
    pb.reset();
    state.ResumeTiming();
  }
  state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

void BM_3_LoadDeriveCities(benchmark::State& state) {
  const int s = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(CityFile(s));
    auto pb = std::make_unique<Phonebook>();
    state.ResumeTiming();
    Load(*pb, s);
    state.PauseTiming();
    pb.reset();
    state.ResumeTiming();
  }
}

void BM_4_LoadWithCityFile(benchmark::State& state) {
  const int s = static_cast<int>(state.range(0));
  { Phonebook pb; Load(pb, s); }  // makes sure the city file exists
  for (auto _ : state) {
    auto pb = std::make_unique<Phonebook>();
    Load(*pb, s);
    state.PauseTiming();
    pb.reset();
    state.ResumeTiming();
  }
}

const Phonebook& Loaded(int s) {
  static Phonebook* books[2] = {};
  if (books[s] == nullptr) {
    books[s] = new Phonebook;
    Load(*books[s], s);
  }
  return *books[s];
}

void BM_5_RebuildAndSortByCity(benchmark::State& state) {
  const Phonebook& pb = Loaded(static_cast<int>(state.range(0)));
  const PopFilter filter;
  const ListSortState sort;
  const CityRanks& ranks = pb.CityOrder();  // made once, at the first sort of a run
  for (auto _ : state) {
    std::vector<const PopRecord*> list;
    list.reserve(pb.Pops().size());
    for (const auto& p : pb.Pops()) {
      if (MatchesFilter(filter, p)) list.push_back(&p);
    }
    SortPops(list, sort, &ranks);
    benchmark::DoNotOptimize(list.data());
  }
}

// The radix floor: 4-byte row numbers sorted by one packed 64-bit key (the
// all-city group, the city's rank, SORT_ORDER and the area code from their
// least values, the number's first bytes) plus the number's next 4 bytes,
// least significant digit first (11 bits a pass, passes of one digit value
// left out). The keys are made before the timing.
struct FloorKeys {
  std::vector<std::uint64_t> key;
  std::vector<std::uint32_t> next;
};

std::uint64_t BigEndian(std::string_view text, std::size_t from, std::size_t bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < bytes; ++i)
    v = v << 8 | (from + i < text.size() ? static_cast<unsigned char>(text[from + i]) : 0);
  return v;
}

FloorKeys MakeFloorKeys(const Phonebook& pb) {
  const auto& pops = pb.Pops();
  const CityRanks& ranks = pb.CityOrder();
  std::int64_t minArea = INT32_MAX, maxArea = INT32_MIN, minOrder = INT32_MAX, maxOrder = INT32_MIN;
  for (const auto& p : pops) {
    minArea = std::min<std::int64_t>(minArea, p.AreaCodeValue());
    maxArea = std::max<std::int64_t>(maxArea, p.AreaCodeValue());
    minOrder = std::min<std::int64_t>(minOrder, p.SORT_ORDER());
    maxOrder = std::max<std::int64_t>(maxOrder, p.SORT_ORDER());
  }
  const int rankBits = std::bit_width(ranks.Distinct());
  const int orderBits = std::bit_width(static_cast<std::uint64_t>(maxOrder - minOrder));
  const int areaBits = std::bit_width(static_cast<std::uint64_t>(maxArea - minArea));
  const int used = 1 + rankBits + orderBits + areaBits;
  const int phoneBytes = (64 - used) / 8;
  FloorKeys keys;
  keys.key.reserve(pops.size());
  keys.next.reserve(pops.size());
  for (const auto& p : pops) {
    std::uint64_t top = p.ALL_CITY() != 0 ? 1 : 0;
    top = (top << rankBits | ranks.Rank(&p)) << orderBits | static_cast<std::uint64_t>(p.SORT_ORDER() - minOrder);
    top = top << areaBits | static_cast<std::uint64_t>(p.AreaCodeValue() - minArea);
    keys.key.push_back(top << (64 - used) | BigEndian(p.PHONE_NUMBER(), 0, static_cast<std::size_t>(phoneBytes)));
    keys.next.push_back(
        static_cast<std::uint32_t>(BigEndian(p.PHONE_NUMBER(), static_cast<std::size_t>(phoneBytes), 4)));
  }
  return keys;
}

void RadixFloor(const FloorKeys& keys, std::vector<std::uint32_t>& rows) {
  struct Item {
    std::uint64_t key;
    std::uint32_t next, row;
  };
  const std::size_t n = keys.key.size();
  std::vector<Item> items(n), other(n);
  for (std::uint32_t i = 0; i < n; ++i) items[i] = {keys.key[i], keys.next[i], i};
  constexpr int kDigit = 11, kBuckets = 1 << kDigit, kPasses = (96 + kDigit - 1) / kDigit;
  std::vector<std::uint32_t> counts(kPasses * kBuckets, 0);
  auto digit = [](const Item& item, int pass) -> std::uint32_t {
    const int shift = pass * kDigit;
    const unsigned __int128 v = static_cast<unsigned __int128>(item.key) << 32 | item.next;
    return static_cast<std::uint32_t>(v >> shift) & (kBuckets - 1);
  };
  for (const Item& item : items)
    for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + digit(item, p)];
  for (int p = 0; p < kPasses; ++p) {
    std::uint32_t* count = &counts[p * kBuckets];
    if (std::count(count, count + kBuckets, static_cast<std::uint32_t>(n)) == 1) continue;
    std::uint32_t sum = 0;
    for (int b = 0; b < kBuckets; ++b) sum += std::exchange(count[b], sum);
    for (const Item& item : items) other[count[digit(item, p)]++] = item;
    items.swap(other);
  }
  rows.resize(n);
  for (std::size_t i = 0; i < n; ++i) rows[i] = items[i].row;
}

void BM_6_RadixFloor(benchmark::State& state) {
  const Phonebook& pb = Loaded(static_cast<int>(state.range(0)));
  const FloorKeys keys = MakeFloorKeys(pb);
  for (auto _ : state) {
    std::vector<std::uint32_t> rows;
    RadixFloor(keys, rows);
    benchmark::DoNotOptimize(rows.data());
  }
}

// The first window's part: the whole list rebuilt and its first 128 rows
// ordered.
void BM_7_RebuildAndFirstPage(benchmark::State& state) {
  const Phonebook& pb = Loaded(static_cast<int>(state.range(0)));
  const PopFilter filter;
  const ListSortState sort;
  for (auto _ : state) {
    std::vector<const PopRecord*> list;
    list.reserve(pb.Pops().size());
    for (const auto& p : pb.Pops()) {
      if (MatchesFilter(filter, p)) list.push_back(&p);
    }
    OrderFirstPops(list, sort, 128);
    benchmark::DoNotOptimize(list.data());
  }
}

// The city ranks, made once a run (at its first sort by city).
void BM_8_CityRanks(benchmark::State& state) {
  const Phonebook& pb = Loaded(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CityRanks ranks(pb.Pops().data(), pb.Pops().size());
    benchmark::DoNotOptimize(ranks.Distinct());
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_1_GetlineFloor)->Apply(Sizes);
BENCHMARK(BM_2_ReadPopFile)->Apply(Sizes);
BENCHMARK(BM_3_LoadDeriveCities)->Apply(Sizes);
BENCHMARK(BM_4_LoadWithCityFile)->Apply(Sizes);
BENCHMARK(BM_5_RebuildAndSortByCity)->Apply(Sizes);
BENCHMARK(BM_6_RadixFloor)->Apply(Sizes);
BENCHMARK(BM_7_RebuildAndFirstPage)->Apply(Sizes);
BENCHMARK(BM_8_CityRanks)->Apply(Sizes);

// Keeps the median real and CPU time per iteration of every benchmark.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real = 0, cpu = 0;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      Times t{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};  // in the run's unit (ms)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[name] = t;
      } else if (run.run_type == Run::RT_Iteration && !times.count(name)) {
        times[name] = t;
      }
    }
  }
  std::map<std::string, Times> times;
};

// The bytes the loaded phonebook holds: records, their texts, and the city,
// region and country lists with their strings.
struct Footprint {
  double records = 0, texts = 0, lists = 0;
};

std::size_t Heap(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }

Footprint FootprintOf(const Phonebook& pb) {
  Footprint f;
  f.records = static_cast<double>(pb.Pops().capacity() * sizeof(PopRecord));
  f.texts = static_cast<double>(pb.PopTextBytes());
  double lists = 0;
  lists += static_cast<double>(pb.Cities().capacity() * sizeof(CityEntry));
  for (const auto& c : pb.Cities())
    lists += static_cast<double>(Heap(c.countryCode) + Heap(c.regionCode) + Heap(c.cityName) + Heap(c.regionKey));
  lists += static_cast<double>(pb.Regions().capacity() * sizeof(RegionEntry));
  for (const auto& r : pb.Regions())
    lists += static_cast<double>(Heap(r.countryCode) + Heap(r.regionCode) + Heap(r.name) + Heap(r.regionKey));
  lists += static_cast<double>(pb.Countries().capacity() * sizeof(CountryEntry));
  f.lists = lists;
  return f;
}

int g_held = 0, g_missed = 0;

void Check(const char* what, double value, double target, const char* unit = "") {
  const bool met = value <= target;
  (met ? g_held : g_missed)++;
  std::printf("  %-58s %8.2f%s  (target <= %.1f%s)  %s\n", what, value, unit, target, unit,
              met ? "met" : "MISSED");
}

// "VmHWM:" of this process, in bytes.
long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  }
  return 0;
}

double MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One figure in this fresh process, printed as "MILLISECONDS PEAK_BYTES":
// read (ReadPopFile), load (LoadPhonebook), sort (the first rebuild and sort
// by city of a run, after the load: the city ranks made, the whole list
// sorted).
int Once(const std::string& what, const std::filesystem::path& root) {
  g_roots[0] = root;
  Phonebook pb;
  double ms = 0;
  if (what == "read") {
    const auto t0 = std::chrono::steady_clock::now();
    if (pb.ReadPopFile(PopFile(0)) != 0) return 1;
    ms = MsSince(t0);
  } else if (what == "load") {
    const auto t0 = std::chrono::steady_clock::now();
    Load(pb, 0);
    ms = MsSince(t0);
  } else if (what == "sort") {
    Load(pb, 0);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<const PopRecord*> list;
    list.reserve(pb.Pops().size());
    const PopFilter filter;
    for (const auto& p : pb.Pops())
      if (MatchesFilter(filter, p)) list.push_back(&p);
    SortPops(list, ListSortState{}, &pb.CityOrder());
    ms = MsSince(t0);
    benchmark::DoNotOptimize(list.data());
  } else {
    return 2;
  }
  std::printf("%.3f %lld\n", ms, PeakResidentBytes());
  return 0;
}

struct Fresh {
  double ms = 0, peakMiB = 0;
};

// The medians of `runs` fresh processes of this program doing `what`.
Fresh RunFresh(const std::string& self, const std::string& what, int s, int runs) {
  std::vector<double> ms, peak;
  for (int i = 0; i < runs; ++i) {
    const std::string command = "'" + self + "' --once " + what + " '" + g_roots[s].string() + "'";
    FILE* out = popen(command.c_str(), "r");
    double m = 0, p = 0;
    if (out == nullptr || std::fscanf(out, "%lf %lf", &m, &p) != 2) {
      std::fprintf(stderr, "phonebook_bench: %s failed\n", command.c_str());
      std::exit(1);
    }
    pclose(out);
    ms.push_back(m);
    peak.push_back(p / (1024.0 * 1024.0));
  }
  std::sort(ms.begin(), ms.end());
  std::sort(peak.begin(), peak.end());
  return {ms[ms.size() / 2], peak[peak.size() / 2]};
}
}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  if (argc == 4 && std::strcmp(argv[1], "--once") == 0) return Once(argv[2], argv[3]);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> cleanup;
  for (int s = 0; s < 2; ++s) {
    char tmpl[] = "/tmp/corvane-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return 1;
    g_roots[s] = tmpl;
    cleanup.push_back(tmpl);
    PhonebookGenerator::Sizes sizes;
    sizes.pops = kSizes[s];
    sizes.cities = kSizes[s] / 5;  // five access points a city at every size
    if (!PhonebookGenerator(sizes).Write(g_roots[s])) {
      std::fprintf(stderr, "cannot write the generated phonebook\n");
      return 1;
    }
  }
  std::printf("load average before: ");
  std::fflush(stdout);
  std::system("cat /proc/loadavg");

  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto t = [&](const char* name, int s) {
    auto it = reporter.times.find(std::string(name) + "/" + std::to_string(s));
    return it != reporter.times.end() ? it->second : RecordingReporter::Times{};
  };
  const double mib = 1024.0 * 1024.0;
  struct Figures {
    double floorRead, read, derived, load, derive, sortWall, sortCpu, floorWall, floorCpu, firstPage, ranks;
  } f[2];
  for (int s = 0; s < 2; ++s) {
    f[s].floorRead = t("BM_1_GetlineFloor", s).real;
    f[s].read = t("BM_2_ReadPopFile", s).real;
    f[s].derived = t("BM_3_LoadDeriveCities", s).real;
    f[s].load = t("BM_4_LoadWithCityFile", s).real;
    f[s].derive = f[s].derived - f[s].load;
    f[s].sortWall = t("BM_5_RebuildAndSortByCity", s).real;
    f[s].sortCpu = t("BM_5_RebuildAndSortByCity", s).cpu;
    f[s].floorWall = t("BM_6_RadixFloor", s).real;
    f[s].floorCpu = t("BM_6_RadixFloor", s).cpu;
    f[s].firstPage = t("BM_7_RebuildAndFirstPage", s).real;
    f[s].ranks = t("BM_8_CityRanks", s).real;
  }

  for (int s = 0; s < 2; ++s) {
    const auto& pb = Loaded(s);
    const double file = static_cast<double>(std::filesystem::file_size(PopFile(s)));
    const Footprint fp = FootprintOf(pb);
    const Figures& x = f[s];
    std::printf("\nPhonebook of %d access points: %zu kept, %zu cities, %zu countries; cepbook.txt %.1f MiB\n",
                kSizes[s], pb.Pops().size(), pb.Cities().size(), pb.Countries().size(), file / mib);
    std::printf("  1 floor: getline loop over cepbook.txt      %8.1f ms\n", x.floorRead);
    std::printf("  2 ReadPopFile                               %8.1f ms\n", x.read);
    std::printf("    LoadPhonebook, cecity.txt absent          %8.1f ms\n", x.derived);
    std::printf("    LoadPhonebook, cecity.txt present         %8.1f ms\n", x.load);
    std::printf("  3 city derivation (absent - present)        %8.1f ms\n", x.derive);
    std::printf("  4 whole list rebuilt and sorted by city     %8.1f ms wall, %8.1f ms CPU\n", x.sortWall,
                x.sortCpu);
    std::printf("    floor: radix sort of row numbers by packed key + 4 bytes %8.1f ms wall, %8.1f ms CPU\n",
                x.floorWall, x.floorCpu);
    std::printf("    whole list rebuilt, its first 128 rows ordered %8.1f ms\n", x.firstPage);
    std::printf("    the city ranks, made once a run           %8.1f ms\n", x.ranks);
    std::printf(
        "    loaded phonebook in memory: records %.1f MiB, texts %.1f MiB, location lists %.1f MiB;"
        " %.2f x the file; the city ranks %.1f MiB more\n",
        fp.records / mib, fp.texts / mib, fp.lists / mib, (fp.records + fp.texts + fp.lists) / file,
        static_cast<double>(pb.CityOrder().Bytes()) / mib);
  }

  // The growth in fresh processes: each figure the first of its process,
  // as a run of the dialer meets it.
  constexpr int kFreshRuns = 5;
  Fresh fresh[2][3];
  const char* const kFresh[] = {"read", "load", "sort"};
  std::printf("\nFresh processes (%d each, medians; load average now ", kFreshRuns);
  std::fflush(stdout);
  std::system("cat /proc/loadavg | tr -d '\\n'");
  std::printf("):\n");
  for (int s = 0; s < 2; ++s) {
    for (int w = 0; w < 3; ++w) fresh[s][w] = RunFresh(self, kFresh[w], s, kFreshRuns);
    std::printf(
        "  %d: ReadPopFile %.1f ms (peak %.1f MiB), LoadPhonebook %.1f ms (peak %.1f MiB),"
        " first rebuild and sort %.1f ms (peak %.1f MiB)\n",
        kSizes[s], fresh[s][0].ms, fresh[s][0].peakMiB, fresh[s][1].ms, fresh[s][1].peakMiB, fresh[s][2].ms,
        fresh[s][2].peakMiB);
  }

  std::printf("\nTargets:\n");
  for (int s = 0; s < 2; ++s) {
    const Figures& x = f[s];
    char what[100];
    std::snprintf(what, sizeof what, "2  ReadPopFile / getline floor, %d", kSizes[s]);
    Check(what, x.read / x.floorRead, 3.0);
    std::snprintf(what, sizeof what, "3  derivation / load with cecity.txt, %d", kSizes[s]);
    Check(what, x.derive / x.load, 0.5);
    std::snprintf(what, sizeof what, "4  rebuild and sort / radix floor, wall, %d", kSizes[s]);
    Check(what, x.sortWall / x.floorWall, 1.5);
    std::snprintf(what, sizeof what, "4  rebuild and sort / radix floor, CPU, %d", kSizes[s]);
    Check(what, x.sortCpu / x.floorCpu, 1.5);
  }
  Check("7  growth 100,000 -> 1,000,000, fresh processes: read", fresh[1][0].ms / fresh[0][0].ms, 11.0, "x");
  Check("7  growth, fresh: load with cecity.txt", fresh[1][1].ms / fresh[0][1].ms, 11.0, "x");
  Check("7  growth, fresh: first rebuild and sort", fresh[1][2].ms / fresh[0][2].ms, 13.0, "x");
  Check("7  growth, fresh: peak resident after load and sort", fresh[1][2].peakMiB / fresh[0][2].peakMiB, 11.0, "x");
  std::printf(
      "    (in one process: read %.2fx, load %.2fx, city derivation %.2fx, rebuild and sort %.2fx;"
      " floors: getline %.2fx, radix %.2fx)\n",
      f[1].read / f[0].read, f[1].load / f[0].load, f[1].derive / f[0].derive, f[1].sortWall / f[0].sortWall,
      f[1].floorRead / f[0].floorRead, f[1].floorWall / f[0].floorWall);
  std::printf("%d targets met, %d missed\n", g_held, g_missed);
  std::printf("load average after: ");
  std::fflush(stdout);
  std::system("cat /proc/loadavg");

  for (const auto& dir : cleanup) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return 0;
}
