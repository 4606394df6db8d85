// The collector's figures under load, against the real flowmark-collector:
// single-record uploads per second by concurrent clients, records per second
// of 1,000-record uploads, a real agent's upload among stalling connections,
// and collectors killed during uploads. The load comes from separate
// processes sending the agent's exact request bytes.
//
// The single-record uploads are set against two floors measured in the same
// run: the same server over a store that keeps nothing (this program's
// null-server, answering on the I/O thread), and SQLite alone with the
// store's schema and settings, one thread inserting the records in batches
// of as many as there are clients, each batch one synced commit.
//
//   collector_bench [--seconds S] [--pg URI [--only pg]] [--baseline N]
//   collector_bench load --port P [--host H] --clients N... [--seconds S] [--records R]
//   collector_bench null-server --listen HOST:PORT --dashboard HOST:PORT --ready-file FILE
//   collector_bench alone BATCH SECONDS
//
// --baseline N: the one-at-a-time server's uploads/s at 32 clients measured
// on this machine, for the ratio. --pg URI: a PostgreSQL database to run the
// same load on with 1 and 4 collector processes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "bench/CollectorLoad.h"
#include "collector/CodePageText.h"
#include "collector/CollectorServer.h"
#include "collector/QualityRecordFields.h"
#include "collector/RecordStoreColumns.h"
#include "collector/SqliteRecordStore.h"

namespace {

namespace fs = std::filesystem;
using corvane::bench::AgentUpload;
using corvane::bench::RunLoad;
using corvane::bench::UploadOnce;

// Seconds on the monotonic clock, which setting the wall clock does not move. Forked children read
// the same clock, so a deadline computed before a fork holds in the child as well.
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The first field of /proc/loadavg, the one-minute average, kept as text for printing; empty when
// the file cannot be read.
std::string Load1() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one;
}

// Starts args[0] as a child process with its output appended to `out`, and `env` added to the
// inherited environment. args[0] must be a path, as execv does not search PATH. The caller owns
// the returned pid and has to reap it with Wait.
pid_t Spawn(std::vector<std::string> args, const fs::path& out, const std::vector<std::string>& env = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    // putenv keeps the pointer instead of copying the text; the strings stay alive in the child
    // until execv replaces it.
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    // Appending lets several collectors share one log without overwriting each other's lines.
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit leaves out the exit handlers and the buffered output copied
    // from the parent, which would otherwise be written twice.
    _exit(127);
  }
  return pid;
}

// The exit code of a child that ended by itself; -1 when a signal ended it or waitpid failed.
int Wait(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A started server process. A pid of -1 means there is nothing to stop, and a port of 0 means it
// did not report its ports.
struct Collector {
  pid_t pid = -1;
  int port = 0;
  int dashboard = 0;
};

// A collector on `listen` over `db` (none: this program's null-server); its
// ports once it accepts connections.
Collector StartCollector(const std::string& program, const std::string& db, const fs::path& work,
                         const std::string& listen = "127.0.0.1:0") {
  // A new number for each start gives each server its own ready file, so one left by an earlier
  // server is not mistaken for the new one's.
  static int serial = 0;
  const fs::path ready = work / ("ready." + std::to_string(++serial));
  Collector c;
  std::vector<std::string> args = {program, "--listen", listen, "--dashboard", "127.0.0.1:0",
                                   "--ready-file", ready.string()};
  if (db.empty()) args.insert(args.begin() + 1, "null-server");
  else args.insert(args.end(), {"--db", db});
  c.pid = Spawn(args, work / "collector.log");
  // Up to 3000 looks 5 ms apart, so a server gets about 15 seconds to come up.
  for (int i = 0; i < 3000 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::ifstream in(ready);
  in >> c.port >> c.dashboard;
  // A missing ready file leaves the port at 0. The pid is still returned, so Stop can end and reap
  // a process that came up wrong.
  if (c.port == 0) {
    std::fprintf(stderr, "collector_bench: the collector did not start (see %s)\n", (work / "collector.log").c_str());
  }
  return c;
}

// Returns after the process has been reaped, so its files can be removed or its port taken again
// afterwards. Resetting the pid makes a second Stop do nothing.
void Stop(Collector& c, int signal = SIGTERM) {
  if (c.pid > 0) {
    kill(c.pid, signal);
    Wait(c.pid);
  }
  c.pid = -1;
}

// The number of stored records, as the collector's dashboard counts them.
long long StoredRecords(int dashboardPort) {
  std::string page;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(dashboardPort));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
    // An HTTP/1.0 request without keep-alive: the server closes the connection after its answer,
    // which ends the read loop below.
    const std::string request = "GET /dashboard HTTP/1.0\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[65536];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) page.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  // The count is the bold number just before the label: in "<b>120</b>attempts" the search back
  // finds "<b>", 3 skips the tag, and atoll stops at the next "<" with 120.
  const std::size_t at = page.find("</b>attempts");
  if (at == std::string::npos) return -1;
  return std::atoll(page.c_str() + page.rfind("<b>", at) + 3);
}

// Prints one line for each client count. The rates of all collectors are added up, and each sum is
// set against the one-client rate and, when given, the baseline.
void Concurrency(const std::string& label, const std::vector<Collector>& collectors, double seconds, double baseline) {
  std::printf("\n%s: single-record uploads (load average %s)\n", label.c_str(), Load1().c_str());
  double one = 0;
  for (int clients : {1, 8, 32, 128}) {
    // The clients spread evenly over the collectors.
    std::vector<std::thread> runs;
    std::vector<corvane::bench::LoadFigures> figures(collectors.size());
    for (std::size_t i = 0; i < collectors.size(); ++i) {
      // The remainder goes to the first collectors: 32 clients over 4 collectors are 8 each, while
      // 1 client over 4 gives shares of 1, 0, 0 and 0, and the idle ones get no thread.
      const int share = clients / static_cast<int>(collectors.size()) +
                        (static_cast<int>(i) < clients % static_cast<int>(collectors.size()) ? 1 : 0);
      if (share == 0) continue;
      // Each thread writes its own element of `figures`, so no lock is needed; `i` and `share` are
      // copied because the loop moves on while the thread runs.
      runs.emplace_back([&, i, share] { figures[i] = RunLoad("127.0.0.1", collectors[i].port, share, seconds, 1); });
    }
    for (auto& t : runs) t.join();
    double rate = 0;
    long long failed = 0;
    for (const auto& f : figures) {
      rate += f.UploadsPerSecond();
      failed += f.failed;
    }
    // The reference for the ratios, so the count of 1 has to stay first in the list.
    if (clients == 1) one = rate;
    std::printf("  %4d clients: %8.0f uploads/s  (%.1fx one client", clients, rate, one > 0 ? rate / one : 0);
    if (baseline > 0) std::printf(", %.1fx the one-at-a-time server", rate / baseline);
    std::printf(")%s\n", failed ? (" " + std::to_string(failed) + " failed").c_str() : "");
    std::fflush(stdout);
  }
}

// The agent's records of one upload, as the collector decodes them.
std::vector<corvane::QualityRecordFields> Records(const std::string& tag, int count) {
  // The upload is a whole HTTP request; the records begin after the blank line that ends its head,
  // 4 bytes past where that separator is found. A body that cannot be decoded or split gives an
  // empty list.
  const std::string bytes = AgentUpload(tag, count);
  auto text = corvane::CodePageToUtf8(bytes.substr(bytes.find("\r\n\r\n") + 4), 437);
  auto records = text ? corvane::SplitQualityRecords(*text) : std::nullopt;
  return records ? *records : std::vector<corvane::QualityRecordFields>{};
}

// SQLite alone: records a second inserted into a file of the store's
// schema with its settings, `batch` records a commit, each commit synced
// (write-ahead log, synchronous = FULL). Only the transactions are timed.
double SqliteAlone(const fs::path& file, int batch, double seconds) {
  std::string error;
  // The write-ahead log and shared-memory files go with the database, as a log left from an
  // earlier file does not belong to a new one.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  // Opening the store creates the schema. Its handle is a temporary that ends with this condition,
  // so the inserts below run on their own connection.
  if (!corvane::SqliteRecordStore::Open(file, error)) {
    std::fprintf(stderr, "collector_bench: %s\n", error.c_str());
    return 0;
  }
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // Apart from the journal mode, these settings belong to the connection and not the file, so they
  // are given again here. A negative cache size counts KiB: -32768 is 32 MiB.
  sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -32768;"
               "PRAGMA wal_autocheckpoint = 10000; PRAGMA journal_size_limit = 41943040",
               nullptr, nullptr, nullptr);
  // Names and marks grow together so that each placeholder stands at its column's place. Two
  // stored fields would give received, path, the two fields, record_key and client: six columns
  // and six marks.
  std::string names = "received, path", marks = "?, ?";
  for (std::size_t i : corvane::StoredFieldIndexes()) {
    names += std::string(", ") + corvane::QualityRecordColumns()[i];
    marks += ", ?";
  }
  const std::string sql = "INSERT INTO records (" + names + ", record_key, client) VALUES (" + marks +
                          ", ?, ?) ON CONFLICT (record_key) DO NOTHING";
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
  const std::string received = "2027-01-04 12:00:00", path = "/servlet/SqmServlet", client = "127.0.0.1";
  double timed = 0;
  long long records = 0;
  // Building the records is not timed, so a slow build could stretch the run far beyond `seconds`.
  // This limit ends it: 3 timed seconds may take at most about 12 on the clock before the last
  // batch starts.
  const double giveUp = Now() + 4 * seconds;
  for (int serial = 0; timed < seconds && Now() < giveUp; ++serial) {
    // A tag of its own for each batch, because a record whose key is already stored is skipped by
    // the ON CONFLICT clause. The batch is built before the timer starts.
    const auto fields = Records("alone" + std::to_string(serial), batch);
    const double start = Now();
    // Takes the write lock at the start of the transaction instead of at the first insert.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto& f : fields) {
      sqlite3_reset(insert);
      // An integer field without a usable value is left unbound and goes in as NULL; without this
      // call it would keep the previous record's value.
      sqlite3_clear_bindings(insert);
      sqlite3_bind_text(insert, 1, received.data(), static_cast<int>(received.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
      int index = 3;
      // The same index list in the same order as when the statement was built. The placeholder
      // number advances even when nothing is bound, or the later fields would land in the wrong
      // columns.
      for (std::size_t i : corvane::StoredFieldIndexes()) {
        if (!corvane::IsIntegerField(i))
          sqlite3_bind_text(insert, index, f[i].data(), static_cast<int>(f[i].size()), SQLITE_STATIC);
        else if (auto v = corvane::StoredInteger(f[i]))
          sqlite3_bind_int64(insert, index, *v);
        ++index;
      }
      const std::string key = corvane::RecordKey(f);
      // The key ends with this pass of the loop while the binding lasts until it is cleared, so
      // SQLite is told to take a copy. The other texts outlive the statement's use of them.
      sqlite3_bind_blob(insert, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, index + 1, client.data(), static_cast<int>(client.size()), SQLITE_STATIC);
      if (sqlite3_step(insert) == SQLITE_DONE) ++records;
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Taken after COMMIT, so the sync to disk is part of the measured time.
    timed += Now() - start;
  }
  // sqlite3_close refuses a connection that still has an open statement, so the statement goes
  // first.
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return timed > 0 ? records / timed : 0;
}

// The collector's single-record uploads against the two floors, each
// client count measured in turn on all three, the collector and SQLite
// alone each on a new file: every insert of a larger file touches more
// pages that are not in memory, which would make the figures unequal.
void AgainstFloors(const std::string& collector, const fs::path& work, double seconds) {
  constexpr double kTarget = 0.8;
  std::printf("\nSQLite, one collector, against its floors: single-record uploads a second (target: >= %.1f of the"
              " lower floor)\n",
              kTarget);
  // The null server is this same executable; an empty database name makes StartCollector add the
  // "null-server" argument.
  const fs::path self = fs::canonical("/proc/self/exe");
  Collector null = StartCollector(self.string(), "", work);
  if (null.port == 0) return;
  std::printf("  %7s %10s %11s %13s %6s\n", "clients", "collector", "null store", "SQLite alone", "ratio");
  for (int clients : {8, 32, 128}) {
    const std::string before = Load1();
    const double nullRate = RunLoad("127.0.0.1", null.port, clients, seconds, 1).UploadsPerSecond();
    // The batch size is the client count: with 32 clients, 32 records share one synced commit.
    const double alone = SqliteAlone(work / "alone.db", clients, seconds);
    const fs::path file = work / ("floors." + std::to_string(clients) + ".db");
    Collector sqlite = StartCollector(collector, file.string(), work);
    const auto f = RunLoad("127.0.0.1", sqlite.port, clients, seconds, 1);
    // The collector has ended before its database and log files are removed.
    Stop(sqlite);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    const double rate = f.UploadsPerSecond();
    // The slower floor is the one that counts. With 20,000 for the null store, 5,000 for SQLite
    // alone and 4,200 for the collector, the ratio is 4,200 / 5,000 = 0.84, which holds against
    // 0.8.
    const double lower = std::min(nullRate, alone);
    const double ratio = lower > 0 ? rate / lower : 0;
    std::printf("  %7d %10.0f %11.0f %13.0f %6.3f  %s%s  (load average %s to %s)\n", clients, rate, nullRate, alone,
                ratio, ratio >= kTarget ? "holds" : "MISSES",
                f.failed ? (", " + std::to_string(f.failed) + " failed").c_str() : "", before.c_str(), Load1().c_str());
    std::fflush(stdout);
  }
  Stop(null);
}

void BigUploads(const Collector& c, double seconds) {
  std::printf("\n1,000-record uploads (load average %s)\n", Load1().c_str());
  for (int clients : {1, 8}) {
    auto f = RunLoad("127.0.0.1", c.port, clients, seconds, 1000);
    std::printf("  %4d clients: %8.1f uploads/s  %9.0f records/s%s\n", clients, f.UploadsPerSecond(),
                f.UploadsPerSecond() * 1000, f.failed ? " (some failed)" : "");
    std::fflush(stdout);
  }
}

// Connections that send their head a byte a second and open again when cut off.
pid_t Tricklers(int port, int count, double seconds) {
  // The parent returns at once with the child's pid, which it must end and reap; the child stays
  // in this function and leaves through _exit.
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The head is 58 bytes long, so at one byte a pass it takes about a minute to complete. A run
  // shorter than that keeps each connection inside its head.
  const std::string head = "POST /servlet/SqmServlet HTTP/1.0\r\nContent-Length: 100\r\n\r\n";
  std::vector<int> fds(static_cast<std::size_t>(count), -1);
  std::vector<std::size_t> sent(fds.size(), 0);
  const double end = Now() + seconds;
  while (Now() < end) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
      char probe;
      // A result of 0 means the server has closed the connection; an open one with nothing to read
      // gives -1 and is left alone.
      if (fds[i] >= 0 && recv(fds[i], &probe, 1, MSG_DONTWAIT) == 0) {
        close(fds[i]);
        fds[i] = -1;
      }
      if (fds[i] < 0) {
        fds[i] = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fds[i], reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        // A new connection has to begin its head at the first byte again.
        sent[i] = 0;
      }
      // One byte for each connection in a pass; the pause after the pass sets the rate of a byte a
      // second.
      if (sent[i] < head.size()) send(fds[i], head.data() + sent[i]++, 1, MSG_NOSIGNAL);
    }
    usleep(1000000);
  }
  _exit(0);
}

// Measures how long an honest upload takes while other connections hold the server without
// finishing a request. It tries the bare request bytes first and then, if the program is there,
// the real agent.
void Stalling(const std::string& collector, const std::string& flowmark, const fs::path& work) {
  std::printf("\nstalling: 100 connections trickling a byte a second (load average %s)\n", Load1().c_str());
  Collector c = StartCollector(collector, (work / "stall.db").string(), work);
  pid_t tricklers = Tricklers(c.port, 100, 12);
  // Gives the slow connections time to open before the first measured upload.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // The agent's bytes from connect to answer, a few times over.
  double worst = 0;
  for (int i = 0; i < 5; ++i) {
    const double start = Now();
    const bool ok = UploadOnce("127.0.0.1", c.port, AgentUpload("stall" + std::to_string(i), 1), 90000);
    // A failed upload counts as 1e9 seconds, so it cannot hide behind the maximum of the ones that
    // worked.
    worst = std::max(worst, ok ? Now() - start : 1e9);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  std::printf("  the agent's request, connect to answer: at most %.3f s of 5\n", worst);
  if (!flowmark.empty() && fs::exists(flowmark)) {
    // The agent gets a device root inside the work folder, handed over through CORVANE_ROOT, so
    // its files go with the rest at the end.
    const fs::path root = work / "device";
    fs::create_directories(root / "Program Files" / "Nomra");
    const std::vector<std::string> env = {"CORVANE_ROOT=" + root.string()};
    Wait(Spawn({flowmark, "-b"}, work / "agent.log", env));
    const double start = Now();
    // All options travel as one argument, a single string with blanks in it.
    const int code = Wait(Spawn({flowmark, "-h 127.0.0.1:" + std::to_string(c.port) +
                                               "/servlet/SqmServlet -u stall -o US1001 -l \"US,MA,Boston\" -e 0"},
                                work / "agent.log", env));
    const double took = Now() - start;
    // Delivery is judged by the file and not by the exit code: a Thruput.dat still present after
    // the run counts as not delivered.
    const bool delivered = !fs::exists(root / "Program Files" / "Nomra" / "Thruput.dat");
    std::printf("  the real agent's report run: %.3f s, %.3f s without its 2 s pause before the upload, %s (exit %d)\n",
                took, took - 2.0, delivered ? "delivered" : "NOT delivered", code);
  }
  // The child may have ended by its own deadline already; until Wait reaps it, its pid cannot pass
  // to another process, so the signal cannot hit a stranger.
  kill(tricklers, SIGKILL);
  Wait(tricklers);
  Stop(c);
}

// Clients that keep retrying an upload until it is answered 200, as the
// agent keeps its file until then, while the collector is killed and
// started again on the same port.
void Kills(const std::string& label, const std::string& collector, const std::string& db, const fs::path& work) {
  std::printf("\nkills, %s: 16 clients, the collector killed (SIGKILL) 3 times during uploads\n", label.c_str());
  Collector c = StartCollector(collector, db, work);
  // The database may hold records from earlier loads, so the result is the difference from this
  // count.
  const long long before = StoredRecords(c.dashboard);
  // The clients keep this port for the whole run, so each restarted collector has to listen on it
  // again.
  const int port = c.port;
  const int clients = 16;
  const double end = Now() + 8;
  std::vector<pid_t> children;
  std::vector<int> pipes;
  for (int i = 0; i < clients; ++i) {
    int p[2];
    if (pipe(p) != 0) break;
    pid_t pid = fork();
    if (pid == 0) {
      close(p[0]);
      long long counts[2] = {0, 0};  // acknowledged uploads, retries
      for (long long serial = 0; Now() < end; ++serial) {
        // The pid and the serial number keep uploads distinct between clients and within one
        // client.
        const std::string bytes = AgentUpload("kill" + std::to_string(getpid()) + "." + std::to_string(serial), 5);
        // The same bytes are sent again, so records stored just before a kill whose answer was
        // lost carry the same contents on the retry. The loop has no deadline of its own: an
        // upload begun before `end` is retried until it is acknowledged.
        while (!UploadOnce("127.0.0.1", port, bytes, 10000)) {
          ++counts[1];
          usleep(50000);
        }
        ++counts[0];
      }
      // The two counters fit into the pipe's buffer, so the child can write and exit before the
      // parent reads.
      ssize_t ignored = write(p[1], counts, sizeof counts);
      (void)ignored;
      _exit(0);
    }
    // With the parent's write end closed, a child that dies without reporting gives end of file
    // instead of blocking the read below. Closing it before the next fork also keeps it out of
    // later children.
    close(p[1]);
    children.push_back(pid);
    pipes.push_back(p[0]);
  }
  // The kills come after 1.5 seconds of uploads each, with a 0.2 second gap before the restart:
  // about 5.1 seconds plus the start times, against the 8 seconds in which clients begin new
  // uploads.
  for (int k = 0; k < 3; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Stop(c, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    c = StartCollector(collector, db, work, "127.0.0.1:" + std::to_string(port));
  }
  long long acknowledged = 0, retries = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    long long counts[2] = {0, 0};
    // Blocks until the client has finished its last upload, so every report is in before the
    // stored records are counted.
    if (read(pipes[i], counts, sizeof counts) == static_cast<ssize_t>(sizeof counts)) {
      acknowledged += counts[0];
      retries += counts[1];
    }
    close(pipes[i]);
    Wait(children[i]);
  }
  // 1,000 acknowledged uploads mean 5,000 records. A growth of 4,995 prints 5 lost and 0
  // duplicated, one of 5,003 prints 0 lost and 3 duplicated.
  const long long stored = StoredRecords(c.dashboard) - before;
  std::printf("  %lld uploads of 5 records acknowledged after %lld failed tries; %lld records expected, %lld stored:"
              " %lld lost, %lld duplicated\n",
              acknowledged, retries, acknowledged * 5, stored, std::max(0LL, acknowledged * 5 - stored),
              std::max(0LL, stored - acknowledged * 5));
  Stop(c);
}

// Runs the sections in turn inside one temporary folder. It returns 2 for an option it does not
// know and 1 when the folder or the first collector cannot be set up; a missed target is printed
// but does not change the exit code.
int Suite(const std::vector<std::string>& args) {
  // The collector and the agent are looked for beside this executable, whatever the current
  // directory is.
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  std::string collector = (bin / "flowmark-collector").string(), flowmark = (bin / "flowmark").string(), pg;
  double seconds = 3, baseline = 0;
  bool pgOnly = false;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--seconds") seconds = std::atof(args[i + 1].c_str());
    else if (args[i] == "--pg") pg = args[i + 1];
    else if (args[i] == "--baseline") baseline = std::atof(args[i + 1].c_str());
    else if (args[i] == "--collector") collector = args[i + 1];
    else if (args[i] == "--only" && args[i + 1] == "pg") pgOnly = true;
    else return 2;
  }
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a literal.
  char folder[] = "/var/tmp/collector-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const fs::path work = folder;
  std::printf("collector_bench: %u cores, load average %s at the start; work in %s\n",
              std::thread::hardware_concurrency(), Load1().c_str(), folder);

  if (!pgOnly) {
    // This collector stays up through the comparison with the floors, which uses servers and files
    // of its own, and then takes the large uploads on the same database.
    Collector sqlite = StartCollector(collector, (work / "records.db").string(), work);
    if (sqlite.port == 0) return 1;
    Concurrency("SQLite, one collector", {sqlite}, seconds, baseline);
    AgainstFloors(collector, work, seconds);
    BigUploads(sqlite, seconds);
    Stop(sqlite);
  }

  if (pg.empty()) {
    std::printf("\nPostgreSQL: not measured (give --pg postgresql://...)\n");
  } else {
    for (int processes : {1, 4}) {
      std::vector<Collector> collectors;
      // All processes of one round are given the same database and differ in their ports.
      for (int i = 0; i < processes; ++i) collectors.push_back(StartCollector(collector, pg, work));
      Concurrency("PostgreSQL, " + std::to_string(processes) + " collector processes", collectors, seconds, baseline);
      for (auto& c : collectors) Stop(c);
    }
  }
  if (!pgOnly) {
    Stalling(collector, flowmark, work);
    Kills("SQLite", collector, (work / "kills.db").string(), work);
  }
  if (!pg.empty()) Kills("PostgreSQL", collector, pg, work);
  // With an error code passed in, a folder that cannot be removed does not throw at the end of a
  // finished run.
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}

// Runs the load against a server that is already up. --clients may be repeated, each one adding a
// run: "--clients 8 --clients 32" measures 8 and then 32 clients. A port and at least one client
// count are required.
int Load(const std::vector<std::string>& args) {
  std::string host = "127.0.0.1";
  int port = 0, records = 1;
  double seconds = 3;
  std::vector<int> clients;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--host") host = args[i + 1];
    else if (args[i] == "--port") port = std::atoi(args[i + 1].c_str());
    else if (args[i] == "--clients") clients.push_back(std::atoi(args[i + 1].c_str()));
    else if (args[i] == "--seconds") seconds = std::atof(args[i + 1].c_str());
    else if (args[i] == "--records") records = std::atoi(args[i + 1].c_str());
    else return 2;
  }
  if (port <= 0 || clients.empty()) return 2;
  for (int n : clients) {
    auto f = RunLoad(host, port, n, seconds, records);
    std::printf("%4d clients: %8.0f uploads/s  %9.0f records/s  (%lld failed; load average %s)\n", n,
                f.UploadsPerSecond(), f.UploadsPerSecond() * records, f.failed, Load1().c_str());
    std::fflush(stdout);
  }
  return 0;
}

// A store that keeps nothing and answers at once, on the caller's thread.
class NullStore final : public corvane::RecordStore {
 public:
  using RecordStore::Add;
  // Reports each record as added, so an upload succeeds at no storage cost.
  corvane::AddResult Add(const std::vector<corvane::QualityRecordFields>& records, std::string_view, std::string_view,
                         std::string_view) override {
    return {.ok = true, .added = static_cast<long long>(records.size())};
  }
  // `done` runs before this call returns, on the same thread, with no queue or hand-over in
  // between.
  void AddAsync(Upload upload, std::function<void(corvane::AddResult)> done) override {
    done({.ok = true, .added = static_cast<long long>(upload.records.size())});
  }
  bool AddsAsync() const override { return true; }
  // Returns true without calling the callback, since there is no record to hand out; the other
  // queries likewise answer with empty results.
  bool ForEachRecord(const corvane::QualityFilter&, const std::function<bool(const corvane::StoredRecord&)>&,
                     std::string&) const override {
    return true;
  }
  long long Count(const corvane::QualityFilter&, std::string&) const override { return 0; }
  std::vector<corvane::AccessPointFigures> AccessPoints(const corvane::QualityFilter&, std::string&) const override {
    return {};
  }
  std::vector<corvane::ErrorCodeFigures> Failures(const corvane::QualityFilter&, std::string&) const override {
    return {};
  }
  std::optional<double> MedianConnectSeconds(const corvane::QualityFilter&, std::string&) const override {
    return std::nullopt;
  }
  std::vector<corvane::ConnectTimeBucket> ConnectTimeHistogram(const corvane::QualityFilter&,
                                                               const std::vector<long long>&,
                                                               std::string&) const override {
    return {};
  }
  std::vector<corvane::ClientCallFigures> AccessPointCalls(const corvane::QualityFilter&,
                                                           std::string&) const override {
    return {};
  }
  std::vector<corvane::HourFigures> AttemptsPerHour(const corvane::QualityFilter&, std::string&) const override {
    return {};
  }
};

// Set by the signal handlers and handed to Serve as its stop flag. It is at file scope because a
// handler given to std::signal cannot capture, and of a type that a handler may write.
volatile std::sig_atomic_t nullStop = 0;

// The collector's server, with its defaults and its log on standard error,
// over the null store.
int NullServer(const std::vector<std::string>& args) {
  std::string listen = "127.0.0.1:0", dashboard, ready;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--listen") listen = args[i + 1];
    else if (args[i] == "--dashboard") dashboard = args[i + 1];
    else if (args[i] == "--ready-file") ready = args[i + 1];
    else return 2;
  }
  std::signal(SIGTERM, [](int) { nullStop = 1; });
  std::signal(SIGINT, [](int) { nullStop = 1; });
  NullStore store;
  // 437 is the code page Records decodes with as well, so both floors treat the same upload bytes
  // alike.
  corvane::CollectorServer server(store, 437);
  std::string error;
  // The dashboard is optional: without an address, only the upload port is opened.
  if (!server.Listen(listen, error) || (!dashboard.empty() && !server.ListenDashboard(dashboard, error))) {
    std::fprintf(stderr, "collector_bench null-server: %s\n", error.c_str());
    return 1;
  }
  if (!ready.empty()) {
    // StartCollector reads the ready file as soon as it exists. Writing under another name and
    // renaming makes it appear with both ports in it, and the stream is a temporary, closed before
    // the rename.
    const std::string partial = ready + ".part";
    std::ofstream(partial) << server.Port() << "\n" << server.DashboardPort() << "\n";
    fs::rename(partial, ready);
  }
  server.Serve(nullStop, stderr);
  return 0;
}

}  // namespace

// The first argument picks the mode: "load", "null-server", or "alone" with exactly two values;
// anything else goes to Suite as its options.
int main(int argc, char** argv) {
  // Writing to a connection whose peer has gone then returns an error instead of ending the
  // process. Forked children inherit this, which matters while collectors are being killed.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "load") return Load({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "null-server") return NullServer({args.begin() + 1, args.end()});
  if (args.size() == 3 && args[0] == "alone") {
    // SQLite alone in a folder of /var/tmp: records/s in batches of N.
    char folder[] = "/var/tmp/collector-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const int batch = std::atoi(args[1].c_str());
    std::printf("SQLite alone, batches of %d: %.0f records/s (load average %s)\n", batch,
                SqliteAlone(fs::path(folder) / "alone.db", batch, std::atof(args[2].c_str())), Load1().c_str());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
  }
  return Suite(args);
}
