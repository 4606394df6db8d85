/*
 * Carries one command over a local socket and brings back an exit code, output text and error
 * text. A client picks a socket with FindAutomationSocket and hands it to RunAutomationRequest;
 * ReadAutomationRequest and WriteAutomationReply are the serving counterpart on an accepted
 * connection. Both sides must handle the fields in the same order, because only the leading magic
 * and the lengths give a message its structure.
 */
#include "platform/window/AutomationProtocol.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/window/LocalSockets.h"

namespace corvane {
namespace {

constexpr char kRequestMagic[4] = {'C', 'V', 'U', 'I'};
constexpr char kReplyMagic[4] = {'C', 'V', 'U', 'R'};
// The reading side checks what the peer announces against these limits: 64 words, 1 MiB for a
// word, 64 MiB for a reply text.
constexpr std::uint32_t kMaxWords = 64;
constexpr std::uint32_t kMaxWordBytes = 1 << 20;
constexpr std::uint32_t kMaxReplyBytes = 64u << 20;

bool ReadBlob(int fd, std::string& out, std::uint32_t limit) {
  std::uint32_t n = 0;
  // The limit is tested before the resize, so a wild length cannot cause a huge allocation.
  if (!ReadU32From(fd, n) || n > limit) return false;
  out.resize(n);
  return n == 0 || ReadExactBytes(fd, out.data(), n);
}

void AppendBlob(std::string& out, const std::string& blob) {
  AppendU32(out, static_cast<std::uint32_t>(blob.size()));
  out += blob;
}

// Signal 0 only tests for existence, and EPERM means that the process exists but belongs to
// someone else. Zero and negative ids are ruled out because kill takes them as process groups.
bool ProcessLives(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

std::filesystem::path AutomationSocketPath(pid_t pid) {
  return WindowRuntimeFolder() / ("automation-" + std::to_string(pid));
}

std::optional<std::filesystem::path> FindAutomationSocket(std::optional<pid_t> pid) {
  if (pid) {
    auto p = AutomationSocketPath(*pid);
    std::error_code ec;
    if (std::filesystem::is_socket(p, ec)) return p;
    return std::nullopt;
  }
  std::optional<std::filesystem::path> best;
  std::filesystem::file_time_type bestTime{};
  std::error_code ec;
  // With the error code, a folder that does not exist gives an empty loop and so nullopt, not an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(WindowRuntimeFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view prefix = "automation-";
    if (name.rfind(prefix, 0) != 0) continue;
    char* end = nullptr;
    long id = std::strtol(name.c_str() + prefix.size(), &end, 10);
    // Skips names with no number or with text after it, such as "automation-12x", and files whose
    // process has ended, since a socket file stays on disk until it is unlinked.
    if (end == name.c_str() + prefix.size() || *end != '\0' || !ProcessLives(static_cast<pid_t>(id))) continue;
    std::error_code ec2;
    if (!entry.is_socket(ec2)) continue;
    auto t = entry.last_write_time(ec2);
    if (ec2) continue;
    if (!best || t > bestTime) {
      best = entry.path();
      bestTime = t;
    }
  }
  return best;
}

AutomationReply RunAutomationRequest(const std::filesystem::path& socket, const std::vector<std::string>& words,
                                     int timeoutMs) {
  AutomationReply reply;
  LocalConnectResult connected;
  ScopedFd fd(ConnectToLocalSocket(socket, connected));
  if (fd.get() < 0) {
    reply.exitCode = kAutomationUnavailable;
    reply.error = "automation not available (" + socket.string() + ")";
    return reply;
  }
  // Set before the first write, so a program that accepts the connection but stays silent leads to
  // the error below and not to an endless wait.
  SetLocalSocketTimeout(fd.get(), timeoutMs);
  std::string out(kRequestMagic, 4);
  AppendU32(out, static_cast<std::uint32_t>(words.size()));
  for (const auto& w : words) AppendBlob(out, w);
  char magic[4];
  std::uint32_t code = 0;
  if (!WriteAllBytes(fd.get(), out) || !ReadExactBytes(fd.get(), magic, 4) ||
      std::memcmp(magic, kReplyMagic, 4) != 0 || !ReadU32From(fd.get(), code) ||
      !ReadBlob(fd.get(), reply.out, kMaxReplyBytes) || !ReadBlob(fd.get(), reply.error, kMaxReplyBytes)) {
    reply.exitCode = kAutomationUnavailable;
    // The output may have arrived before the error text failed, and half a reply must not be
    // passed on.
    reply.out.clear();
    reply.error = "automation: no answer from the program";
    return reply;
  }
  reply.exitCode = static_cast<int>(code);
  return reply;
}

bool ReadAutomationRequest(int connection, std::vector<std::string>& words) {
  char magic[4];
  std::uint32_t count = 0;
  if (!ReadExactBytes(connection, magic, 4) || std::memcmp(magic, kRequestMagic, 4) != 0 ||
      !ReadU32From(connection, count) || count > kMaxWords)
    return false;
  // The count has passed its limit by now. When a later word fails, the list is left partly
  // filled, so callers must not use it after false.
  words.assign(count, std::string());
  for (auto& w : words) {
    if (!ReadBlob(connection, w, kMaxWordBytes)) return false;
  }
  return true;
}

bool WriteAutomationReply(int connection, const AutomationReply& reply) {
  std::string out(kReplyMagic, 4);
  // The exit code travels as an unsigned 32-bit value and is cast back to int by the client.
  AppendU32(out, static_cast<std::uint32_t>(reply.exitCode));
  AppendBlob(out, reply.out);
  AppendBlob(out, reply.error);
  return WriteAllBytes(connection, out);
}

}  // namespace corvane
