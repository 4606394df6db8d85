/*
 * Supplies the process-wide diagnostic sink, which either drops lines or writes them to stderr.
 */
#include "platform/system/DiagnosticSink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace corvane {

namespace {

class DiscardingDiagnostics final : public DiagnosticSink {
 public:
  void Line(std::string_view) override {}
};

class StderrDiagnostics final : public DiagnosticSink {
 public:
  void Line(std::string_view text) override {
    // One write per line so that lines of several processes do not mix.
    std::string line(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
};

}  // namespace

// The environment is read on the first call, so later changes have no effect. The sink is not
// deleted, which keeps it usable while static objects are destroyed at exit.
DiagnosticSink& DefaultDiagnostics() {
  static DiagnosticSink* sink = []() -> DiagnosticSink* {
    const char* choice = std::getenv("CORVANE_DIAGNOSTICS");
    if (choice != nullptr && std::strcmp(choice, "stderr") == 0) return new StderrDiagnostics;
    return new DiscardingDiagnostics;
  }();
  return *sink;
}

}  // namespace corvane
