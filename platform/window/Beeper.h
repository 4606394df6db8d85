#pragma once

namespace corvane {

// The exclamation beep (a refused keystroke, a refused entry).
class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void Exclamation() = 0;
};

class CountingBeeper final : public Beeper {
 public:
  void Exclamation() override { ++count; }
  int count = 0;
};

}  // namespace corvane
