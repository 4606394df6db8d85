/*
 * Turns a modem's status into display texts, leaving out each part the modem does not report.
 */
#include "connection/MobileStatusText.h"

#include <algorithm>

#include "platform/system/TextFormat.h"
#include "platform/system/TranslatedText.h"

namespace corvane {

MobileStatusLines MobileStatusText(const RasMobileStatus& status) {
  MobileStatusLines lines;
  std::string network = status.operatorName;
  if (status.roaming) {
    network = status.operatorName.empty()
                  ? Tr(CORVANE_TRANSLATE_NOOP("corvane", "Roaming"))
                  : TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Roaming on %s"), status.operatorName.c_str());
  }
  // The separator appears only between two texts: "Telco" and "LTE" give "Telco · LTE", but "LTE"
  // alone stays "LTE".
  if (!status.technology.empty()) network = network.empty() ? status.technology : network + " · " + status.technology;
  lines.network = network;
  // Without a strength the bars are ignored too and keep their default of -1.
  if (status.signalDbm) {
    lines.signalBars = std::clamp(status.signalBars, 0, 4);
    lines.signal = TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "%d dBm"), *status.signalDbm);
  }
  return lines;
}

}  // namespace corvane
