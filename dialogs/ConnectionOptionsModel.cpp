/*
 * Moves the connection options between the user's preferences and the dialog. Values are brought
 * into range both on the way in and on the way out, and the customer profile decides whether the
 * smart redial and roaming choices may be written back. The enabled states are worked out from the
 * values on show, not from the stored ones.
 */
#include "dialogs/ConnectionOptionsModel.h"

#include <algorithm>

#include "settings/CustomerProfile.h"
#include "settings/UserPreferences.h"

namespace corvane {

using namespace connectionoptions;

namespace {

// A pause of 5000 becomes 600 and an idle time of 0 becomes 1. A dial timeout of 0 passes
// unchanged, because there it means no bound.
ConnectionOptions InRange(ConnectionOptions o) {
  o.redialAttempts = std::clamp(o.redialAttempts, 0, kMaxRedialAttempts);
  o.pauseBetweenDial = std::clamp(o.pauseBetweenDial, 0, kMaxPauseSeconds);
  o.dialTimeout = std::clamp(o.dialTimeout, 0, kMaxDialTimeoutSeconds);
  o.idleTimeout = std::clamp(o.idleTimeout, kMinIdleMinutes, kMaxIdleMinutes);
  return o;
}

}  // namespace

ConnectionOptionsModel::ConnectionOptionsModel(const CustomerProfile& customer, UserPreferences& prefs)
    : customer_(customer), prefs_(prefs) {}

// Only the returned copy is clamped; an out-of-range preference stays as it is until `Store`.
ConnectionOptions ConnectionOptionsModel::Initial() const {
  ConnectionOptions o;
  o.smartRedial = prefs_.smartRedial;
  o.redialAttempts = prefs_.redialAttempts;
  o.pauseBetweenDial = prefs_.pauseBetweenDial;
  o.dialTimeout = prefs_.dialTimeout;
  o.reconnectAfterDrop = prefs_.reconnectAfterDrop;
  o.useIdleTimeout = prefs_.useIdleTimeout;
  o.idleTimeout = prefs_.idleTimeout;
  o.allowRoaming = prefs_.allowRoaming;
  return InRange(o);
}

// Call again with the current values whenever a switch is turned, since the dependent controls
// follow `shown`.
ConnectionOptionsEnabled ConnectionOptionsModel::Enabled(const ConnectionOptions& shown) const {
  ConnectionOptionsEnabled e;
  e.smartRedial = customer_.allowChangeSmartRedial;
  e.redialAttempts = e.pauseBetweenDial = e.dialTimeout = e.reconnectAfterDrop = shown.smartRedial;
  e.idleTimeout = shown.useIdleTimeout;
  e.allowRoaming = customer_.allowChangeRoaming;
  return e;
}

void ConnectionOptionsModel::Store(const ConnectionOptions& chosen) {
  const ConnectionOptions o = InRange(chosen);
  // Where the profile holds the lock, the value in the preferences stands, whatever `chosen` says.
  if (customer_.allowChangeSmartRedial) prefs_.smartRedial = o.smartRedial;
  prefs_.redialAttempts = o.redialAttempts;
  prefs_.pauseBetweenDial = o.pauseBetweenDial;
  prefs_.dialTimeout = o.dialTimeout;
  prefs_.reconnectAfterDrop = o.reconnectAfterDrop;
  prefs_.useIdleTimeout = o.useIdleTimeout;
  prefs_.idleTimeout = o.idleTimeout;
  if (customer_.allowChangeRoaming) prefs_.allowRoaming = o.allowRoaming;
  // Saving comes last so that it sees all the new values.
  prefs_.SaveConnectOptions();
}

}  // namespace corvane
