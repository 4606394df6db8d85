// The phonebook's performance figures at 100,000 access points, with the
// floors they are measured against and the ratios to the targets.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "platform/system/TextFiles.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"

namespace corvane::bench {
namespace {

std::filesystem::path g_root;

std::filesystem::path PopFile() { return PhonebookGenerator::Folder(g_root) / "cepbook.txt"; }
std::filesystem::path CityFile() { return PhonebookGenerator::Folder(g_root) / "cecity.txt"; }

// Resident set size of this process in bytes.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

void Load(Phonebook& pb) {
  RecordingMessageBox messages;
  if (pb.LoadPhonebook(DeviceRoot(g_root), "US", messages) != 0) {
    std::fprintf(stderr, "LoadPhonebook failed\n");
    std::exit(1);
  }
}

void BM_1_ReadLinesFloor(benchmark::State& state) {
  for (auto _ : state) {
    auto reader = TextLineReader::Open(PopFile());
    std::string line;
    std::size_t bytes = 0;
    while (reader->ReadLine(line)) bytes += line.size();
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_2_ReadPopFile(benchmark::State& state) {
  std::size_t pops = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto pb = std::make_unique<Phonebook>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(pb->ReadPopFile(PopFile()));
    state.PauseTiming();
    pops = pb->Pops().size();
    pb.reset();
    state.ResumeTiming();
  }
  state.counters["pops"] = static_cast<double>(pops);
}

void BM_3_LoadPhonebookDeriveCities(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(CityFile());
    auto pb = std::make_unique<Phonebook>();
    state.ResumeTiming();
    Load(*pb);
    state.PauseTiming();
    state.counters["cities"] = static_cast<double>(pb->Cities().size());
    pb.reset();
    state.ResumeTiming();
  }
}

void BM_4_LoadPhonebookWithCityFile(benchmark::State& state) {
  { Phonebook pb; Load(pb); }  // makes sure the city file exists
  for (auto _ : state) {
    state.PauseTiming();
    auto pb = std::make_unique<Phonebook>();
    state.ResumeTiming();
    Load(*pb);
    state.PauseTiming();
    pb.reset();
    state.ResumeTiming();
  }
}

const Phonebook& Loaded() {
  static Phonebook* pb = [] {
    auto* p = new Phonebook;
    Load(*p);
    return p;
  }();
  return *pb;
}

void BM_5_BuildAndSortByCity(benchmark::State& state) {
  const Phonebook& pb = Loaded();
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

void BM_6_StdSortByCityFloor(benchmark::State& state) {
  const Phonebook& pb = Loaded();
  for (auto _ : state) {
    std::vector<const PopRecord*> list;
    list.reserve(pb.Pops().size());
    for (const auto& p : pb.Pops()) list.push_back(&p);
    std::sort(list.begin(), list.end(),
              [](const PopRecord* a, const PopRecord* b) { return a->CITY() < b->CITY(); });
    benchmark::DoNotOptimize(list.data());
  }
}

BENCHMARK(BM_1_ReadLinesFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_2_ReadPopFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_3_LoadPhonebookDeriveCities)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_4_LoadPhonebookWithCityFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_5_BuildAndSortByCity)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_6_StdSortByCityFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the real time per iteration of every benchmark for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      // The median of the repetitions when there are some, else the one run.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        ms[run.run_name.function_name] = run.GetAdjustedRealTime();  // in the run's unit (ms)
      } else if (run.run_type == Run::RT_Iteration && !ms.count(run.run_name.function_name)) {
        ms[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> ms;
};

struct MemoryFigure {
  long before, after, fileBytes;
};

// Measured first, in a fresh process, so no earlier benchmark's freed memory
// hides the phonebook's.
MemoryFigure MeasureMemory() {
  MemoryFigure m{};
  m.fileBytes = static_cast<long>(std::filesystem::file_size(PopFile()));
  m.before = ResidentBytes();
  Loaded();
  m.after = ResidentBytes();
  return m;
}

void PrintRatio(const char* what, double value, double target) {
  std::printf("  %-44s %6.2f   (target <= %.1f)  %s\n", what, value, target, value <= target ? "met" : "MISSED");
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  char tmpl[] = "/tmp/corvane-bench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  g_root = tmpl;
  if (!PhonebookGenerator(PhonebookGenerator::Sizes{}).Write(g_root)) {
    std::fprintf(stderr, "cannot write the generated phonebook\n");
    return 1;
  }
  MemoryFigure mem = MeasureMemory();

  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto t = [&](const char* name) { return reporter.ms.count(name) ? reporter.ms[name] : 0.0; };
  double floorRead = t("BM_1_ReadLinesFloor"), read = t("BM_2_ReadPopFile");
  double derive = t("BM_3_LoadPhonebookDeriveCities"), load = t("BM_4_LoadPhonebookWithCityFile");
  double build = t("BM_5_BuildAndSortByCity"), floorSort = t("BM_6_StdSortByCityFloor");
  const double mb = 1024.0 * 1024.0;

  std::printf("\nPhonebook: %zu access points, %zu cities, %zu countries; cepbook.txt %.1f MiB\n",
              Loaded().Pops().size(), Loaded().Cities().size(), Loaded().Countries().size(),
              mem.fileBytes / mb);
  std::printf("  1 read lines (floor)              %8.1f ms\n", floorRead);
  std::printf("  2 ReadPopFile                     %8.1f ms\n", read);
  std::printf("  3 LoadPhonebook, cecity.txt absent %7.1f ms\n", derive);
  std::printf("  4 LoadPhonebook, cecity.txt present %6.1f ms\n", load);
  std::printf("  5 whole list sorted by city       %8.1f ms\n", build);
  std::printf("  6 std::sort by CITY (floor)       %8.1f ms\n", floorSort);
  std::printf("  7 resident after LoadPhonebook    %8.1f MiB (process %.1f MiB, before load %.1f MiB)\n",
              (mem.after - mem.before) / mb, mem.after / mb, mem.before / mb);
  std::printf("Ratios:\n");
  if (floorRead > 0 && read > 0) PrintRatio("2 / 1  (ReadPopFile / read floor)", read / floorRead, 3.0);
  if (read > 0 && derive > 0) PrintRatio("(3 - 4) / 2  (derivation and write / read)", (derive - load) / read, 1.0);
  if (floorSort > 0 && build > 0) PrintRatio("5 / 6  (list and sort / std::sort floor)", build / floorSort, 2.0);
  PrintRatio("7 / file size  (memory the load added)", static_cast<double>(mem.after - mem.before) / mem.fileBytes,
             2.0);

  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
  return 0;
}
