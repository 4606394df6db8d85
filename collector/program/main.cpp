// flowmark-collector: receives the quality agent's uploads and reports on them.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "collector/CollectorReport.h"
#include "collector/CollectorServer.h"
#include "collector/CollectorStore.h"

namespace {

constexpr const char kUsage[] =
    "usage: flowmark-collector --listen HOST:PORT --db FILE [--codepage N] [--ready-file FILE]\n"
    "       flowmark-collector report --db FILE [--json]\n"
    "\n"
    "Serves the quality agent's uploads: every POST, to any path, whose body is\n"
    "whole quality records (39 double-quoted fields a line, in the handheld's OEM\n"
    "code page N, default 437) is stored in the SQLite database FILE and answered\n"
    "\"HTTP/1.0 200 OK\"; any other body is answered 400 and nothing is kept.\n"
    "PORT 0 takes a free port; the port is printed (\"listening on HOST:PORT\") and,\n"
    "with --ready-file, written to FILE once the server accepts connections.\n"
    "Uploads are limited to 4 MiB and 10 seconds a connection. SIGINT or SIGTERM\n"
    "ends the server.\n"
    "\n"
    "report prints the stored records, the attempts per access point, the failures\n"
    "by error code and the median connection time.\n";

volatile std::sig_atomic_t stopRequested = 0;

void OnStop(int) { stopRequested = 1; }

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Report(const std::vector<std::string>& args) {
  std::string db;
  bool json = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--db" && i + 1 < args.size()) db = args[++i];
    else if (args[i] == "--json") json = true;
    else return Usage();
  }
  if (db.empty()) return Usage();
  std::ifstream probe(db);
  if (!probe) {
    std::fprintf(stderr, "flowmark-collector: no database %s\n", db.c_str());
    return 1;
  }
  std::string error;
  auto store = corvane::CollectorStore::Open(db, error);
  if (!store) {
    std::fprintf(stderr, "flowmark-collector: cannot open %s: %s\n", db.c_str(), error.c_str());
    return 1;
  }
  auto records = store->All();
  std::fputs((json ? corvane::CollectorReportJson(records) : corvane::FormatCollectorReport(records)).c_str(), stdout);
  return 0;
}

int Serve(const std::vector<std::string>& args) {
  std::string listen, db, readyFile;
  int codePage = 437;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool value = i + 1 < args.size();
    if (args[i] == "--listen" && value) listen = args[++i];
    else if (args[i] == "--db" && value) db = args[++i];
    else if (args[i] == "--ready-file" && value) readyFile = args[++i];
    else if (args[i] == "--codepage" && value) codePage = std::atoi(args[++i].c_str());
    else return Usage();
  }
  if (listen.empty() || db.empty() || codePage <= 0) return Usage();
  std::string error;
  auto store = corvane::CollectorStore::Open(db, error);
  if (!store) {
    std::fprintf(stderr, "flowmark-collector: cannot open %s: %s\n", db.c_str(), error.c_str());
    return 1;
  }
  corvane::CollectorServer server(*store, codePage);
  if (!server.Listen(listen, error)) {
    std::fprintf(stderr, "flowmark-collector: %s\n", error.c_str());
    return 1;
  }
  struct sigaction sa {};
  sa.sa_handler = OnStop;  // no SA_RESTART: a signal ends the wait at once
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const std::string host = listen.substr(0, listen.rfind(':'));
  std::printf("listening on %s:%u\n", host.c_str(), static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  if (!readyFile.empty()) {
    const std::string temp = readyFile + ".tmp";
    std::ofstream(temp) << server.Port() << "\n";
    std::rename(temp.c_str(), readyFile.c_str());
  }
  server.Serve(stopRequested, stderr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!args.empty() && args[0] == "report") return Report({args.begin() + 1, args.end()});
  return Serve(args);
}
