// Start-up figures of the corvane program with the generated 100,000-access-
// point phonebook: the time from the process start to its main frame being
// shown, with and without "cecity.txt", against LoadPhonebook alone.
//   corvane_startup_figures [runs]   (default 5; the median counts)
// Needs the corvane program beside it (bin/corvane).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/PhonebookGenerator.h"
#include "phonebook/Phonebook.h"
#include "platform/system/DeviceRoot.h"
#include "platform/window/AutomationProtocol.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Of the runs that succeeded.
double Median(std::vector<double> v) {
  // Failed runs arrive as negative numbers and must go before the sort, or they would pull the
  // middle down: {-1, 900, 700, 800} becomes {700, 800, 900} and gives 800.
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
  std::sort(v.begin(), v.end());
  // An even count takes the upper of the two middle values: with four runs, index 2. When no run
  // succeeded the result is 0.
  return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds from the fork to the shown main frame; negative on failure.
double TimeToFirstWindow(const fs::path& program, const fs::path& device, const fs::path& runtime) {
  // Read before the fork, so that creating the process and loading the program count towards the
  // figure.
  const auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("CORVANE_ROOT", device.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (device / "config").c_str(), 1);
    ::setenv("CORVANE_AUTOMATION", "1", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Stays negative unless the wait request succeeds, which is how Median tells a failed run from a
  // measured one.
  double ms = -1;
  // One deadline, counted from the start, bounds both the search for the socket and the repeated
  // requests below.
  const auto limit = start + std::chrono::seconds(60);
  while (!corvane::FindAutomationSocket(pid) && Clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (corvane::FindAutomationSocket(pid)) {
    // The socket's file exists from bind(); connections are taken from listen() on.
    corvane::AutomationReply reply;
    // The request is made at least once, and again only while the socket takes no connection. Any
    // other answer, good or bad, ends the loop.
    do {
      reply = corvane::RunAutomationRequest(corvane::AutomationSocketPath(pid),
                                            {"wait", "CMainFrame", "--timeout", "60"}, 60000);
    } while (reply.exitCode == corvane::kAutomationUnavailable && Clock::now() < limit);
    if (reply.exitCode == 0) {
      // Taken after the reply has come back, so the figure includes the request's own round trip.
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    } else {
      std::fprintf(stderr, "corvane_startup_figures: %s\n", reply.error.c_str());
    }
  } else {
    std::fprintf(stderr, "corvane_startup_figures: the program serves no automation socket\n");
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return ms;
}

// Milliseconds that one load takes in this process. Each call fills a new Phonebook, so nothing
// read by an earlier run is reused.
double TimeLoadAlone(const fs::path& device) {
  corvane::RecordingMessageBox messages;
  corvane::Phonebook book;
  const auto start = Clock::now();
  book.LoadPhonebook(corvane::DeviceRoot(device), "US", messages);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A device with the generated phonebook and dialing rules for every
// generated country, so that start-up shows no message (the main form
// composes the first row's dial string).
bool PrepareDevice(const fs::path& device, corvane::bench::PhonebookGenerator::Sizes sizes) {
  corvane::bench::PhonebookGenerator generator(sizes);
  // The generator has to write first: the country file read below is part of its output.
  if (!generator.Write(device)) return false;
  const fs::path folder = corvane::bench::PhonebookGenerator::Folder(device);
  std::FILE* in = std::fopen((folder / "cecountry.txt").c_str(), "r");
  std::FILE* out = std::fopen((folder / "cedr_country.txt").c_str(), "w");
  if (!in || !out) return false;
  char line[512];
  while (std::fgets(line, sizeof line, in)) {
    std::string text(line);
    // The code is the text between the first two commas. For "1,US,United States" a is 1 and b is
    // 4, so substr(2, 2) gives "US". A line with fewer than two commas is passed over.
    std::size_t a = text.find(','), b = text.find(',', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    std::string code = text.substr(a + 1, b - a - 1);
    // One code fills the first three fields, so "US" gives "Country US,US,US,FG,1FG,011EFG,1FG".
    std::fprintf(out, "Country %s,%s,%s,FG,1FG,011EFG,1FG\n", code.c_str(), code.c_str(), code.c_str());
  }
  // Closing flushes the rules to disk, where the program started later reads them.
  std::fclose(in);
  std::fclose(out);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // At least one run is made: "0", a negative number or text that atoi turns into 0 all become 1.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Found through the running binary's own path, so the current directory does not matter.
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "corvane";
  if (!fs::exists(program)) {
    std::fprintf(stderr, "corvane_startup_figures: no %s\n", program.c_str());
    return 1;
  }
  // mkdtemp writes the generated name over the X characters, so this must be a writable array and
  // not a pointer to a literal.
  char base[] = "/tmp/corvane-startup-XXXXXX";
  if (!::mkdtemp(base)) return 1;
  const fs::path device = fs::path(base) / "device", runtime = fs::path(base) / "runtime";
  fs::create_directories(runtime);
  // A runtime folder is meant to be open to its owner only, whatever the umask left on the new
  // directory.
  fs::permissions(runtime, fs::perms::owner_all);
  // The program's automation socket, and only its, is found there.
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // A second device with only 50 access points shows what start-up costs with hardly any phonebook
  // to load.
  const fs::path small = fs::path(base) / "small";
  if (!PrepareDevice(device, {}) || !PrepareDevice(small, {.pops = 50, .countries = 5, .cities = 10,
                                                           .regionsPerCountry = 2}))
    return 1;
  const fs::path folder = corvane::bench::PhonebookGenerator::Folder(device);
  const fs::path cities = folder / "cecity.txt";

  std::vector<double> loadDerived, loadPresent, startDerived, startPresent, startSmall;
  for (int i = 0; i < runs; ++i) {
    // The order of these steps matters. The first load meets no "cecity.txt"; the second counts as
    // "present" and so relies on the first having left the file behind.
    fs::remove(cities);
    loadDerived.push_back(TimeLoadAlone(device));
    loadPresent.push_back(TimeLoadAlone(device));
    // Removed once more, so that the two program starts go through the same absent and present
    // states as the two loads.
    fs::remove(cities);
    startDerived.push_back(TimeToFirstWindow(program, device, runtime));
    startPresent.push_back(TimeToFirstWindow(program, device, runtime));
    startSmall.push_back(TimeToFirstWindow(program, small, runtime));
  }
  // Prints the raw values after the median, so a failed run stays visible as -1.0 although the
  // median leaves it out.
  auto row = [](const char* what, const std::vector<double>& v) {
    std::printf("%-46s median %8.1f ms  (", what, Median(v));
    for (std::size_t i = 0; i < v.size(); ++i) std::printf("%s%.1f", i ? ", " : "", v[i]);
    std::printf(")\n");
  };
  row("LoadPhonebook, cecity.txt absent", loadDerived);
  row("LoadPhonebook, cecity.txt present", loadPresent);
  row("start to first window, cecity.txt absent", startDerived);
  row("start to first window, cecity.txt present", startPresent);
  row("start to first window, 50 access points", startSmall);
  // The targets are only printed: the exit status does not depend on the ratios.
  std::printf("ratio start / load, absent:  %.2f (target <= 1.5)\n", Median(startDerived) / Median(loadDerived));
  std::printf("ratio start / load, present: %.2f (target <= 1.5)\n", Median(startPresent) / Median(loadPresent));
  fs::remove_all(base);
  return 0;
}
