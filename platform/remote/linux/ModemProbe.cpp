#include "platform/remote/linux/ModemProbe.h"

#include "platform/remote/linux/ModemSession.h"
#include "platform/remote/linux/PppdExitCodes.h"
#include "platform/remote/linux/SerialModemLine.h"
#include "platform/remote/linux/SerialPort.h"

namespace corvane {

ProbeResult ProbeSerialLine(const SerialLine& line, const SerialLineSettings& settings, std::uint32_t timeoutMs,
                            const std::filesystem::path& lockDir) {
  ProbeResult result;
  SerialPort::OpenError error;
  auto port = SerialPort::Open(line.device, lockDir, error);
  if (!port) {
    switch (error) {
      case SerialPort::OpenError::InUse: result.answer = "in use"; break;
      case SerialPort::OpenError::Denied: result.answer = "no permission"; break;
      case SerialPort::OpenError::NoDevice: result.answer = "no such device"; break;
      default: result.answer = "cannot open"; break;
    }
    return result;
  }
  if (!port->Configure(settings.speed, settings.flow)) {
    result.answer = "cannot open";
    return result;
  }
  SystemClock clock;
  SerialModemLine modemLine(*port, clock);
  ModemSession modem(modemLine, clock);
  switch (modem.Attention(timeoutMs)) {
    case 0:
      result.modem = true;
      result.answer = "OK";
      break;
    case kRasErrDeviceNotReady: result.answer = "silent"; break;
    case kRasErrPortDisconnected: result.answer = "line lost"; break;
    default: result.answer = "unexpected answer"; break;
  }
  return result;
}

}  // namespace corvane
