/*
 * Checks the connection options against real settings loaded from an in-memory registry. Each test
 * writes profile and user keys into the hive, loads the settings, builds the model on them and
 * then compares the dialog values, the preferences and the keys stored by OK. Keys have to be set
 * before `Load` for the settings to see them.
 */
#include "dialogs/ConnectionOptionsModel.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/registry/RegistryHive.h"
#include "platform/system/FakeProtectedData.h"
#include "settings/StartupSettings.h"

namespace corvane {
namespace {

// Ends in a backslash so that a store name can be appended directly.
const std::string kRoot = "software\\Nomra\\NomraDialer\\";

class ConnectionOptionsModelTest : public ::testing::Test {
 protected:
  // `store` is the settings file's name used as a key: "config.ini" and "Profile" give the path
  // "config.ini\Profile" under the root.
  void Set(const std::string& store, const char* section, const char* key, std::string_view value) {
    hive->SetValue(kRoot + store + "\\" + section, key, RegValue::String(value));
  }
  // Gives nullopt for a value that does not exist, which keeps it apart from one stored as an
  // empty string.
  std::optional<std::string> Stored(const char* key) {
    auto v = hive->QueryValue(kRoot + "userpref.ini\\Connect", key);
    if (!v) return std::nullopt;
    return v->AsString();
  }
  // Each call replaces the settings object, so references and models from an earlier call must not
  // be used afterwards.
  StartupSettings& Load() {
    settings = std::make_unique<StartupSettings>(*hive, protector);
    settings->Load();
    return *settings;
  }

  // The hive and the protector are declared before the settings built on them, so they are
  // destroyed after them.
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  FakeProtectedData protector;
  std::unique_ptr<StartupSettings> settings;
};

TEST_F(ConnectionOptionsModelTest, OkWritesTheKeysTheLoaderReadsAndTheNextCallDialsWith) {
  Set("config.ini", "Profile", "AllowChangeSmartRedial", "yes");
  StartupSettings& s = Load();
  ConnectionOptionsModel model(s.customer, s.prefs);
  // With no user keys stored, the loaded values equal the struct's own defaults; a default changed
  // on one side only fails here.
  EXPECT_EQ(model.Initial(), ConnectionOptions{});

  // Each value named here differs from its default, so a field that `Store` or the loader skipped
  // would show up. `allowRoaming` is left at false.
  ConnectionOptions chosen{.smartRedial = true,
                           .redialAttempts = 5,
                           .pauseBetweenDial = 30,
                           .dialTimeout = 0,
                           .reconnectAfterDrop = false,
                           .useIdleTimeout = true,
                           .idleTimeout = 15};
  model.Store(chosen);
  EXPECT_TRUE(s.prefs.smartRedial);
  EXPECT_EQ(s.prefs.redialAttempts, 5);
  EXPECT_EQ(s.prefs.idleTimeout, 15);
  EXPECT_EQ(Stored("SmartRedial"), "yes");
  EXPECT_EQ(Stored("RedialAttempts"), "5");
  EXPECT_EQ(Stored("PauseBetweenDial"), "30");
  EXPECT_EQ(Stored("DialTimeout"), "0");
  EXPECT_EQ(Stored("ReconnectAfterDrop"), "no");
  EXPECT_EQ(Stored("UseIdleTimeout"), "yes");
  EXPECT_EQ(Stored("IdleTimeout"), "15");

  // Loading anew from the same hive proves the round trip through the stored strings. From here on
  // `s` and `model` refer to settings that are gone.
  StartupSettings& again = Load();
  EXPECT_EQ(ConnectionOptionsModel(again.customer, again.prefs).Initial(), chosen);
}

TEST_F(ConnectionOptionsModelTest, SmartRedialIsGreyedAndKeptWhereTheProfileForcesIt) {
  Set("config.ini", "Profile", "SmartRedial", "yes");
  Set("config.ini", "Profile", "AllowChangeSmartRedial", "no");
  Set("userpref.ini", "Connect", "SmartRedial", "no");  // ignored: the profile decides
  StartupSettings& s = Load();
  ConnectionOptionsModel model(s.customer, s.prefs);
  ConnectionOptions shown = model.Initial();
  EXPECT_TRUE(shown.smartRedial);
  EXPECT_FALSE(model.Enabled(shown).smartRedial);
  // The attempts follow the smart redial value on show, which is forced on, so they take input
  // although the switch itself is locked.
  EXPECT_TRUE(model.Enabled(shown).redialAttempts);

  // Tries to store a locked value and a free one together: only the attempts may get through.
  shown.smartRedial = false;
  shown.redialAttempts = 4;
  model.Store(shown);
  EXPECT_TRUE(s.prefs.smartRedial);
  EXPECT_EQ(Stored("SmartRedial"), "no");  // the user's stored value is left as it was
  EXPECT_EQ(Stored("RedialAttempts"), "4");
}

// "AllowRoaming" is locked by the profile's "AllowChangeRoaming" as
// SmartRedial is by "AllowChangeSmartRedial"; the profile's "AllowRoaming"
// is the default, and the forced value where the user may not change it.
TEST_F(ConnectionOptionsModelTest, AllowRoamingFollowsTheProfilesLock) {
  // A null entry leaves its key out of the hive. The first case therefore shows the behaviour
  // without any keys: roaming is off and the user may change it, so turning the box over stores
  // "yes".
  const struct {
    const char* profileDefault;
    const char* mayChange;
    const char* stored;  // the user's own value; nullptr for none
    bool shown;
    bool enabled;
    const char* storedAfterOk;  // after OK with the box turned over
  } cases[] = {
      {nullptr, nullptr, nullptr, false, true, "yes"},
      {"yes", "yes", nullptr, true, true, "no"},
      {"yes", "yes", "no", false, true, "yes"},
      {"no", "no", "yes", false, false, "yes"},  // ignored, and left as it was
      {"yes", "no", "no", true, false, "no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.profileDefault ? c.profileDefault : "-") << " "
                                    << (c.mayChange ? c.mayChange : "-") << " " << (c.stored ? c.stored : "-"));
    // The old settings go first, because the next line destroys the hive they were built on.
    settings.reset();
    hive = MakeMemoryRegistryHive();
    if (c.profileDefault) Set("config.ini", "Profile", "AllowRoaming", c.profileDefault);
    if (c.mayChange) Set("config.ini", "Profile", "AllowChangeRoaming", c.mayChange);
    if (c.stored) Set("userpref.ini", "Connect", "AllowRoaming", c.stored);
    StartupSettings& s = Load();
    ConnectionOptionsModel model(s.customer, s.prefs);
    ConnectionOptions shown = model.Initial();
    EXPECT_EQ(shown.allowRoaming, c.shown);
    EXPECT_EQ(model.Enabled(shown).allowRoaming, c.enabled);
    shown.allowRoaming = !shown.allowRoaming;
    model.Store(shown);
    // An unlocked box ends up turned over, a locked one as it was shown.
    EXPECT_EQ(s.prefs.allowRoaming, c.enabled ? !c.shown : c.shown);
    EXPECT_EQ(Stored("AllowRoaming"), c.storedAfterOk ? std::optional<std::string>(c.storedAfterOk) : std::nullopt);
    // Reads the result back through a fresh load. This replaces the settings behind `s` and
    // `model`, so it has to be the last step of the case.
    EXPECT_EQ(Load().prefs.allowRoaming, c.enabled ? !c.shown : c.shown);
  }
}

TEST_F(ConnectionOptionsModelTest, ValuesComeIntoRangeAndDependentControlsFollowTheirSwitch) {
  // Keeps the smart redial switch itself enabled, which is why the first flag is true in all three
  // cases below.
  Set("config.ini", "Profile", "AllowChangeSmartRedial", "yes");
  Set("userpref.ini", "Connect", "RedialAttempts", "-3");
  Set("userpref.ini", "Connect", "PauseBetweenDial", "5000");
  Set("userpref.ini", "Connect", "IdleTimeout", "0");
  StartupSettings& s = Load();
  ConnectionOptionsModel model(s.customer, s.prefs);
  const ConnectionOptions shown = model.Initial();
  // The stored -3 rises to 0, 5000 falls to 600 and an idle time of 0 rises to 1.
  EXPECT_EQ(shown.redialAttempts, 0);
  EXPECT_EQ(shown.pauseBetweenDial, connectionoptions::kMaxPauseSeconds);
  EXPECT_EQ(shown.idleTimeout, connectionoptions::kMinIdleMinutes);

  struct Case {
    bool smartRedial, useIdleTimeout;
    // The rows give six flags; the seventh, `allowRoaming`, keeps its default of true, which fits
    // a profile that sets no roaming lock.
    ConnectionOptionsEnabled enabled;
  } cases[] = {
      {false, false, {true, false, false, false, false, false}},
      {true, false, {true, true, true, true, true, false}},
      {false, true, {true, false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    ConnectionOptions o = shown;
    o.smartRedial = c.smartRedial;
    o.useIdleTimeout = c.useIdleTimeout;
    EXPECT_EQ(model.Enabled(o), c.enabled) << c.smartRedial << c.useIdleTimeout;
  }

  // Storing clamps as well: 1000 attempts are written as 20.
  ConnectionOptions tooMany = shown;
  tooMany.redialAttempts = 1000;
  model.Store(tooMany);
  EXPECT_EQ(Stored("RedialAttempts"), std::to_string(connectionoptions::kMaxRedialAttempts));
}

}  // namespace
}  // namespace corvane
