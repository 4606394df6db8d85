// Test double: a Hayes modem on a pseudo-terminal, for the Linux dialing
// tests only. It prints the terminal's path on its first output line and
// answers AT commands from its options:
//   --init-reply TEXT   answer to every command but ATD (default OK; "silence")
//   --dial-reply TEXT   answer to ATD... (default "CONNECT 33600"; "silence")
//   --login             after CONNECT: "login: ", then "Password: ", then "Welcome"
//   --drop-after-ms N   after CONNECT (and the login), hang up after N ms
//   --log FILE          every line received: "AT <line>", "LOGIN <x>", "PASSWORD <x>"
//   --bridge COMMAND    after CONNECT (and the login), the line is relayed to
//                       "/bin/sh -c COMMAND" on its standard input and output
//                       (the provider's pppd): "BRIDGE <pid>" is logged; when it
//                       ends the modem hangs up ("DROP provider"), and when every
//                       holder of the line has closed it, "CLOSED line" is logged,
//                       the command is ended and the modem ends
//   --answer-again      with --bridge: when the command ends, the modem drops
//                       the carrier of every holder of the line (a hang-up of
//                       the terminal) and waits for the next call on the same
//                       line instead of ending; "BRIDGE <pid>" is logged for
//                       each call
//   --lifetime-s N      ends after N seconds (default 30)
// and behaves as real modems do, each selectable:
//   --no-echo           starts with E0 (no echo of commands); E0/E1 switch it
//   --numeric           starts with V0: result codes as numbers and a
//                       carriage return (0 OK, 1 CONNECT, 2 RING, 3 NO CARRIER,
//                       4 ERROR, 6 NO DIALTONE, 7 BUSY, 8 NO ANSWER; other
//                       replies stay words); V0/V1 switch it
//   --quiet             starts with Q1: no result codes at all; Q0/Q1 switch it
//   --ring-every-ms N   an unsolicited RING every N ms while in command mode
//   --settle-ms N       after Z or &F (which restore the starting settings,
//                       and the factory's: E1 V1 Q0)
//                       the answer comes, then input is ignored for N ms
//                       ("IGNORED <line>" is logged)
//   --refuse TEXT       a command holding TEXT is not known: ERROR
//   --online            starts online, left from an earlier call: input is
//                       data ("DATA <line>") until "+++" with --guard-ms
//                       (default 1000) of silence before and after it, then
//                       OK ("ESCAPE" is logged) and command mode, where ATD is
//                       ERROR until ATH hangs up ("HANGUP" logged) and ATO goes
//                       online again
// --dial-reply BLACKLISTED or DELAYED gives those answers.
// A cellular modem (a mobile network's), with --cellular:
//   --sim-pin PIN       the SIM asks for PIN ("+CPIN: SIM PIN") until
//                       AT+CPIN="PIN" gives it; a wrong one is "+CME ERROR: 16"
//                       and after three wrong ones the SIM asks for its PUK
//   --sim-puk           the SIM asks for its PUK from the start (a PIN given
//                       then is "+CME ERROR: 12"; one given to a ready SIM
//                       "+CME ERROR: 3")
//   --no-sim            no SIM: every SIM and network command is "+CME ERROR: 10"
//   --registration home|roaming|denied|none|searching:MS
//                       AT+CREG? and AT+CEREG? answer "+CREG: N,STAT" with STAT
//                       1, 5, 3, 0, or 2 for MS milliseconds after the SIM is
//                       ready and 1 then; 0 while the SIM is not ready
//                       (default home)
//   --operator NAME, --mccmnc DIGITS, --technology N
//                       AT+COPS? while registered: "+COPS: 0,0,"NAME",N", or
//                       "+COPS: 0,2,"DIGITS",N" after AT+COPS=3,2; else
//                       "+COPS: 0" (defaults "Test Network", 00101, 7)
//   --csq RSSI          AT+CSQ: "+CSQ: RSSI,99" (default 20)
//   --apn APN           the only APN the network accepts (any letter case, as
//                       APNs are compared): a dial of a context with another
//                       one, or with none, is NO CARRIER
// AT+GCAP (without --gcap) answers "+GCAP: +CGSM,+CLTE"; AT+CGDCONT=CID,"IP","APN"
// defines a context (AT+CGDCONT? lists them); these commands may be joined by
// ";" on one line, answered up to the first that fails; ATD*99# and ATD*99***CID# dial
// the context (1 by default): NO CARRIER unless the SIM is ready and the
// modem registered, else the --dial-reply (default "CONNECT 100000000") and
// the data phase; any other number is NO CARRIER. Changes of the SIM's state
// are logged as "SIM READY", "SIM PIN WRONG <tries left>", "SIM PUK".
// It ends when its standard input closes, or after its lifetime in any case.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::string initReply = "OK";
std::string dialReply = "CONNECT 33600";
bool login = false;
bool answerAgain = false;
int dropAfterMs = -1;
std::string bridge;
int lifetimeS = 30;
bool startEcho = true;
bool startNumeric = false;
bool startQuiet = false;
int ringEveryMs = 0;
int settleMs = 0;
std::string refuse;
bool startOnline = false;
int guardMs = 1000;
pid_t bridgePid = 0;
int bridgeFd = -1;
FILE* logFile = nullptr;
int master = -1;

void Log(const std::string& kind, const std::string& text) {
  if (!logFile) return;
  std::fprintf(logFile, "%s %s\n", kind.c_str(), text.c_str());
  std::fflush(logFile);
}

void Send(const std::string& text) { [[maybe_unused]] auto n = ::write(master, text.data(), text.size()); }

// The numeric form (V0) of a result word; -1 for a word without one.
int NumericCode(const std::string& word) {
  if (word.rfind("CONNECT", 0) == 0) return 1;
  const char* words[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "", "NO DIALTONE", "BUSY", "NO ANSWER"};
  for (int i = 0; i < 9; ++i)
    if (*words[i] && word == words[i]) return i;
  return -1;
}

using Clock = std::chrono::steady_clock;

// ---- Identity answers: what the modem says of itself when asked. ----
//   --ati TEXT, --gmm TEXT, --gcap TEXT
//       "ATI", "AT+GMM", "AT+GCAP" (any letter case) are answered with the
//       lines of TEXT (split at "\n") and "OK", echoed, whatever else the
//       options choose; a command without its option is answered as any other.
struct IdentityAnswer {
  const char* option;
  const char* command;
  bool given;
  std::string text;
} identityAnswers[] = {{"--ati", "ATI", false, {}}, {"--gmm", "AT+GMM", false, {}}, {"--gcap", "AT+GCAP", false, {}}};

// Takes argv[i] (and its value) when it is an identity option.
bool IdentityOption(int argc, char** argv, int& i) {
  for (IdentityAnswer& a : identityAnswers) {
    if (std::strcmp(argv[i], a.option) != 0 || i + 1 >= argc) continue;
    a.given = true;
    a.text = argv[++i];
    return true;
  }
  return false;
}

// Answers `command` when it asks for an identity this modem was given.
bool AnswerIdentity(const std::string& command) {
  auto same = [&](const char* wanted) {
    if (command.size() != std::strlen(wanted)) return false;
    for (std::size_t k = 0; k < command.size(); ++k) {
      char c = command[k];
      if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != wanted[k]) return false;
    }
    return true;
  };
  for (const IdentityAnswer& a : identityAnswers) {
    if (!a.given || !same(a.command)) continue;
    Log("AT", command);
    std::string answer = command + "\r";
    for (std::size_t at = 0; at <= a.text.size();) {
      std::size_t end = a.text.find('\n', at);
      if (end == std::string::npos) end = a.text.size();
      answer += "\r\n" + a.text.substr(at, end - at);
      at = end + 1;
    }
    Send(answer + "\r\n\r\nOK\r\n");
    return true;
  }
  return false;
}

// ---- The cellular mode: the SIM, the network and the packet contexts. ----
struct Cellular {
  enum class Sim { Ready, Pin, Puk, Absent };
  enum class Registration { Home, Roaming, Denied, None, Searching };

  bool on = false;
  std::string pin;
  bool startPuk = false;
  bool absent = false;
  Registration registration = Registration::Home;
  int searchMs = 0;
  std::string operatorName = "Test Network";
  std::string mccmnc = "00101";
  int technology = 7;
  int rssi = 20;
  bool apnGiven = false;
  std::string apn;

  Sim sim = Sim::Ready;
  int pinTries = 3;
  Clock::time_point readyAt = Clock::now();
  int copsFormat = 0;
  std::map<std::string, int> urcMode;   // "CREG", "CEREG" -> their first field
  std::map<int, std::string> contexts;  // CID -> APN
} cell;

bool RegistrationOption(const std::string& value) {
  using R = Cellular::Registration;
  const std::pair<const char*, R> names[] = {
      {"home", R::Home}, {"roaming", R::Roaming}, {"denied", R::Denied}, {"none", R::None}};
  for (const auto& [name, r] : names) {
    if (value != name) continue;
    cell.registration = r;
    return true;
  }
  if (value.rfind("searching:", 0) != 0) return false;
  cell.registration = R::Searching;
  cell.searchMs = std::atoi(value.c_str() + 10);
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The value of a parameter as modems take it: its quotes removed.
std::string Unquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// The comma-separated parameters after "=", quotes kept (a comma inside
// quotes does not separate).
std::vector<std::string> Parameters(const std::string& text) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

int RegistrationStat() {
  using R = Cellular::Registration;
  if (cell.sim != Cellular::Sim::Ready) return 0;
  switch (cell.registration) {
    case R::Home: return 1;
    case R::Roaming: return 5;
    case R::Denied: return 3;
    case R::None: return 0;
    case R::Searching: return Clock::now() >= cell.readyAt + std::chrono::milliseconds(cell.searchMs) ? 1 : 2;
  }
  return 0;
}

bool Registered() {
  const int stat = RegistrationStat();
  return stat == 1 || stat == 5;
}

void SimReady() {
  cell.sim = Cellular::Sim::Ready;
  cell.pinTries = 3;
  cell.readyAt = Clock::now();  // the search for a network starts with the SIM
  Log("SIM", "READY");
}

// Answers an extended command of the cellular mode: its information lines in
// `info` and its final result in `final`. False for a command it leaves to
// the plain modem.
bool CellularCommand(const std::string& command, std::vector<std::string>& info, std::string& final) {
  if (command.size() < 4 || Upper(command.substr(0, 3)) != "AT+") return false;
  const std::size_t eq = command.find('=');
  const std::string name = Upper(command.substr(3, eq == std::string::npos ? std::string::npos : eq - 3));
  const std::string args = eq == std::string::npos ? "" : command.substr(eq + 1);
  const bool needsSim =
      name == "CPIN" || name == "CPIN?" || name == "CREG?" || name == "CEREG?" || name == "COPS?" || name == "CGDCONT";
  final = "OK";
  if (needsSim && cell.sim == Cellular::Sim::Absent) {
    final = "+CME ERROR: 10";
    return true;
  }
  if (name == "GCAP") {
    info.push_back("+GCAP: +CGSM,+CLTE");
  } else if (name == "CPIN?") {
    info.push_back(cell.sim == Cellular::Sim::Ready ? "+CPIN: READY"
                   : cell.sim == Cellular::Sim::Pin ? "+CPIN: SIM PIN"
                                                    : "+CPIN: SIM PUK");
  } else if (name == "CPIN") {
    if (cell.sim == Cellular::Sim::Ready) {
      final = "+CME ERROR: 3";  // nothing to unlock
    } else if (cell.sim == Cellular::Sim::Puk) {
      final = "+CME ERROR: 12";
    } else if (Unquoted(Parameters(args)[0]) == cell.pin) {
      SimReady();
    } else {
      final = "+CME ERROR: 16";
      Log("SIM", "PIN WRONG " + std::to_string(--cell.pinTries));
      if (cell.pinTries == 0) {
        cell.sim = Cellular::Sim::Puk;
        Log("SIM", "PUK");
      }
    }
  } else if (name == "CREG?" || name == "CEREG?") {
    const std::string which = name.substr(0, name.size() - 1);
    info.push_back("+" + which + ": " + std::to_string(cell.urcMode[which]) + "," + std::to_string(RegistrationStat()));
  } else if (name == "CREG" || name == "CEREG") {
    cell.urcMode[name] = std::atoi(args.c_str());
  } else if (name == "COPS?") {
    if (Registered()) {
      const std::string id = cell.copsFormat == 2 ? cell.mccmnc : cell.operatorName;
      info.push_back("+COPS: 0," + std::to_string(cell.copsFormat) + ",\"" + id + "\"," +
                     std::to_string(cell.technology));
    } else {
      info.push_back("+COPS: 0");
    }
  } else if (name == "COPS") {
    const std::vector<std::string> p = Parameters(args);
    if (p[0] == "3" && p.size() >= 2 && (p[1] == "0" || p[1] == "2"))
      cell.copsFormat = std::atoi(p[1].c_str());
    else if (p[0] != "0")
      final = "ERROR";
  } else if (name == "CSQ") {
    info.push_back("+CSQ: " + std::to_string(cell.rssi) + ",99");
  } else if (name == "CGDCONT?") {
    for (const auto& [cid, apn] : cell.contexts)
      info.push_back("+CGDCONT: " + std::to_string(cid) + ",\"IP\",\"" + apn + "\",\"0.0.0.0\",0,0");
  } else if (name == "CGDCONT") {
    const std::vector<std::string> p = Parameters(args);
    const int cid = std::atoi(p[0].c_str());
    if (cid < 1 || p.size() < 2 || Upper(Unquoted(p[1])) != "IP")
      final = "ERROR";
    else
      cell.contexts[cid] = p.size() >= 3 ? Unquoted(p[2]) : "";
  } else {
    return false;
  }
  return true;
}

// A command line of extended commands of the cellular mode, one or more
// joined by ";" ("AT+COPS=3,2;+COPS?"): each answered in turn, up to the
// first that fails, whose result is the line's. False when any of them is
// one it leaves to the plain modem.
bool CellularCommandLine(const std::string& line, std::vector<std::string>& info, std::string& final) {
  if (line.size() < 4 || Upper(line.substr(0, 3)) != "AT+") return false;
  std::vector<std::string> commands(1, "AT");
  bool quoted = false;
  for (std::size_t i = 2; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ';' && !quoted)
      commands.push_back("AT");
    else
      commands.back() += line[i];
  }
  for (const std::string& command : commands)
    if (command.size() < 4 || command[2] != '+') return false;
  for (const std::string& command : commands) {
    std::vector<std::string> lines;
    std::string result;
    if (!CellularCommand(command, lines, result)) return false;
    info.insert(info.end(), lines.begin(), lines.end());
    final = result;
    if (result != "OK") break;
  }
  return true;
}

// The context a cellular dial asks for ("D*99#" 1, "D*99***CID#" CID), or -1
// when the number is no packet call.
int DialledContext(const std::string& command) {
  std::string number = Upper(command.substr(3));
  if (!number.empty() && (number[0] == 'T' || number[0] == 'P')) number.erase(0, 1);
  if (number == "*99#") return 1;
  if (number.rfind("*99***", 0) != 0 || number.size() < 8 || number.back() != '#') return -1;
  const std::string cid = number.substr(6, number.size() - 7);
  for (char c : cid)
    if (c < '0' || c > '9') return -1;
  return std::atoi(cid.c_str());
}

// Empty when a cellular dial goes ahead; else the modem's answer.
std::string CellularDialRefusal(const std::string& command) {
  const int cid = DialledContext(command);
  if (cid < 0 || cell.sim != Cellular::Sim::Ready || !Registered()) return "NO CARRIER";
  if (!cell.apnGiven) return {};
  const auto context = cell.contexts.find(cid);
  if (context == cell.contexts.end() || Upper(context->second) != Upper(cell.apn)) return "NO CARRIER";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  bool dialReplyGiven = false;
  for (int i = 1; i < argc; ++i) {
    if (IdentityOption(argc, argv, i)) continue;
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--init-reply") initReply = next();
    else if (a == "--dial-reply")
      dialReply = next(), dialReplyGiven = true;
    else if (a == "--login") login = true;
    else if (a == "--answer-again") answerAgain = true;
    else if (a == "--drop-after-ms") dropAfterMs = std::atoi(next().c_str());
    else if (a == "--log") logFile = std::fopen(next().c_str(), "a");
    else if (a == "--bridge") bridge = next();
    else if (a == "--lifetime-s") lifetimeS = std::atoi(next().c_str());
    else if (a == "--no-echo") startEcho = false;
    else if (a == "--numeric") startNumeric = true;
    else if (a == "--quiet") startQuiet = true;
    else if (a == "--ring-every-ms") ringEveryMs = std::atoi(next().c_str());
    else if (a == "--settle-ms") settleMs = std::atoi(next().c_str());
    else if (a == "--refuse") refuse = next();
    else if (a == "--online") startOnline = true;
    else if (a == "--guard-ms") guardMs = std::atoi(next().c_str());
    else if (a == "--cellular")
      cell.on = true;
    else if (a == "--sim-pin")
      cell.pin = next();
    else if (a == "--sim-puk")
      cell.startPuk = true;
    else if (a == "--no-sim")
      cell.absent = true;
    else if (a == "--registration") {
      if (!RegistrationOption(next())) return 2;
    } else if (a == "--operator")
      cell.operatorName = next();
    else if (a == "--mccmnc")
      cell.mccmnc = next();
    else if (a == "--technology")
      cell.technology = std::atoi(next().c_str());
    else if (a == "--csq")
      cell.rssi = std::atoi(next().c_str());
    else if (a == "--apn")
      cell.apn = next(), cell.apnGiven = true;
  }
  if (cell.on) {
    if (!dialReplyGiven) dialReply = "CONNECT 100000000";
    cell.sim = cell.absent         ? Cellular::Sim::Absent
               : cell.startPuk     ? Cellular::Sim::Puk
               : !cell.pin.empty() ? Cellular::Sim::Pin
                                   : Cellular::Sim::Ready;
  }
  ::signal(SIGPIPE, SIG_IGN);
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 1;
  const char* slaveName = ::ptsname(master);
  // Holding the slave open keeps the master readable before the dialer opens it.
  auto holdSlave = [&] {
    int fd = ::open(slaveName, O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
  };
  int slave = holdSlave();
  std::printf("%s\n", slaveName);
  std::fflush(stdout);

  enum class Phase { Command, Login, Password, Data, Online } phase = startOnline ? Phase::Online : Phase::Command;
  bool echo = startEcho;
  bool numeric = startNumeric;
  bool quiet = startQuiet;
  bool callLeft = startOnline;  // a connection left from an earlier call
  Clock::time_point deafUntil = Clock::time_point::min();
  Clock::time_point lastInput = Clock::now();
  Clock::time_point escapeAt = Clock::time_point::max();
  int pluses = 0;
  Clock::time_point nextRing =
      ringEveryMs > 0 ? Clock::now() + std::chrono::milliseconds(ringEveryMs) : Clock::time_point::max();
  auto result = [&](const std::string& word) {
    if (quiet) return;
    const int code = numeric ? NumericCode(word) : -1;
    if (code >= 0) Send(std::to_string(code) + "\r");
    else Send("\r\n" + word + "\r\n");
  };
  std::string line;
  const auto end = Clock::now() + std::chrono::seconds(lifetimeS);
  Clock::time_point dropAt = Clock::time_point::max();
  auto connected = [&] {
    if (dropAfterMs >= 0) dropAt = Clock::now() + std::chrono::milliseconds(dropAfterMs);
    if (bridge.empty()) return;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
    bridgePid = ::fork();
    if (bridgePid == 0) {
      ::dup2(sv[1], 0);
      ::dup2(sv[1], 1);
      ::execl("/bin/sh", "sh", "-c", bridge.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(sv[1]);
    bridgeFd = sv[0];
    Log("BRIDGE", std::to_string(bridgePid));
  };
  bool slaveHeld = true;
  auto hangUp = [&](const char* why) {
    Log("DROP", why);
    if (slave >= 0) ::close(slave);
    slave = -1;
    if (master >= 0) ::close(master);
    master = -1;
  };
  while (Clock::now() < end) {
    if (Clock::now() >= dropAt) {
      hangUp("carrier");  // the line hangs up
      if (bridgeFd >= 0) ::close(bridgeFd);
      bridgeFd = -1;
      dropAt = Clock::time_point::max();
    }
    if (phase == Phase::Command && master >= 0 && Clock::now() >= nextRing) {
      result("RING");
      nextRing = Clock::now() + std::chrono::milliseconds(ringEveryMs);
    }
    // Online, or in a call that no provider's end carries: "+++" escapes.
    const bool escapable = phase == Phase::Online || (phase == Phase::Data && bridgeFd < 0);
    if (escapable && pluses == 3 && Clock::now() >= escapeAt) {
      Log("ESCAPE", "+++");
      pluses = 0;
      escapeAt = Clock::time_point::max();
      phase = Phase::Command;
      line.clear();
      result("OK");
    }
    pollfd p[3] = {{0, POLLIN, 0}, {master, POLLIN, 0}, {bridgeFd, POLLIN, 0}};
    int r = ::poll(p, 3, 20);
    if (r < 0) break;
    if (p[0].revents & (POLLIN | POLLHUP)) {
      char c;
      if (::read(0, &c, 1) <= 0) break;
    }
    if (bridgeFd >= 0 && (p[2].revents & (POLLIN | POLLHUP))) {
      char buf[4096];
      ssize_t n = ::read(bridgeFd, buf, sizeof buf);
      if (n > 0 && master >= 0) {
        Send(std::string(buf, static_cast<std::size_t>(n)));
      } else if (n <= 0) {
        ::close(bridgeFd);
        bridgeFd = -1;
        if (answerAgain && master >= 0) {
          // The carrier drops for whoever holds the line; the master stays, so
          // the same terminal answers the next call.
          Log("DROP", "provider");
          if (slave < 0) slave = ::open(slaveName, O_RDWR | O_NOCTTY);
          ::ioctl(slave, TIOCVHANGUP);
          ::close(slave);
          // What the old call still had on its way is no command of the next.
          for (pollfd d{master, POLLIN, 0}; ::poll(&d, 1, 0) > 0 && (d.revents & POLLIN);) {
            char junk[4096];
            if (::read(master, junk, sizeof junk) <= 0) break;
          }
          slave = holdSlave();
          // The old holder's exclusive use outlives the hang-up while the master stays.
          ::ioctl(slave, TIOCNXCL);
          slaveHeld = true;
          int status;
          ::waitpid(bridgePid, &status, 0);
          bridgePid = 0;
          phase = Phase::Command;
          line.clear();
        } else if (master >= 0) {
          hangUp("provider");
        }
      }
    }
    if (master >= 0 && !bridge.empty() && !slaveHeld && (p[1].revents & POLLHUP) && !(p[1].revents & POLLIN)) {
      Log("CLOSED", "line");
      break;
    }
    if (master < 0 || !(p[1].revents & POLLIN)) continue;
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) {
      if (!bridge.empty() && !slaveHeld) {
        Log("CLOSED", "line");
        break;
      }
      continue;
    }
    if (!bridge.empty() && slaveHeld) {
      // The dialer holds the line now: its closing (and pppd's) is seen as a hang-up.
      ::close(slave);
      slave = -1;
      slaveHeld = false;
    }
    if (phase == Phase::Data && bridgeFd >= 0) {
      [[maybe_unused]] auto w = ::write(bridgeFd, buf, static_cast<std::size_t>(n));
      continue;
    }
    if (phase == Phase::Online || (phase == Phase::Data && bridgeFd < 0)) {
      // The escape: "+++" after a guard time of silence, and none after it.
      const auto now = Clock::now();
      const bool quietBefore = now - lastInput >= std::chrono::milliseconds(guardMs);
      lastInput = now;
      const bool armed = escapeAt != Clock::time_point::max();  // "+++" heard, its after-guard running
      for (ssize_t i = 0; i < n; ++i) {
        const char c = buf[i];
        const bool plus = c == '+' && !armed && (pluses > 0 ? pluses < 3 : quietBefore && i == 0);
        if (plus) {
          ++pluses;
          continue;
        }
        pluses = 0;
        if (c == '\r' || c == '\n') {
          if (!line.empty()) Log("DATA", line);
          line.clear();
        } else {
          line += c;
        }
      }
      escapeAt = pluses == 3 ? (armed ? escapeAt : now + std::chrono::milliseconds(guardMs)) : Clock::time_point::max();
      continue;
    }
    for (ssize_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (c != '\r' && c != '\n') {
        line += c;
        continue;
      }
      if (c == '\n' && line.empty()) continue;
      const std::string got = line;
      line.clear();
      if (phase == Phase::Command && AnswerIdentity(got)) continue;
      switch (phase) {
        case Phase::Command: {
          if (got.empty()) break;
          if (Clock::now() < deafUntil) {
            Log("IGNORED", got);
            break;
          }
          Log("AT", got);
          if (echo) Send(got + "\r");
          if (cell.on) {
            std::vector<std::string> info;
            std::string final;
            if (CellularCommandLine(got, info, final)) {
              // Information lines come even in quiet mode; only result codes are suppressed.
              for (const std::string& text : info) Send(numeric ? text + "\r\n" : "\r\n" + text + "\r\n");
              result(final);
              break;
            }
          }
          bool dial = got.size() >= 3 && (got.compare(0, 3, "ATD") == 0 || got.compare(0, 3, "atd") == 0);
          if (!dial) {
            // The settings a command line changes, letter by letter.
            bool reset = false;
            bool factory = false;  // &F: the factory's settings; Z: the starting ones (the stored profile)
            bool hangUpCall = false;
            bool online = false;
            for (std::size_t k = 2; k < got.size(); ++k) {
              const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(got[k])));
              if (c == '+') break;  // an extended command: its letters are no settings
              const char d = k + 1 < got.size() ? got[k + 1] : '0';
              if (got[k - 1] == '&') {
                if (c == 'F') reset = factory = true;
                continue;
              }
              if (c == 'E') echo = d == '1';
              else if (c == 'V') numeric = d == '0';
              else if (c == 'Q') quiet = d == '1';
              else if (c == 'Z') reset = true;
              else if (c == 'H') hangUpCall = true;
              else if (c == 'O') online = true;
            }
            if (reset) {
              echo = factory || startEcho;
              numeric = !factory && startNumeric;
              quiet = !factory && startQuiet;
            }
            if (hangUpCall && callLeft) {
              callLeft = false;
              Log("HANGUP", "call");
            }
            if (!refuse.empty() && got.find(refuse) != std::string::npos) {
              result("ERROR");
            } else if (online && callLeft) {
              result("CONNECT");
              phase = Phase::Online;
              lastInput = Clock::now();
            } else if (initReply != "silence") {
              result(initReply);
            }
            if (reset && settleMs > 0) deafUntil = Clock::now() + std::chrono::milliseconds(settleMs);
            break;
          }
          if (callLeft) {
            result("ERROR");  // still holding the earlier call
            break;
          }
          if (cell.on) {
            const std::string refusal = CellularDialRefusal(got);
            if (!refusal.empty()) {
              result(refusal);
              break;
            }
          }
          const std::string& reply = dialReply;
          if (reply != "silence") result(reply);
          if (dial && reply.rfind("CONNECT", 0) == 0) {
            if (login) {
              Send("\r\nWelcome to the test network\r\nlogin: ");
              phase = Phase::Login;
            } else {
              phase = Phase::Data;
              connected();
            }
          }
          break;
        }
        case Phase::Login:
          Log("LOGIN", got);
          Send("Password: ");
          phase = Phase::Password;
          break;
        case Phase::Password:
          Log("PASSWORD", got);
          Send("\r\nWelcome\r\n");
          phase = Phase::Data;
          connected();
          break;
        case Phase::Data:
        case Phase::Online:
          Log("DATA", got);
          break;
      }
    }
  }
  if (bridgePid > 0) {
    ::kill(bridgePid, SIGTERM);
    int status;
    ::waitpid(bridgePid, &status, 0);
  }
  if (logFile) std::fclose(logFile);
  return 0;
}
