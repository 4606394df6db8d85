#pragma once

#include <string>

#include "dialing/DialingLocationValue.h"

namespace corvane {

class PopRecord;
struct ConnectionContext;

// One call's values that entry preparation and the login names work from.
struct ConnectionCall {
  ConnectionContext& context;
  const PopRecord* currentPop = nullptr;  // not owned
  std::string dialString;                 // the number dialled in this call
  // The dial string was composed for this call, so it holds the dial prefix
  // and the call-waiting code already (else it is the number part).
  bool dialStringComposed = false;
  // The user's dialing-location value as it was before the call; empty when
  // there is nothing to restore.
  SavedDialingLocation savedLocation;
  // Set by entry preparation when something the phonebook asked for is not
  // used (a script outside the script directory); the call shows it.
  std::string notice;
};

}  // namespace corvane
