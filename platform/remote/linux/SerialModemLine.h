#pragma once

#include "platform/remote/linux/ModemLine.h"
#include "platform/remote/linux/SerialPort.h"
#include "platform/system/Clock.h"

namespace corvane {

// A ModemLine on an open serial port. `cancelFd`, when not -1, ends every
// wait (Cancelled) as soon as it becomes readable. The port and the clock
// must outlive the line.
class SerialModemLine final : public ModemLine {
 public:
  SerialModemLine(SerialPort& port, Clock& clock, int cancelFd = -1)
      : port_(port), clock_(clock), cancelFd_(cancelFd) {}

  ReadResult Read(std::string& out, std::uint64_t deadlineMs) override;
  bool Write(std::string_view bytes) override;
  bool Pause(std::uint32_t ms) override;
  void HangUp() override;

 private:
  SerialPort& port_;
  Clock& clock_;
  int cancelFd_;
};

}  // namespace corvane
