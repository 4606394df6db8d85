// flowmark-collector: receives the quality agent's uploads and reports on them.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "collector/CollectorReport.h"
#include "collector/CollectorServer.h"
#include "collector/PhonebookFolder.h"
#include "collector/QualityFiguresFile.h"
#include "collector/RecordStore.h"
#include "platform/system/Clock.h"
#include "platform/system/TextFormat.h"

namespace {

// Goes to standard output for --help and to standard error on a usage error. The defaults and
// limits quoted here are plain text, so a change to kDefaultListen or to the code page in Serve
// has to be repeated here by hand.
constexpr const char kUsage[] =
    "usage: flowmark-collector [--listen HOST:PORT] --db DB [--codepage N] [--ready-file FILE]\n"
    "                          [--dashboard HOST:PORT] [--dashboard-token-file FILE]\n"
    "                          [--dashboard-on-agents-port]\n"
    "                          [--phonebook DIR [--figures-days N]] [--trusted-proxy ADDRESS]\n"
    "       flowmark-collector report [--db DB] [--records] [--json]\n"
    "       flowmark-collector --version\n"
    "\n"
    "Serves the quality agent's uploads: every POST, to any path, whose body is\n"
    "whole quality records (39 double-quoted fields a line, in the handheld's OEM\n"
    "code page N, default 437) is stored in the database DB and answered\n"
    "\"HTTP/1.0 200 OK\", also when the records were stored before (a retried\n"
    "upload adds nothing); any other body is answered 400 and nothing is kept.\n"
    "HOST is a numeric IPv4 address or an IPv6 address in brackets ([::1]:8931);\n"
    "the default is 127.0.0.1:8931. PORT 0 takes a free port; the address is\n"
    "printed (\"listening on HOST:PORT\") and, with --ready-file, the port is\n"
    "written to FILE once the server accepts connections.\n"
    "Many connections are served at once; a request's head must arrive within\n"
    "5 seconds and the whole request within 30 (and 1 second more for each 1,000\n"
    "bytes of body that arrived), its head within 8 KiB and its body within 4 MiB.\n"
    "Past 2,048 connections at once, 256 from one client address (the\n"
    "--trusted-proxy ADDRESS excepted) or 256 MiB of bodies in flight, a\n"
    "connection is answered 503.\n"
    "A body with a Transfer-Encoding is refused (411 or 501). SIGINT or SIGTERM\n"
    "ends the server once the requests under way are answered.\n"
    "\n"
    "The dashboard, GET /dashboard, is served on the address given with\n"
    "--dashboard (its port printed as \"dashboard on http://HOST:PORT/dashboard\"\n"
    "and written as the second line of the ready file). With a token, read from\n"
    "the first line of --dashboard-token-file or from the environment variable\n"
    "FLOWMARK_DASHBOARD_TOKEN, every dashboard request must carry the token\n"
    "(\"Authorization: Bearer TOKEN\", or ?token=TOKEN once, which sets a cookie,\n"
    "Secure when the --trusted-proxy says X-Forwarded-Proto: https); with\n"
    "--dashboard-on-agents-port and a token it is also served on the agents'\n"
    "address. Without either, there is no dashboard.\n"
    "\n"
    "With --phonebook, the agents' address also serves the provider's published\n"
    "phonebook folder DIR to the dialers: GET or HEAD of /phonebook/NAME gives the\n"
    "regular file NAME of DIR (a plain file name, not starting with \".\"; a\n"
    "symbolic link only while it stays in DIR; anything else, and the listing\n"
    "/phonebook/, is 404), read afresh on each request, with a strong ETag (its\n"
    "SHA-256) and Last-Modified; If-None-Match or If-Modified-Since is answered\n"
    "304. The folder's address, printed as\n"
    "\"phonebook on http://HOST:PORT/phonebook/\", is what a profile's\n"
    "PhonebookURL names.\n"
    "The collector also writes the quality figures of the last N days of dial\n"
    "start (--figures-days, default 30; 0 writes none) into DIR as quality.txt,\n"
    "outside the signed manifest: \"#quality 1\", then a line per access point\n"
    "POPID,ATTEMPTS,SUCCESS_PERCENT,MEDIAN_CONNECT_SECONDS, of the access points\n"
    "of DIR's cepbook.txt and the mobile plans (MCCMNC:APN) of the distribution's\n"
    "database of mobile operators and DIR's mobile.xml. It is written at\n"
    "start when missing or a day old, then once a day, under a dot-name renamed\n"
    "into place.\n"
    "\n"
    "--trusted-proxy ADDRESS names the reverse proxy in front of the collector:\n"
    "only a connection from that address is believed when it names the client\n"
    "(X-Forwarded-For) or TLS (X-Forwarded-Proto: https), and it has no\n"
    "per-address cap.\n"
    "\n"
    "report prints the number of stored records (with --records the records\n"
    "themselves), then the attempts, failure rate and median connection time per\n"
    "access point (worst first) and per mobile plan (by operator and APN), the\n"
    "failures by error code, the connection times\n"
    "and the attempts per day and hour of dial start; --json as one JSON object.\n"
    "DB is a SQLite file or a postgresql:// URI (default: $FLOWMARK_COLLECTOR_DB,\n"
    "else the FLOWMARK_COLLECTOR_DB that /etc/default/flowmark-collector names,\n"
    "else ./records.db; the database read is named on standard error).\n";

// The agents' port of the sample devices, the unit's settings and the demo.
constexpr const char kDefaultListen[] = "127.0.0.1:8931";
// The service's settings, which name its database; a test names another file
// in FLOWMARK_COLLECTOR_DEFAULTS.
constexpr const char kDefaultsFile[] = "/etc/default/flowmark-collector";

// The type a signal handler may portably write; the server is handed this flag and ends once it is
// set.
volatile std::sig_atomic_t stopRequested = 0;

// Does nothing but set the flag, since very little else may be called from a signal handler.
void OnStop(int) { stopRequested = 1; }

// Outcomes other than a failure, or a write with a notice about mobile plans, print nothing. It is
// called at start and then from the refresher thread, and no failure reported here ends the
// program.
void ReportFigures(const corvane::QualityFiguresFile& figures, corvane::QualityFiguresFile::Outcome outcome,
                   const std::string& error) {
  if (outcome == corvane::QualityFiguresFile::Outcome::kFailed)
    std::fprintf(stderr, "flowmark-collector: quality figures: %s\n", error.c_str());
  else if (outcome == corvane::QualityFiguresFile::Outcome::kWritten && !figures.MobileNotice().empty())
    std::fprintf(stderr, "flowmark-collector: quality figures: no mobile plans listed from %s\n",
                 figures.MobileNotice().c_str());
}

// Status 2 stands for a wrong command line; failures while running return 1.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The value of `name` in a file of NAME=VALUE lines as systemd's
// EnvironmentFile reads it (comments, blanks around, a value in quotes);
// empty when the file or the name is missing.
std::string SettingOfDefaultsFile(const std::string& file, std::string_view name) {
  // A file that cannot be opened makes the first getline fail, so the loop is skipped and the
  // empty value returned.
  std::ifstream in(file);
  std::string value;
  for (std::string line; std::getline(in, line);) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#' || line[first] == ';') continue;
    line.erase(0, first);
    // Drops the seven characters of "export ", so a line written for a shell is read too.
    if (line.starts_with("export ")) line.erase(0, 7);
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (corvane::TrimLine(std::string_view(line).substr(0, eq)) != name) continue;
    std::string v(corvane::TrimLine(std::string_view(line).substr(eq + 1)));
    // The length check keeps a lone quote from being taken as both ends of a pair. Just the outer
    // pair goes; escapes inside are left as they are.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    // An empty later assignment also replaces an earlier one, and the caller then sees no setting.
    value = v;  // the last assignment counts
  }
  return value;
}

// The database is taken from --db, then the environment, then the defaults file, then
// ./records.db. Returns 0 for a report written in full, 1 when the database or the output fails,
// and 2 for a wrong command line.
int Report(const std::vector<std::string>& args) {
  std::string db;
  bool json = false, records = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option that lacks its value fails the size test and falls through the chain to Usage.
    if (args[i] == "--db" && i + 1 < args.size()) db = args[++i];
    else if (args[i] == "--json") json = true;
    else if (args[i] == "--records") records = true;
    else if (args[i] == "--help" || args[i] == "-h") return std::fputs(kUsage, stdout) < 0;
    else return Usage();
  }
  if (db.empty()) {
    const char* fromEnvironment = std::getenv("FLOWMARK_COLLECTOR_DB");
    // A variable that is set but empty counts as not set, and the same goes for the override of
    // the defaults file below.
    if (fromEnvironment && *fromEnvironment) {
      db = fromEnvironment;
    } else {
      // Run by hand on the service's host, the report reads the service's
      // records; it says which, for a first run elsewhere reads ./records.db.
      const char* override = std::getenv("FLOWMARK_COLLECTOR_DEFAULTS");
      const std::string defaults = override && *override ? override : kDefaultsFile;
      db = SettingOfDefaultsFile(defaults, "FLOWMARK_COLLECTOR_DB");
      if (!db.empty()) {
        std::fprintf(stderr, "flowmark-collector: reading %s, named in %s\n", corvane::DatabaseForDisplay(db).c_str(),
                     defaults.c_str());
      } else {
        db = "./records.db";
        std::fprintf(stderr, "flowmark-collector: reading ./records.db (no --db, and %s names no database)\n",
                     defaults.c_str());
      }
    }
  }
  // The messages below use this form of the name, while the opening itself uses db.
  const std::string shown = corvane::DatabaseForDisplay(db);
  // A report never creates the SQLite file it is asked about.
  if (!corvane::IsDatabaseUri(db) && access(db.c_str(), F_OK) != 0) {
    std::fprintf(stderr, "flowmark-collector: no database %s\n", shown.c_str());
    return 1;
  }
  std::string error;
  auto store = corvane::OpenRecordStore(db, error);
  if (!store) {
    std::fprintf(stderr, "flowmark-collector: cannot open %s: %s\n", shown.c_str(), error.c_str());
    return 1;
  }
  // Static because stdout keeps using the buffer after this function returns, up to the flush at
  // exit. setvbuf has to come before the first output to the stream.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  std::string storeError;
  const bool written = json ? corvane::WriteCollectorReportJson(*store, stdout, records, storeError)
                            : corvane::WriteCollectorReport(*store, stdout, records, storeError);
  if (!written) {
    // Saved first, as fflush may change errno. A filled storeError means that reading the database
    // failed; otherwise the output did, and this number says why.
    const int writeErrno = errno;
    std::fflush(stdout);
    if (!storeError.empty()) {
      std::fprintf(stderr, "flowmark-collector: cannot read %s: %s\n", shown.c_str(), storeError.c_str());
    } else {
      std::fprintf(stderr, "flowmark-collector: cannot write the report: %s\n", std::strerror(writeErrno));
    }
    return 1;
  }
  return 0;
}

// The dashboard's token: the first line of `file`, else the environment's.
bool DashboardToken(const std::string& file, std::string& token) {
  // A named file takes precedence, and a failure to read it is an error, not a reason to try the
  // environment. With neither source the token stays empty and the result is still true: the
  // caller reads that as no token.
  if (!file.empty()) {
    std::ifstream in(file);
    // An empty file fails here as well, since getline finds no line; a first line of blanks is
    // caught by the check for an empty token below.
    if (!in || !std::getline(in, token)) {
      std::fprintf(stderr, "flowmark-collector: cannot read the dashboard token from %s\n", file.c_str());
      return false;
    }
    while (!token.empty() && (token.back() == '\r' || token.back() == ' ' || token.back() == '\t')) token.pop_back();
    if (token.empty()) {
      std::fprintf(stderr, "flowmark-collector: the dashboard token file %s is empty\n", file.c_str());
      return false;
    }
  } else if (const char* env = std::getenv("FLOWMARK_DASHBOARD_TOKEN"); env && *env) {
    token = env;
  }
  // A token in a cookie or a header: visible characters only.
  for (char c : token) {
    // Up to 32 covers the control characters and the space, and 127 is DEL. Without the cast,
    // bytes from 128 up could be negative and be refused too. A ';' would end the value within a
    // cookie.
    if (static_cast<unsigned char>(c) <= 32 || c == 127 || c == ';' || c == ',') {
      std::fprintf(stderr, "flowmark-collector: the dashboard token holds a blank, a control character, ';' or ','\n");
      return false;
    }
  }
  return true;
}

// The command line and token are checked before the database is opened, and the addresses are
// bound before anything is announced. Returns 2 for options that are wrong or do not fit together,
// 1 when something cannot be opened or bound, and 0 after a requested stop.
int Serve(const std::vector<std::string>& args) {
  std::string listen = kDefaultListen, db, readyFile, dashboard, tokenFile, phonebookDir;
  int codePage = 437;
  bool dashboardOnAgentsPort = false;
  int figuresDays = corvane::QualityFiguresFile::kDefaultDays;
  // Optional, so that an option given with an empty value can be told from one not given.
  std::optional<std::string> figuresDaysText, trustedProxy;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Whether another argument follows; an option that needs one and has none ends in Usage.
    const bool value = i + 1 < args.size();
    if (args[i] == "--listen" && value) listen = args[++i];
    else if (args[i] == "--db" && value) db = args[++i];
    else if (args[i] == "--ready-file" && value) readyFile = args[++i];
    else if (args[i] == "--codepage" && value) codePage = std::atoi(args[++i].c_str());
    else if (args[i] == "--dashboard" && value) dashboard = args[++i];
    else if (args[i] == "--dashboard-token-file" && value) tokenFile = args[++i];
    else if (args[i] == "--phonebook" && value) phonebookDir = args[++i];
    else if (args[i] == "--figures-days" && value) figuresDaysText = args[++i];
    else if (args[i] == "--trusted-proxy" && value)
      trustedProxy = args[++i];
    else if (args[i] == "--dashboard-on-agents-port")
      dashboardOnAgentsPort = true;
    else return Usage();
  }
  if (figuresDaysText) {
    char* end = nullptr;
    const long days = std::strtol(figuresDaysText->c_str(), &end, 10);
    // The end pointer must have reached the end of the text, so "30x" is refused. The option is
    // also refused without --phonebook, as there would be no folder to write the figures into.
    if (figuresDaysText->empty() || *end != '\0' || days < 0 || days > corvane::QualityFiguresFile::kMaxDays || phonebookDir.empty())
      return Usage();
    figuresDays = static_cast<int>(days);
  }
  // atoi gives 0 for text that is no number, so "--codepage abc" ends here. There is no default
  // database for serving, unlike for the report.
  if (listen.empty() || db.empty() || codePage <= 0) return Usage();
  corvane::DashboardAccess access;
  if (!DashboardToken(tokenFile, access.token)) return 1;
  // The agents' port is plain HTTP: the dashboard is there only when asked for.
  access.onAgentsAddress = dashboardOnAgentsPort;
  if (dashboardOnAgentsPort && access.token.empty()) {
    std::fprintf(stderr, "flowmark-collector: --dashboard-on-agents-port needs the dashboard's token\n");
    return 2;
  }
  // Only a notice: the uploads are served all the same.
  if (!access.token.empty() && dashboard.empty() && !dashboardOnAgentsPort) {
    std::fprintf(stderr,
                 "flowmark-collector: a dashboard token but no --dashboard address and no "
                 "--dashboard-on-agents-port: no dashboard is served\n");
  }
  std::error_code folderError;
  // The overload with an error code returns false for a folder that cannot be examined, where the
  // other one would throw.
  if (!phonebookDir.empty() && !std::filesystem::is_directory(phonebookDir, folderError)) {
    std::fprintf(stderr, "flowmark-collector: --phonebook: no folder %s\n", phonebookDir.c_str());
    return 1;
  }
  std::string error;
  auto store = corvane::OpenRecordStore(db, error);
  if (!store) {
    std::fprintf(stderr, "flowmark-collector: cannot open %s: %s\n", corvane::DatabaseForDisplay(db).c_str(),
                 error.c_str());
    return 1;
  }
  // The server works on the store by reference. The store is declared first and so destroyed after
  // it; keep that order.
  corvane::CollectorServer server(*store, codePage, {}, access);
  if (trustedProxy && !server.TrustProxy(*trustedProxy, error)) {
    std::fprintf(stderr, "flowmark-collector: --trusted-proxy: %s\n", error.c_str());
    return 2;
  }
  corvane::PhonebookFolder phonebook(phonebookDir);
  if (!phonebookDir.empty()) server.ServePhonebook(phonebook);
  // The figures file: written now when due, then looked at every ten minutes.
  corvane::SystemClock clock;
  std::optional<corvane::QualityFiguresFile> figures;
  if (!phonebookDir.empty() && figuresDays > 0) {
    // The first refresh runs here, before the addresses are bound and before the refresher thread
    // exists. If it fails, that is printed and the start goes on.
    figures.emplace(*store, phonebookDir, figuresDays, clock);
    ReportFigures(*figures, figures->RefreshIfDue(error), error);
  }
  // The dashboard's address is tried only after the agents' address is bound, so error describes
  // the first one that failed.
  if (!server.Listen(listen, error) || (!dashboard.empty() && !server.ListenDashboard(dashboard, error))) {
    std::fprintf(stderr, "flowmark-collector: %s\n", error.c_str());
    return 1;
  }
  // Zeroed, so SA_RESTART is not set: a blocking call that a signal interrupts can return with
  // EINTR instead of being resumed, which gives its caller a chance to look at the flag.
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // Writing to a connection its client has closed then fails with EPIPE instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  // The last colon is the one before the port: "[::1]:8931" gives "[::1]". The port printed comes
  // from the server, because the one asked for may be 0.
  const std::string host = listen.substr(0, listen.rfind(':'));
  std::printf("listening on %s:%u\n", host.c_str(), static_cast<unsigned>(server.Port()));
  if (!dashboard.empty()) {
    std::printf("dashboard on http://%s:%u/dashboard\n", dashboard.substr(0, dashboard.rfind(':')).c_str(),
                static_cast<unsigned>(server.DashboardPort()));
  }
  if (!phonebookDir.empty()) {
    // The brackets of an IPv6 host are taken off before the call, so "[::1]" is passed as "::1".
    std::printf("phonebook on http://%s/phonebook/\n",
                corvane::FormatListenAddress(host.front() == '[' ? host.substr(1, host.size() - 2) : host,
                                             server.Port())
                    .c_str());
  }
  // Output to a pipe or file is buffered in full, so without this a program waiting for these
  // lines might not see them while the server runs.
  std::fflush(stdout);
  if (!readyFile.empty()) {
    // Written under another name and then renamed, so that a reader waiting for the file never
    // finds it half written. The inner block closes the stream, and so flushes it, before the
    // rename.
    const std::string temp = readyFile + ".tmp";
    {
      std::ofstream out(temp);
      out << server.Port() << "\n";
      if (!dashboard.empty()) out << server.DashboardPort() << "\n";
    }
    std::rename(temp.c_str(), readyFile.c_str());
  }
  // The mutex guards stopping. These three are declared outside the thread, which uses them by
  // reference until it is joined below.
  std::mutex figuresMutex;
  std::condition_variable figuresWake;
  bool stopping = false;
  std::thread refresher;
  if (figures) {
    refresher = std::thread([&] {
      std::unique_lock lock(figuresMutex);
      // wait_for returns the predicate's value: false after ten minutes, which runs another check,
      // and true once stopping is set, which ends the loop. The lock is held during the refresh,
      // so a stop arriving then waits for it to finish; the predicate is tested before the next
      // sleep.
      while (!figuresWake.wait_for(lock, std::chrono::minutes(10), [&] { return stopping; })) {
        std::string why;
        ReportFigures(*figures, figures->RefreshIfDue(why), why);
      }
    });
  }
  // Blocks until a signal has set the flag and the server has wound down; only then is the
  // refresher told to stop.
  server.Serve(stopRequested, stderr);
  if (refresher.joinable()) {
    {
      std::lock_guard lock(figuresMutex);
      // Set under the mutex, so the change cannot fall between the thread's test of the predicate
      // and its going to sleep, where the wake-up would be lost for up to ten minutes.
      stopping = true;
    }
    figuresWake.notify_all();
    // Needed before returning: destroying a thread that is still joinable terminates the program,
    // and this one uses the store and the locals above.
    refresher.join();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Counts only as the sole argument. Next to other options --help is unknown to Serve, which
  // prints the usage to standard error and returns 2.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("flowmark-collector %s\n", CORVANE_VERSION);
    return 0;
  }
  // The word "report" must come first and is not passed on. Anything else goes to Serve, where an
  // empty command line ends in the usage text because no database is named.
  if (!args.empty() && args[0] == "report") return Report({args.begin() + 1, args.end()});
  return Serve(args);
}
