#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Where the engine's diagnostic lines go. The program's sink discards them
// unless CORVANE_DIAGNOSTICS=stderr. Never pass a secret here.
class DiagnosticSink {
 public:
  virtual ~DiagnosticSink() = default;
  virtual void Line(std::string_view text) = 0;
};

// The process's sink, chosen from CORVANE_DIAGNOSTICS once.
DiagnosticSink& DefaultDiagnostics();

}  // namespace corvane
