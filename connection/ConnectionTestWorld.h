/*
 * Gives a connection test everything a call needs, without a real device. A test builds a
 * ConnectionWorld, adjusts its public members, makes an access point and passes it to MakeCall,
 * whose calls all share the one context. The remote service, the telephony service and the
 * settings records are built on the same hive, so the reading helpers can look up there what a
 * call stored. Members are built in declaration order, and many take earlier ones as arguments, so
 * that order must be kept.
 */
#pragma once

// Test support of the connection tests: the emulated handheld's services
// over an in-memory hive with a manual clock and scheduler, the settings
// records filled by hand, a recording message box and launcher, and
// hand-built access points.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "actions/MacroTable.h"
#include "actions/RecordingProcessLauncher.h"
#include "connection/ConnectionCall.h"
#include "connection/ConnectionContext.h"
#include "dialing/DialingLocationValue.h"
#include "phonebook/PopRecord.h"
#include "phonebook/TextArena.h"
#include "platform/registry/RegistryHive.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/remote/emulated/EmulatedTelephony.h"
#include "platform/remote/emulated/EmulatorConfig.h"
#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/DiagnosticSink.h"
#include "platform/system/FakeProtectedData.h"
#include "platform/system/ManualClock.h"
#include "platform/system/ProtectedData.h"
#include "platform/system/RecordingDiagnostics.h"
#include "platform/window/ManualScheduler.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"
#include "platform/window/Scheduler.h"
#include "platform/window/WaitCursor.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"
#include "testing/TempDir.h"

namespace corvane::connection_testing {

// Used both for the user's chosen device and for the one entry in the device list, so that the two
// names match.
inline constexpr const char* kLineName = "Hayes Compatible on COM1:";

// The user's dialing-location value before any call.
inline std::vector<std::string> EarlierLocation() { return {"Home", "9g", "9g", "9g", "212", "*70", "1"}; }

// The dial and authentication times are whole multiples of the step: 1000 / 100 = 10 and 200 / 100
// = 2. Fields not set here keep EmulatorConfig's own defaults.
inline EmulatorConfig DefaultEmulatorConfig() {
  EmulatorConfig config;
  config.stepMs = 100;
  config.dialMs = 1000;
  config.authMs = 200;
  return config;
}

class ConnectionWorld {
 public:
  explicit ConnectionWorld(EmulatorConfig config = DefaultEmulatorConfig())
      : root(dir.path()),
        emulatorConfig(std::move(config)),
        remote(emulatorConfig, *hive, protector, scheduler),
        telephony(emulatorConfig, *hive) {
    // Seeded with a known list, so a test can compare LocationValue() with EarlierLocation() to
    // see whether a call changed it.
    hive->SetValue(kDialingLocationsKey, kDialingLocationValue, RegValue::MultiString(EarlierLocation()));
    customer.authPrefix = "auth/";
    user.userName = "alice";
    user.domain = "example.net";
    user.ntDomain = "CORP";
    user.password = "s3cret";
    user.vpnUserName = "vpn-alice";
    user.vpnPassword = "vpn-s3cret";
    user.vpnDomain = "VPNDOM";
    user.device = kLineName;
    user.deviceType = "modem";
    policy.vpnEntry.localPhoneNumber = "10.0.0.1";
    policy.vpnEntry.deviceName = "leftover";
    policy.vpnEntry.deviceType = "vpn";
    devices.push_back(std::make_unique<LineDevice>(0, 0x00020000, kLineName, "MODEM"));
    // Reads nextRandom on each call, so a test can set the number it wants at any time; it stays
    // the same until set again.
    run.random = [this] { return nextRandom; };
    macros.InitMacroTable(customer);
  }

  // An access point; unset texts stay empty.
  const PopRecord& Pop(PopFields fields) { return pops.emplace_back(fields, arena); }
  // Each call adds another record to pops. Differs from CustomerPop in its fromPhonebook mark and
  // in having a suffix.
  const PopRecord& ProviderPop() {
    return Pop({.POP = "P100", .COUNTRY = "US", .REGION = "CA", .CITY = "San Jose", .AREA_CODE = "408",
                .PHONE_NUMBER = "5551234", .PREFIX = "pre.", .SUFFIX = ".suf", .MEDIA = "MODEM",
                .fromPhonebook = 1});
  }
  const PopRecord& CustomerPop() {
    return Pop({.POP = "C7", .COUNTRY = "US", .REGION = "NY", .CITY = "Albany", .AREA_CODE = "518",
                .PHONE_NUMBER = "5550000", .PREFIX = "c.", .SUFFIX = "", .MEDIA = "MODEM", .fromPhonebook = 0});
  }

  // The call receives the address of `pop`, so pass a record that outlives it, such as one
  // returned by Pop, not a temporary.
  ConnectionCall MakeCall(const PopRecord& pop, std::string dialString) {
    return ConnectionCall{context, &pop, std::move(dialString), false, {}};
  }

  // A missing value gives an empty list, while a value of another type gives the single marker
  // text, so a failed comparison shows which it was.
  std::vector<std::string> LocationValue() {
    auto v = hive->QueryValue(kDialingLocationsKey, kDialingLocationValue);
    return v ? v->AsMultiString().value_or(std::vector<std::string>{"<not a list>"}) : std::vector<std::string>{};
  }
  // The entry is returned even when the lookup fails, so check entryResult, which holds the code
  // of the latest lookup.
  RasEntry Entry(const char* name) {
    RasEntry e;
    std::uint32_t size = kRasEntrySize;
    entryResult = remote.GetEntryProperties(name, &e, &size, nullptr, nullptr);
    return e;
  }
  // An entry without the value gives an empty string, just as an empty stored value does.
  std::string StoredDeviceConfig(const char* name) {
    auto v = hive->QueryValue(std::string(RasStore::kBookKey) + "\\" + name, "DevConfig");
    return v ? v->data : std::string();
  }

  testing::TempDir dir;
  DeviceRoot root;
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  FakeProtectedData protector;
  ManualScheduler scheduler;
  EmulatorConfig emulatorConfig;
  EmulatedRemoteAccess remote;
  EmulatedTelephony telephony;
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
  RasPreferences policy{*hive, profile};
  // Takes customer, policy and protector, so it must stay declared below them.
  UserPreferences user{*hive, profile, customer, policy, protector};
  LineDeviceList devices;
  RasEntryRunState run;
  std::uint32_t nextRandom = 0;
  MacroTable macros;
  RecordingProcessLauncher launcher;
  CountingWaitCursor waitCursor;
  ManualClock clock{ToFileTime(SystemTime{2026, 12, 5, 18, 10, 0, 0, 0})};
  RecordingDiagnostics diagnostics;
  RecordingMessageBox messages;
  std::uint32_t entryResult = 0;
  // Must stay below the members it is built from.
  ConnectionContext context{*hive, remote, telephony, messages, customer, policy, user, devices, run,
                            macros, launcher, waitCursor, clock, diagnostics, root, nullptr, 0};

  TextArena arena;
  // A deque, because adding at its end leaves references to earlier records valid; a vector could
  // move them and break the references Pop handed out.
  std::deque<PopRecord> pops;
};

}  // namespace corvane::connection_testing
