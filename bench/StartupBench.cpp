// The dialer's start-up and memory, and the agent's report run and upload,
// against their floors (`make bench`, after the phonebook's figures):
//
// - corvane from the fork to its first window (CORVANE_FIRST_WINDOW=settled:
//   the program notes its steps, goes on once the event loop has taken the
//   first window's events until the list has completed its order in the
//   loop's next idle time, and stops itself), on the generated phonebook at
//   100,000 and 1,000,000 access points, "cecity.txt" present, all files in
//   the page cache; its peak resident memory up to then, the whole order
//   made (VmHWM, read from outside);
// - the fixed cost: the same start-up with a phonebook of ten access points;
// - the floor: a fresh process of this program that loads the phonebook as
//   start-up does (`startup_bench --load DEVICE`) and ends;
// - flowmark's report run, a fresh process, with a timing file of 1,000,000
//   marks against one of two, each written out to the disk first (the file
//   system's freeing of its blocks timed apart); an upload of 10,000
//   records to a loopback servlet that reads in large pieces, against the
//   floor of reading the file, converting it with a table and sending it on
//   a plain socket; its body's conversion through the table, through iconv
//   and in the handheld's 260-byte pieces.
//
//   startup_bench [runs]   (default 5; the median counts)
//   startup_bench --prepare DEVICE POPS   writes such a device and keeps it
//                                         (for profiling by hand)
//   startup_bench --upload [runs]         the agent's upload and its floor only
//                                         (default 15 runs)
// Needs corvane and flowmark beside it (bin/).
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agent/CodePageConverter.h"
#include "agent/QualityUpload.h"
#include "bench/PhonebookGenerator.h"
#include "phonebook/Phonebook.h"
#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long long NowNs() { return Clock::now().time_since_epoch().count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// "VmHWM:" of a process, in bytes; 0 when it cannot be read.
long long PeakResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  }
  return 0;
}

// The fresh-process floor: the phonebook loaded as start-up loads it (the
// dialing location's country "US"), nothing else. Prints the load's
// milliseconds and the process's peak resident bytes.
int LoadAlone(const fs::path& device) {
  corvane::RecordingMessageBox messages;
  corvane::Phonebook book;
  const long long start = NowNs();
  const int result = book.LoadPhonebook(corvane::DeviceRoot(device), "US", messages);
  const long long end = NowNs();
  std::printf("%.3f %lld %zu\n", (end - start) / 1e6, PeakResidentBytes(::getpid()), book.Pops().size());
  return result;
}

struct ChildRun {
  bool ok = false;
  std::string out;       // its standard output
  long long forkNs = 0;  // just before the fork
  long long endNs = 0;   // the wait saw it stop or end
  long long peakBytes = 0;
};

// Runs `argv` with `env` added, its standard output on a pipe. With `stops`,
// waits for the child to stop itself, reads its peak memory and ends it.
// Started with posix_spawn (a vfork), so that no copy of this process's
// page tables is timed with the child.
ChildRun Run(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
             bool stops) {
  ChildRun run;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const auto& [name, value] : env) replaced = replaced || entry.rfind(name + "=", 0) == 0;
    if (!replaced) environment.push_back(entry);
  }
  for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  pid_t pid = -1;
  run.forkNs = NowNs();
  const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return run;
  }
  int status = 0;
  ::waitpid(pid, &status, stops ? WUNTRACED : 0);
  run.endNs = NowNs();
  if (stops && WIFSTOPPED(status)) {
    run.peakBytes = PeakResidentBytes(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    run.ok = true;
  } else {
    run.ok = !stops && WIFEXITED(status);
  }
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  return run;
}

// The steps corvane noted, as milliseconds after the fork.
using Steps = std::vector<std::pair<std::string, double>>;

// The milliseconds of a noted step, 0 when it was not noted.
double StepMs(const Steps& steps, const char* name) {
  for (const auto& [n, ms] : steps)
    if (n == name) return ms;
  return 0;
}

struct Startup {
  double firstWindowMs = -1;
  double settledMs = -1;  // the list's whole order made
  double peakMiB = 0;
  Steps steps;
};

Startup StartCorvane(const fs::path& program, const fs::path& device) {
  ChildRun run = Run({program.string()},
                     {{"CORVANE_ROOT", device.string()},
                      {"XDG_CONFIG_HOME", (device / "config").string()},
                      {"QT_QPA_PLATFORM", "offscreen"},
                      {"CORVANE_FIRST_WINDOW", "settled"}},
                     true);
  Startup s;
  if (!run.ok) return s;
  std::istringstream lines(run.out);
  std::string step;
  long long ns;
  while (lines >> step >> ns) s.steps.emplace_back(step, (ns - run.forkNs) / 1e6);
  if (s.steps.empty() || s.steps.back().first != "settled") return s;
  s.firstWindowMs = StepMs(s.steps, "first-window");
  s.settledMs = s.steps.back().second;
  s.peakMiB = run.peakBytes / 1048576.0;
  return s;
}

// A device with the generated phonebook, its "cecity.txt" already derived,
// and dialing rules for every generated country, so that start-up shows no
// message.
bool PrepareDevice(const fs::path& device, corvane::bench::PhonebookGenerator::Sizes sizes) {
  if (!corvane::bench::PhonebookGenerator(sizes).Write(device)) return false;
  const fs::path folder = corvane::bench::PhonebookGenerator::Folder(device);
  std::ifstream in(folder / "cecountry.txt");
  std::ofstream out(folder / "cedr_country.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::size_t a = line.find(','), b = line.find(',', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    const std::string code = line.substr(a + 1, b - a - 1);
    out << "Country " << code << "," << code << "," << code << ",FG,1FG,011EFG,1FG\n";
  }
  out.close();
  corvane::RecordingMessageBox messages;
  corvane::Phonebook book;
  return out.good() && book.LoadPhonebook(corvane::DeviceRoot(device), "US", messages) == 0;
}

// Reads every file under `folder` once, so that the runs find them cached.
void WarmUp(const fs::path& folder) {
  std::vector<char> buffer(1 << 20);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream f(entry.path(), std::ios::binary);
    while (f.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
  }
}

std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  double a = 0, b = 0, c = 0;
  f >> a >> b >> c;
  return corvane::Format("%.2f %.2f %.2f", a, b, c);
}

int g_missed = 0;
void Ratio(const char* what, double value, double target) {
  const bool met = value <= target;
  if (!met) ++g_missed;
  std::printf("  %-58s %6.2f  (target <= %.1f)  %s\n", what, value, target, met ? "met" : "MISSED");
}

struct SizeFigures {
  int pops = 0;
  double fileMiB = 0;
  std::vector<double> load, start, settled, peak, loadPeak;
  std::vector<Steps> steps;
};

// Each step's own milliseconds, the median over the runs.
void PrintSteps(const char* title, const std::vector<Steps>& runs) {
  static const char* const kSteps[][2] = {
      {"main", "fork to main: loader, the Qt and other shared libraries"},
      {"toolkit", "QApplication: the offscreen platform, fonts"},
      {"services", "hive opened, handheld backend, bookmarks"},
      {"settings", "line devices, profile, policy, preferences from the hive"},
      {"phonebook", "LoadPhonebook"},
      {"frame", "frame and form built (controls, style sheets, picture)"},
      {"shown", "show: the form's first update (pickers, list filtered, its first page ordered), paint"},
      {"first-window", "the event loop's first pass (layout)"},
      {"settled", "the rest of the list's order, made after its first paint"},
  };
  std::printf("%s\n", title);
  const char* previous = nullptr;
  for (const auto& step : kSteps) {
    std::vector<double> own;
    for (const Steps& s : runs) own.push_back(StepMs(s, step[0]) - (previous ? StepMs(s, previous) : 0));
    std::printf("    %-13s %8.1f ms  %s\n", step[0], Median(own), step[1]);
    previous = step[0];
  }
}

// flowmark's report run (no servlet address, so no upload), a fresh process,
// with a timing file of `marks` lines written anew before each run.
struct ReportFigures {
  std::vector<double> run, deleteAlone;
};

// Copies `from` to `to` and writes it out to the disk.
void CopySynced(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  const int fd = ::open(to.c_str(), O_RDONLY);
  ::fsync(fd);
  ::close(fd);
}

ReportFigures ReportRuns(const fs::path& flowmark, const fs::path& device, int marks, int runs) {
  const fs::path timing = corvane::bench::PhonebookGenerator::Folder(device) / "Thruput.tmp";
  const fs::path model = device / "timing-file";
  {
    const std::string oneMark = corvane::Utf8ToUtf16LeBytes("3000000000 30000000\n");
    std::ofstream out(model, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < marks; ++i) out << oneMark;
  }
  ReportFigures figures;
  const fs::path link = device / "timing-file-link";
  for (int i = 0; i < runs; ++i) {
    // Written out to the disk before the run, as a timing file is that a
    // dial attempt left behind. A second name keeps its blocks while the
    // agent deletes it, so that the file system's freeing of them, which
    // grows with the file whoever deletes it, is timed apart.
    CopySynced(model, timing);
    fs::remove(link);
    fs::create_hard_link(timing, link);
    ChildRun run = Run({flowmark.string(), ""}, {{"CORVANE_ROOT", device.string()}}, false);
    if (!run.ok || fs::exists(timing)) {
      std::fprintf(stderr, "startup_bench: the report run failed\n");
      return {};
    }
    figures.run.push_back((run.endNs - run.forkNs) / 1e6);
    const long long t0 = NowNs();
    fs::remove(link);
    figures.deleteAlone.push_back((NowNs() - t0) / 1e6);
    // The journal's commit of the freed blocks (and their discard) done
    // before the next run, rather than during it.
    const int dir = ::open(device.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
  }
  fs::remove(corvane::bench::PhonebookGenerator::Folder(device) / "Thruput.dat");
  fs::remove(model);
  return figures;
}

// A servlet on loopback for one upload: takes the request in large reads up
// to its announced length and answers 200.
class OneUploadServlet {
 public:
  OneUploadServlet() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OneUploadServlet() {
    thread_.join();
    ::close(listener_);
  }
  unsigned Port() const { return port_; }
  std::size_t Received() const { return received_; }

 private:
  void Serve() {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    std::vector<char> buffer(1 << 16);
    std::size_t want = std::string::npos;
    while (request.size() < want) {
      const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      request.append(buffer.data(), static_cast<std::size_t>(n));
      const std::size_t head = request.find("\r\n\r\n");
      const std::size_t length = request.find("Content-Length: ");
      if (want == std::string::npos && head != std::string::npos && length != std::string::npos)
        want = head + 4 + std::strtoull(request.c_str() + length + 16, nullptr, 10);
    }
    received_ = request.size();
    static const char kAnswer[] = "HTTP/1.0 200 OK\r\n\r\n";
    ::send(client, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    ::close(client);
  }

  int listener_ = -1;
  unsigned port_ = 0;
  std::size_t received_ = 0;
  std::thread thread_;
};

// The body as the agent converted it before: 260-byte pieces one by one.
std::string ConvertInPieces(const std::string& fileBytes, unsigned codePage) {
  std::string body;
  for (std::size_t first = 0; first < fileBytes.size(); first += 260) {
    std::string piece = fileBytes.substr(first, 260);
    body += corvane::CodePageConverter::FromUtf8(corvane::Utf16LeBytesToUtf8(piece), codePage).value_or("");
  }
  return body;
}

// The upload's floor, the plain way: read the data file, convert its
// UTF-16 units with a table of the code page, send the request on a
// blocking socket and read the answer.
double ReadConvertSendMs(const fs::path& dataFile, const std::array<char, 0x10000>& table) {
  const long long t0 = NowNs();
  std::string bytes;
  {
    const int fd = ::open(dataFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    bytes.resize(static_cast<std::size_t>(fs::file_size(dataFile)));
    std::size_t have = 0;
    for (ssize_t n; have < bytes.size() && (n = ::read(fd, bytes.data() + have, bytes.size() - have)) > 0;)
      have += static_cast<std::size_t>(n);
    ::close(fd);
    bytes.resize(have);
  }
  std::string body(bytes.size() / 2, '\0');
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] = table[static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8)];
  OneUploadServlet server;
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
  bool ok = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const std::string request =
      corvane::Format("POST /servlet/SqmServlet HTTP/1.0\r\nContent-Length: %zu\r\n\r\n", body.size()) + body;
  for (std::size_t sent = 0; ok && sent < request.size();) {
    const ssize_t n = ::send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    ok = n > 0;
    if (ok) sent += static_cast<std::size_t>(n);
  }
  char answer[64];
  ok = ok && ::recv(socket, answer, sizeof answer, 0) > 0;
  ::close(socket);
  const long long t1 = NowNs();
  return ok ? (t1 - t0) / 1e6 : -1;
}

// The agent's upload of 10,000 records against its floor.
struct UploadFigures {
  double fileMiB = 0;
  std::vector<double> upload, floor, table, iconv, pieces;
};

bool MeasureUpload(const fs::path& agentDevice, int runs, UploadFigures& figures) {
  std::string records;
  for (int i = 0; i < 10'000; ++i)
    records += corvane::Format(
        "\"user%d\",\"WIN_CE 4.20.0 \",\"Nxr_CE 3.01\",\"\",\"modem1\",\"modem\",\"\",\"\",\"\",\"1\",\"408\","
        "\"5551234\",\"POP%d\",\"\",\"Regular\",\"1\",\"1\",\"2026-12-18 10:30:15.05\",\"2026-12-18 10:31:30.55\","
        "\"75\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"0\",\"4.1\",\"P1\",\"User\",\"5551234\","
        "\"2026-12-18 10:30:45.10\",\"modem\",\"US\",\"CA\",\"San Jose\"\r\n",
        i, i);
  const std::string fileBytes = corvane::Utf8ToUtf16LeBytes(records);
  figures.fileMiB = fileBytes.size() / 1048576.0;
  // The floor's table: each character of the basic plane as the code page writes it.
  std::array<char, 0x10000> table;
  for (unsigned u = 0; u < 0x10000; ++u) {
    const char unit[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    const std::string b = corvane::CodePageConverter::FromUtf16Le(std::string_view(unit, 2), 437).value_or("?");
    table[u] = b.size() == 1 ? b[0] : '?';
  }
  const fs::path dataFile = corvane::bench::PhonebookGenerator::Folder(agentDevice) / "Thruput.dat";
  auto writeDataFile = [&] {
    std::ofstream out(dataFile, std::ios::binary | std::ios::trunc);
    out << fileBytes;
  };
  for (int i = 0; i < runs; ++i) {
    writeDataFile();
    corvane::SystemClock clock;
    long long t0 = 0, t1 = 0;
    corvane::UploadOutcome outcome;
    {
      OneUploadServlet server;
      t0 = NowNs();
      outcome = corvane::UploadDataFile({corvane::Format("127.0.0.1:%u/servlet/SqmServlet", server.Port())}, dataFile,
                                        clock, {});
      t1 = NowNs();
    }
    if (outcome != corvane::UploadOutcome::Delivered) {
      std::fprintf(stderr, "startup_bench: the upload failed\n");
      return false;
    }
    figures.upload.push_back((t1 - t0) / 1e6);

    writeDataFile();
    const double floor = ReadConvertSendMs(dataFile, table);
    if (floor < 0) {
      std::fprintf(stderr, "startup_bench: the upload's floor failed\n");
      return false;
    }
    figures.floor.push_back(floor);

    t0 = NowNs();
    const std::string body = corvane::CodePageConverter::FromUtf16Le(fileBytes, 437).value_or("");
    t1 = NowNs();
    const std::string throughIconv = corvane::CodePageConverter::ThroughIconv::FromUtf16Le(fileBytes, 437).value_or("");
    const long long t2 = NowNs();
    const std::string old = ConvertInPieces(fileBytes, 437);
    const long long t3 = NowNs();
    if (body != throughIconv || body != old) std::fprintf(stderr, "startup_bench: the conversions differ\n");
    figures.table.push_back((t1 - t0) / 1e6);
    figures.iconv.push_back((t2 - t1) / 1e6);
    figures.pieces.push_back((t3 - t2) / 1e6);
  }
  fs::remove(dataFile);
  return true;
}

void PrintUpload(const UploadFigures& f) {
  std::printf("  upload of 10,000 records (%.1f MiB) to a loopback servlet %6.2f ms\n", f.fileMiB, Median(f.upload));
  std::printf("    read, convert with a table, send (floor)          %8.2f ms\n", Median(f.floor));
  std::printf(
      "    its body converted through the table             %8.2f ms (through iconv: %.2f ms; in 260-byte "
      "pieces: %.2f ms)\n",
      Median(f.table), Median(f.iconv), Median(f.pieces));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return LoadAlone(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--prepare") == 0) {
    const int pops = std::atoi(argv[3]);
    return PrepareDevice(argv[2], {.pops = pops, .cities = std::max(1, pops / 5)}) ? 0 : 1;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--upload") == 0) {
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    char base[] = "/tmp/corvane-upload-XXXXXX";
    if (!::mkdtemp(base)) return 1;
    const fs::path device(base);
    fs::create_directories(corvane::bench::PhonebookGenerator::Folder(device));
    std::printf("The agent's upload (load average %s; %d runs, medians)\n", LoadAverage().c_str(), runs);
    UploadFigures upload;
    const bool ok = MeasureUpload(device, runs, upload);
    if (ok) {
      PrintUpload(upload);
      std::printf("\nRatio (load average now %s):\n", LoadAverage().c_str());
      Ratio("agent upload of 10,000 records / read-convert-send floor", Median(upload.upload) / Median(upload.floor),
            2);
    }
    std::error_code ec;
    fs::remove_all(device, ec);
    return ok ? (g_missed == 0 ? 0 : 3) : 1;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path corvane = self.parent_path() / "corvane", flowmark = self.parent_path() / "flowmark";
  if (!fs::exists(corvane) || !fs::exists(flowmark)) {
    std::fprintf(stderr, "startup_bench: needs %s and %s\n", corvane.c_str(), flowmark.c_str());
    return 1;
  }
  char base[] = "/tmp/corvane-startup-XXXXXX";
  if (!::mkdtemp(base)) return 1;
  const fs::path root(base);
  std::printf("Start-up, memory and the agent (load average %s; %d runs each, medians)\n", LoadAverage().c_str(), runs);

  const fs::path tiny = root / "tiny";
  if (!PrepareDevice(tiny, {.pops = 10, .countries = 1, .cities = 2, .regionsPerCountry = 1})) return 1;
  std::vector<SizeFigures> sizes(2);
  sizes[0].pops = 100'000;
  sizes[1].pops = 1'000'000;
  for (SizeFigures& size : sizes) {
    const fs::path device = root / std::to_string(size.pops);
    if (!PrepareDevice(device, {.pops = size.pops, .cities = size.pops / 5})) {
      std::fprintf(stderr, "startup_bench: cannot write the phonebook of %d access points\n", size.pops);
      return 1;
    }
    size.fileMiB = fs::file_size(corvane::bench::PhonebookGenerator::Folder(device) / "cepbook.txt") / 1048576.0;
  }
  WarmUp(root);

  std::vector<double> fixedStart, fixedPeak;
  std::vector<Steps> fixedSteps;
  for (int i = 0; i < runs; ++i) {
    Startup s = StartCorvane(corvane, tiny);
    if (s.firstWindowMs < 0) {
      std::fprintf(stderr, "startup_bench: corvane showed no first window\n");
      return 1;
    }
    fixedStart.push_back(s.firstWindowMs);
    fixedPeak.push_back(s.peakMiB);
    fixedSteps.push_back(s.steps);
  }
  for (SizeFigures& size : sizes) {
    const fs::path device = root / std::to_string(size.pops);
    for (int i = 0; i < runs; ++i) {
      ChildRun load = Run({self.string(), "--load", device.string()}, {}, false);
      double ms = 0, peak = 0;
      std::size_t pops = 0;
      if (!load.ok || std::sscanf(load.out.c_str(), "%lf %lf %zu", &ms, &peak, &pops) != 3 ||
          pops != static_cast<std::size_t>(size.pops)) {
        std::fprintf(stderr, "startup_bench: the load alone failed\n");
        return 1;
      }
      size.load.push_back(ms);
      size.loadPeak.push_back(peak / 1048576.0);
      Startup s = StartCorvane(corvane, device);
      if (s.firstWindowMs < 0) {
        std::fprintf(stderr, "startup_bench: corvane showed no first window\n");
        return 1;
      }
      size.start.push_back(s.firstWindowMs);
      size.settled.push_back(s.settledMs);
      size.peak.push_back(s.peakMiB);
      size.steps.push_back(s.steps);
    }
  }

  const double fixed = Median(fixedStart);
  std::printf("\nFixed cost: start-up with ten access points %.1f ms, peak resident %.1f MiB\n", fixed,
              Median(fixedPeak));
  PrintSteps("  its steps:", fixedSteps);
  for (const SizeFigures& size : sizes) {
    std::printf("\n%d access points (cepbook.txt %.1f MiB, cecity.txt present):\n", size.pops, size.fileMiB);
    std::printf("  LoadPhonebook alone, fresh process (floor)   %8.1f ms  (peak resident %.1f MiB)\n",
                Median(size.load), Median(size.loadPeak));
    std::printf("  corvane start to first window                %8.1f ms\n", Median(size.start));
    std::printf("  minus the fixed cost                         %8.1f ms\n", Median(size.start) - fixed);
    std::printf("  ... and to the list's whole order            %8.1f ms\n", Median(size.settled));
    std::printf("  corvane peak resident, the order made        %8.1f MiB (%.1f MiB above the fixed cost's)\n",
                Median(size.peak), Median(size.peak) - Median(fixedPeak));
    PrintSteps("  its steps:", size.steps);
  }

  // The agent.
  const fs::path agentDevice = root / "agent";
  fs::create_directories(corvane::bench::PhonebookGenerator::Folder(agentDevice));
  // A few milliseconds each: three times the runs, for a steadier median.
  const ReportFigures shortFile = ReportRuns(flowmark, agentDevice, 2, 3 * runs);
  const ReportFigures longFile = ReportRuns(flowmark, agentDevice, 1'000'000, 3 * runs);
  if (shortFile.run.empty() || longFile.run.empty()) return 1;
  const std::vector<double>&reportShort = shortFile.run, &reportLong = longFile.run;

  UploadFigures upload;
  if (!MeasureUpload(agentDevice, runs, upload)) return 1;

  std::printf("\nThe agent:\n");
  std::printf("  report run, timing file of 2 lines (floor)       %8.2f ms\n", Median(reportShort));
  std::printf("  report run, timing file of 1,000,000 lines (%.1f MiB) %5.2f ms\n", 40e6 / 1048576.0,
              Median(reportLong));
  std::printf("    then the file system freeing the file's blocks  %8.2f ms (2 lines: %.2f ms)\n",
              Median(longFile.deleteAlone), Median(shortFile.deleteAlone));
  PrintUpload(upload);

  std::printf("\nRatios (load average now %s):\n", LoadAverage().c_str());
  for (const SizeFigures& size : sizes) {
    Ratio(corvane::Format("(start - fixed cost) / load alone, %d access points", size.pops).c_str(),
          (Median(size.start) - fixed) / Median(size.load), 1.3);
  }
  // The memory target is the large phonebook's; at 100,000 the fixed parts
  // of a load (the allocator's arenas, the last blocks of the texts) weigh
  // more, and the figure is shown for comparison only.
  std::printf("  %-58s %6.2f  (shown only)\n", "(peak - ten-access-point peak) / cepbook.txt, 100000",
              (Median(sizes[0].peak) - Median(fixedPeak)) / sizes[0].fileMiB);
  Ratio("(peak - ten-access-point peak) / cepbook.txt, 1000000",
        (Median(sizes[1].peak) - Median(fixedPeak)) / sizes[1].fileMiB, 1.2);
  const SizeFigures &small = sizes[0], &large = sizes[1];
  Ratio("growth 100,000 -> 1,000,000: load alone", Median(large.load) / Median(small.load), 11);
  Ratio("growth: start-up to first window", Median(large.start) / Median(small.start), 11);
  Ratio("growth: start-up minus the fixed cost", (Median(large.start) - fixed) / (Median(small.start) - fixed), 11);
  Ratio("growth: peak resident", Median(large.peak) / Median(small.peak), 11);
  Ratio("growth: peak resident above the fixed cost's",
        (Median(large.peak) - Median(fixedPeak)) / (Median(small.peak) - Median(fixedPeak)), 11);
  Ratio("report run, 1,000,000-line / 2-line timing file", Median(reportLong) / Median(reportShort), 1.2);
  Ratio("agent upload of 10,000 records / read-convert-send floor", Median(upload.upload) / Median(upload.floor), 2);
  std::printf(
      "  %-58s %6.2f  (the file system's freeing of the blocks added)\n", "  the same with the blocks freed",
      (Median(reportLong) + Median(longFile.deleteAlone)) / (Median(reportShort) + Median(shortFile.deleteAlone)));
  std::printf("%s\n", g_missed == 0 ? "All targets met." : corvane::Format("%d target(s) missed.", g_missed).c_str());

  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
