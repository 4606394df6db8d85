// The agent's timing file "Thruput.tmp" and its mark lines.
#include "agent/TimingFile.h"
#include "fuzz/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  static fuzz::ScratchFile file("Thruput.tmp");
  (void)ParseTimeLine(fuzz::Bytes(data, size));
  (void)TakeTimingMarks(file.Write(fuzz::Bytes(data, size)));
  return 0;
}
