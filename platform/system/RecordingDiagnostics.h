/*
 * Keeps a copy of each diagnostic line, in call order, so that it can be read back.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/system/DiagnosticSink.h"

namespace corvane {

class RecordingDiagnostics final : public DiagnosticSink {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

}  // namespace corvane
