// The phonebook's performance figures at 100,000 and 1,000,000 access points,
// with the floors they are measured against, the ratios to the targets and
// the growth from the smaller size to the larger.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/PhonebookGenerator.h"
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
  for (auto _ : state) {
    std::vector<const PopRecord*> list;
    list.reserve(pb.Pops().size());
    for (const auto& p : pb.Pops()) {
      if (MatchesFilter(filter, p)) list.push_back(&p);
    }
    SortPops(list, sort);
    benchmark::DoNotOptimize(list.data());
  }
}

// Floor 4: one thread's std::sort of the same rows by CITY alone.
void BM_6_StdSortByCityFloor(benchmark::State& state) {
  const Phonebook& pb = Loaded(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<const PopRecord*> list;
    list.reserve(pb.Pops().size());
    for (const auto& p : pb.Pops()) list.push_back(&p);
    std::sort(list.begin(), list.end(),
              [](const PopRecord* a, const PopRecord* b) { return a->CITY() < b->CITY(); });
    benchmark::DoNotOptimize(list.data());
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
BENCHMARK(BM_6_StdSortByCityFloor)->Apply(Sizes);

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

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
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
    double floorRead, read, derived, load, derive, sortWall, sortCpu, floorWall, floorCpu;
  } f[2];
  for (int s = 0; s < 2; ++s) {
    f[s].floorRead = t("BM_1_GetlineFloor", s).real;
    f[s].read = t("BM_2_ReadPopFile", s).real;
    f[s].derived = t("BM_3_LoadDeriveCities", s).real;
    f[s].load = t("BM_4_LoadWithCityFile", s).real;
    f[s].derive = f[s].derived - f[s].load;
    f[s].sortWall = t("BM_5_RebuildAndSortByCity", s).real;
    f[s].sortCpu = t("BM_5_RebuildAndSortByCity", s).cpu;
    f[s].floorWall = t("BM_6_StdSortByCityFloor", s).real;
    f[s].floorCpu = t("BM_6_StdSortByCityFloor", s).cpu;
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
    std::printf("    floor: std::sort by CITY, one thread      %8.1f ms wall, %8.1f ms CPU\n", x.floorWall,
                x.floorCpu);
    std::printf("    loaded phonebook in memory: records %.1f MiB, texts %.1f MiB, location lists %.1f MiB;"
                " %.2f x the file\n",
                fp.records / mib, fp.texts / mib, fp.lists / mib, (fp.records + fp.texts + fp.lists) / file);
  }

  std::printf("\nTargets:\n");
  for (int s = 0; s < 2; ++s) {
    const Figures& x = f[s];
    char what[100];
    std::snprintf(what, sizeof what, "2  ReadPopFile / floor 1, %d", kSizes[s]);
    Check(what, x.read / x.floorRead, 3.0);
    std::snprintf(what, sizeof what, "3  derivation / load with cecity.txt, %d", kSizes[s]);
    Check(what, x.derive / x.load, 0.5);
    std::snprintf(what, sizeof what, "4  rebuild and sort / std::sort, wall, %d", kSizes[s]);
    Check(what, x.sortWall / x.floorWall, 1.0);
    std::snprintf(what, sizeof what, "4  rebuild and sort / std::sort, CPU, %d", kSizes[s]);
    Check(what, x.sortCpu / x.floorCpu, 1.0);
  }
  Check("7  growth 100,000 -> 1,000,000: read", f[1].read / f[0].read, 11.0, "x");
  Check("7  growth: city derivation", f[1].derive / f[0].derive, 11.0, "x");
  Check("7  growth: load with cecity.txt", f[1].load / f[0].load, 11.0, "x");
  Check("7  growth: rebuild and sort, wall", f[1].sortWall / f[0].sortWall, 13.0, "x");
  Check("7  growth: rebuild and sort, CPU", f[1].sortCpu / f[0].sortCpu, 13.0, "x");
  std::printf("    (floors grow: getline %.2fx, std::sort %.2fx)\n", f[1].floorRead / f[0].floorRead,
              f[1].floorWall / f[0].floorWall);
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
