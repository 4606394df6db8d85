#pragma once

#include "connection/ConnectionWindow.h"
#include "platform/remote/RasRecords.h"

namespace corvane {

// What the Connection Status window shows of a mobile line's status: the
// network line ("Roaming on %s" while roaming, else the operator's name,
// then " · " and the access technology when the modem names one), the
// signal's bars as read and its strength as "%d dBm".
MobileStatusLines MobileStatusText(const RasMobileStatus& status);

}  // namespace corvane
