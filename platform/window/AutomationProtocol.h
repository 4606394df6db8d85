#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The automation channel between `corvane-ctl ui` and a program started with
// CORVANE_AUTOMATION=1. The client sends the words after "ui"; the program
// parses and runs them and answers with an exit code, standard output text
// and an error line.
//
// Wire format (little-endian): request "CVUI", word count, then each word as
// length and bytes; reply "CVUR", exit code, output length and bytes, error
// length and bytes.

inline constexpr int kAutomationOk = 0;
inline constexpr int kAutomationNotFound = 1;     // no such window or control, or a timeout
inline constexpr int kAutomationUnavailable = 2;  // no program serves automation

struct AutomationReply {
  int exitCode = kAutomationOk;
  std::string out;
  std::string error;
};

// <runtime folder>/automation-<pid>.
std::filesystem::path AutomationSocketPath(pid_t pid);

// The socket of `pid`, or without one the most recently started live program
// that serves automation; nullopt when there is none.
std::optional<std::filesystem::path> FindAutomationSocket(std::optional<pid_t> pid);

// Runs one request; waits at most `timeoutMs` for the answer.
AutomationReply RunAutomationRequest(const std::filesystem::path& socket, const std::vector<std::string>& words,
                                     int timeoutMs);

// Server side, on an accepted connection: the request's words (bounded in
// count and size); false for a malformed or silent request.
bool ReadAutomationRequest(int connection, std::vector<std::string>& words);
bool WriteAutomationReply(int connection, const AutomationReply& reply);

}  // namespace corvane
