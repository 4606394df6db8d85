#pragma once

namespace corvane {

class CustomerProfile;
class UserPreferences;

namespace connectionoptions {
// The controls of the Connection options dialog (Options > Connection...).
inline constexpr int IDC_SMART_REDIAL = 1201;
inline constexpr int IDC_REDIAL_ATTEMPTS = 1202;
inline constexpr int IDC_PAUSE = 1203;
inline constexpr int IDC_DIAL_TIMEOUT = 1204;
inline constexpr int IDC_RECONNECT = 1205;
inline constexpr int IDC_IDLE_HANG_UP = 1206;
inline constexpr int IDC_IDLE_MINUTES = 1207;
inline constexpr int IDC_ALLOW_ROAMING = 1208;

// What the dialog offers; a stored value outside is shown at the nearer end.
inline constexpr int kMaxRedialAttempts = 20;
inline constexpr int kMaxPauseSeconds = 600;
inline constexpr int kMaxDialTimeoutSeconds = 600;  // 0: no bound
inline constexpr int kMinIdleMinutes = 1;
inline constexpr int kMaxIdleMinutes = 999;
}  // namespace connectionoptions

// The traveller's connection options as the dialog shows them.
struct ConnectionOptions {
  bool smartRedial = false;
  int redialAttempts = 2;
  int pauseBetweenDial = 8;
  int dialTimeout = 90;
  bool reconnectAfterDrop = true;
  bool useIdleTimeout = false;
  int idleTimeout = 60;
  bool allowRoaming = false;
  bool operator==(const ConnectionOptions&) const = default;
};

// Which controls take input. SmartRedial is greyed where the customer
// profile does not let the user change it ("AllowChangeSmartRedial"); the
// attempts, the pause, the dial timeout and the reconnect drive only a
// redialling call, so they are greyed while SmartRedial is off; the idle
// minutes while idle hang-up is off. "Allow roaming" is greyed where the
// profile does not let the user change it ("AllowChangeRoaming").
struct ConnectionOptionsEnabled {
  bool smartRedial = true;
  bool redialAttempts = true;
  bool pauseBetweenDial = true;
  bool dialTimeout = true;
  bool reconnectAfterDrop = true;
  bool idleTimeout = true;
  bool allowRoaming = true;
  bool operator==(const ConnectionOptionsEnabled&) const = default;
};

// The toolkit-free rules of Options > Connection...: the values from the
// user's preferences, the controls' states, and OK's write of the same
// "Connect" keys of "userpref.ini" that `corvane-ctl reg set` writes.
class ConnectionOptionsModel {
 public:
  // Both must outlive the model.
  ConnectionOptionsModel(const CustomerProfile& customer, UserPreferences& prefs);

  // The preferences' values, each brought into the dialog's range.
  ConnectionOptions Initial() const;
  ConnectionOptionsEnabled Enabled(const ConnectionOptions& shown) const;
  // OK: the values (brought into range; SmartRedial and AllowRoaming kept
  // as the profile forces them where the user may not change them) into
  // the preferences, which
  // the next call dials with, and written at once.
  void Store(const ConnectionOptions& chosen);

 private:
  const CustomerProfile& customer_;
  UserPreferences& prefs_;
};

}  // namespace corvane
