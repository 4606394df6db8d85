#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "connection/CallLog.h"
#include "connection/DialAttemptOutcome.h"
#include "devices/LineDevice.h"
#include "platform/system/SecretText.h"

namespace corvane {

class Clock;
class CustomerProfile;
class DeviceRoot;
class DiagnosticSink;
class MacroTable;
class MobilePlanBook;
class MessageBoxService;
class Phonebook;
class ProcessLauncher;
class RasPreferences;
class RegistryHive;
class RemoteAccessService;
class TelephonyService;
class UserPreferences;
class WaitCursor;

// What RAS entry preparation keeps from call to call within one run of the
// program. The application object owns it.
struct RasEntryRunState {
  // Set at program start; cleared the first time the tunnel entry is prepared,
  // so that "NomraConnectVpn" is rewritten once per run.
  bool vpnEntryPending = true;
  // The pseudo-random generator of the name-server choice.
  std::function<std::uint32_t()> random = [] { return static_cast<std::uint32_t>(std::rand()); };
  // The SIM's PIN that a SIM refused in this run: no later dial sends it
  // again, so that only the user spends the SIM's remaining tries (a new
  // PIN entered under User Info is sent). Empty when none was refused.
  SecretText refusedSimPin;
};

// The application's long-lived records and the services a call works with.
// Nothing here is owned; everything must outlive the calls that use it.
struct ConnectionContext {
  RegistryHive& hive;
  RemoteAccessService& remote;
  TelephonyService& telephony;
  MessageBoxService& messages;
  const CustomerProfile& customer;
  // Not const: preparing the tunnel entry edits the policy's own VPN template.
  RasPreferences& policy;
  const UserPreferences& user;
  const LineDeviceList& devices;
  RasEntryRunState& run;
  MacroTable& macros;
  ProcessLauncher& launcher;
  WaitCursor& waitCursor;
  // The current time and the blocking pauses of the tunnel delays.
  Clock& clock;
  DiagnosticSink& diagnostics;
  const DeviceRoot& root;
  // The country list for composing a dial string when the opener gives none;
  // may be null when every call is given its dial string.
  const Phonebook* phonebook = nullptr;
  // The plans the main form offers while a mobile line is chosen (their
  // access points are the book's records); null or empty otherwise.
  const MobilePlanBook* mobilePlans = nullptr;
  // Identifies the program to the telephony service.
  std::uintptr_t moduleInstance = 0;
  // Called each time a call is connected (after event 4); may be empty.
  std::function<void()> onConnected;
  // Called each time a dial attempt ends, connected or failed; may be empty.
  std::function<void(const DialAttemptOutcome&)> onAttemptEnded;
  // Called when a dial attempt's line is over (each attempt of a redialling
  // call on its own), with its call-log line; may be empty.
  std::function<void(const CallLogEntry&)> onCallLogged;
  // Called after each change of the call state; may be empty.
  std::function<void(int callState)> onCallState;
};

}  // namespace corvane
