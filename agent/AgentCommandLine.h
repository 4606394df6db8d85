#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The facts a report run takes from the command line. Texts are cut to the
// capacities below (in characters) and otherwise kept as given.
struct AgentOptions {
  static constexpr std::size_t kMaxServlets = 20;
  static constexpr std::size_t kServletChars = 255;
  static constexpr std::size_t kEntryNameChars = 49;
  static constexpr std::size_t kUserNameChars = 256;
  static constexpr std::size_t kFullUserNameChars = 256;
  static constexpr std::size_t kDialerVersionChars = 80;
  static constexpr std::size_t kProfileIdChars = 32;
  static constexpr std::size_t kAccessPointIdChars = 32;
  static constexpr std::size_t kModemNumberChars = 32;
  static constexpr std::size_t kAccessPointTypeChars = 20;
  static constexpr std::size_t kCountryCodeChars = 2;
  static constexpr std::size_t kRegionCodeChars = 32;
  static constexpr std::size_t kCityChars = 32;

  std::vector<std::string> servletAddresses;  // -h, in order
  std::int32_t errorCode = 0;                 // -e, -c
  std::string entryName;                      // -d
  std::string userName;                       // -u
  std::string fullUserName;                   // -f
  std::string dialerVersion;                  // -v
  std::string profileId;                      // -i
  std::string accessPointId;                  // -o
  std::string modemNumber;                    // -m
  std::string accessPointType;                // -p
  std::string countryCode;                    // -l, first field
  std::string regionCode;                     // -l, second field
  std::string city;                           // -l, third field

  bool operator==(const AgentOptions&) const = default;
};

enum class AgentAction {
  Report,           // no timing option: build the record and upload
  StartMark,        // -b or -s
  NegotiationMark,  // -n
  Usage,            // -?
};

struct AgentCommand {
  AgentAction action = AgentAction::Report;
  // Only meaningful for a report run; the other actions drop every option.
  AgentOptions options;
};

// The error code of an attempt the user cancelled (-c).
inline constexpr std::int32_t kCancelledErrorCode = -103;

// One option as the scanner reads it: its letter (one character) and, for the
// options that take one, its value as it stands on the line (not yet cut).
struct AgentOptionToken {
  std::string letter;
  std::string value;
  bool hasValue = false;

  bool operator==(const AgentOptionToken&) const = default;
};

// The options of a command line in order, up to and including the first of
// -?, -b, -s and -n. The grammar: any character but "-" is skipped; "-"
// starts an option whose letter follows; -c takes the character after its
// letter too; every other letter but ? b s n takes a value: blanks skipped,
// then a double-quoted text (up to the next double quote or the end, the
// closing quote skipped) or a text up to the next blank (that blank skipped).
std::vector<AgentOptionToken> ScanAgentCommandLine(std::string_view commandLine);

// Scans the agent's command line left to right. -?, -b, -s and -n act as soon
// as they are reached: what came before is dropped, what follows is not read.
AgentCommand ParseAgentCommandLine(std::string_view commandLine);

// The command line of a process start: one argument is the whole line,
// several are joined by single blanks, none falls back to `environmentValue`
// (FLOWMARK_ARGS, through which the dialer keeps the arguments out of the
// process list) when it is given.
std::string AssembleCommandLine(const std::vector<std::string>& arguments,
                                const char* environmentValue);

// The usage text, shown for -?.
std::string AgentUsageText();
inline constexpr const char* kAgentTitle = "Nomra SQM Agent";

}  // namespace corvane
