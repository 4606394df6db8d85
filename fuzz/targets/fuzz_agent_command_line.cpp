// The agent's command line, whole and as separate arguments.
#include <vector>

#include "agent/AgentCommandLine.h"
#include "fuzz/ScratchFile.h"
#include "platform/system/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  std::string_view text = fuzz::Bytes(data, size);
  AgentCommand command = ParseAgentCommandLine(text);
  const AgentOptions& o = command.options;
  if (o.servletAddresses.size() > AgentOptions::kMaxServlets) __builtin_trap();
  if (CharCount(o.entryName) > AgentOptions::kEntryNameChars ||
      CharCount(o.countryCode) > AgentOptions::kCountryCodeChars ||
      CharCount(o.city) > AgentOptions::kCityChars)
    __builtin_trap();

  // The same bytes as the arguments of a process start, cut at NUL bytes.
  std::vector<std::string> arguments;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\0') {
      arguments.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string line = AssembleCommandLine(arguments, nullptr);
  (void)ParseAgentCommandLine(line);
  (void)AssembleCommandLine({}, line.c_str());
  return 0;
}
