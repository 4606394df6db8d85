// Device selection on the emulated handheld, with failures of the telephony
// and remote-access operations injected.
#include "devices/DeviceSelectModel.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/registry/RegistryHive.h"
#include "platform/remote/FakeDeviceConfigEditor.h"
#include "platform/remote/backend/RemoteBackend.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/remote/emulated/EmulatedTelephony.h"
#include "platform/remote/linux/SerialLines.h"
#include "platform/window/ManualScheduler.h"
#include "platform/window/RecordingMessageBox.h"
#include "platform/window/Scheduler.h"
#include "testing/ForwardingRemoteAccess.h"
#include "testing/ForwardingTelephony.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// The first configured line of the fixture, hence device index 0; the configuration test relies on
// that.
constexpr const char* kHayes = "Hayes Compatible on COM1:";
constexpr const char* kIsdn = "ISDN Adapter";
constexpr std::int32_t kFail = kLineErrOperationFailed;
// The model prints codes with %ld after a cast to long, so the same cast here yields the same
// digits, sign included.
const std::string kFailDecimal = std::to_string(static_cast<long>(kFail));

// Passes every call on, except those named in `failing`, which give kFail.
// Counts opens and closes so that a test sees nothing left open.
class FaultyTelephony final : public testing::ForwardingTelephony {
 public:
  using ForwardingTelephony::ForwardingTelephony;
  // A session is counted only when it really opened. An injected failure therefore needs no
  // matching Shutdown, and a needless one would drive the count below zero.
  std::int32_t Initialize(std::uintptr_t m, TapiAppHandle& app, std::uint32_t& n) override {
    if (failing.count("Initialize")) return kFail;
    std::int32_t r = ForwardingTelephony::Initialize(m, app, n);
    if (r == 0) ++openApps;
    return r;
  }
  std::int32_t OpenLine(TapiAppHandle a, std::uint32_t d, std::uint32_t v, std::uint32_t e, std::uintptr_t c,
                        std::uint32_t p, std::uint32_t m, TapiLineHandle& line) override {
    if (failing.count("OpenLine")) return kFail;
    std::int32_t r = ForwardingTelephony::OpenLine(a, d, v, e, c, p, m, line);
    if (r == 0) ++openLines;
    return r;
  }
  // This failure strikes while line and session are open, which makes it the case that proves the
  // cleanup after a failed fetch.
  std::int32_t GetDeviceConfig(std::uint32_t d, std::string& config, std::string_view cls) override {
    if (failing.count("GetDeviceConfig")) return kFail;
    return ForwardingTelephony::GetDeviceConfig(d, config, cls);
  }
  std::int32_t EditDeviceConfig(std::uint32_t d, std::string_view cls, std::string_view current,
                                std::string& config) override {
    ++edits;
    return ForwardingTelephony::EditDeviceConfig(d, cls, current, config);
  }
  // Counted down whatever the forwarded call returns, so a final count of zero rules out both a
  // forgotten close and a surplus one.
  std::int32_t CloseLine(TapiLineHandle line) override {
    --openLines;
    return ForwardingTelephony::CloseLine(line);
  }
  std::int32_t Shutdown(TapiAppHandle app) override {
    --openApps;
    return ForwardingTelephony::Shutdown(app);
  }

  // Holds method names as plain strings. Only Initialize, OpenLine and GetDeviceConfig look
  // themselves up here; another name has no effect.
  std::set<std::string> failing;
  int openApps = 0;
  int openLines = 0;
  int edits = 0;
};

// Entry reads and writes may be made to fail with a given code.
class FaultyRemoteAccess final : public testing::ForwardingRemoteAccess {
 public:
  using ForwardingRemoteAccess::ForwardingRemoteAccess;
  std::uint32_t GetEntryProperties(std::string_view name, RasEntry* e, std::uint32_t* es, std::string* info,
                                   std::uint32_t* is) override {
    // Returns before the output arguments are touched, so the caller sees the code with its own
    // initial values still in place.
    if (getResult) return *getResult;
    return ForwardingRemoteAccess::GetEntryProperties(name, e, es, info, is);
  }
  std::uint32_t SetEntryProperties(std::string_view name, const RasEntry& e, std::uint32_t es,
                                   std::string_view info) override {
    // Counts attempts, not successes: a write that is made to fail still adds one.
    ++sets;
    if (setResult) return *setResult;
    return ForwardingRemoteAccess::SetEntryProperties(name, e, es, info);
  }

  // Empty means that the call is passed on. A set value replaces the call altogether, so even 0
  // would report success without reading or storing anything.
  std::optional<std::uint32_t> getResult;
  std::optional<std::uint32_t> setResult;
  int sets = 0;
};

// The state of the entry before a test acts, relative to the Hayes modem that the table tests
// select.
enum class Before { kNoEntry, kSameDevice, kOtherDevice };

// Runs the model against emulated services, with the faulty wrappers between the two. The model
// uses the wrappers, while Seed and Entry use the emulated service directly, so preparing and
// inspecting the entry neither trips injected faults nor changes the write count.
class DeviceSelectTest : public ::testing::Test {
 protected:
  // The lines are filled in before Reset, which builds the emulated services from them.
  DeviceSelectTest() {
    config_.lines = {{kHayes, 16, "115200,8N1,hardware", kTapiVersion2_0},
                     {"Infrared Port", 8, "ir", kTapiVersion2_0},  // no data modem: never listed
                     {kIsdn, 16, "64000,isdn", kTapiVersion2_0}};
    // A marker that tells where a record came from: "from-template" for a copy of the template,
    // "earlier" for a seeded entry, and an empty number for a fresh record.
    template_.localPhoneNumber = "from-template";
    template_.options = kRaseoIpHeaderCompression;
    Reset();
  }

  // Boxes shown during enumeration are cleared, so tests see only what their own action reports.
  // The model refers to the wrappers and the device list of the fixture, so it must not be used
  // after a Reset, which replaces the wrappers.
  std::unique_ptr<DeviceSelectModel> Model(const std::string& current) {
    auto m = std::make_unique<DeviceSelectModel>(devices_, *telephony_, *remote_, boxes_, template_, current);
    m->Initialize();
    boxes_.shown.clear();
    return m;
  }
  // Gives -1 for an unknown name, which Select takes as no selection.
  int IndexOf(const DeviceSelectModel& m, const std::string& name) {
    for (std::size_t i = 0; i < m.Items().size(); ++i)
      if (m.Items()[i].name == name) return static_cast<int>(i);
    return -1;
  }
  // Writes the entry as if an earlier run had stored it for `device`.
  void Seed(Before before) {
    if (before == Before::kNoEntry) return;
    RasEntry e;
    e.localPhoneNumber = "earlier";
    e.deviceType = "MODEM";
    // The seeded entry names either the Hayes modem or the ISDN adapter, both of them listed
    // devices, so the tests can tell which one the entry holds afterwards.
    e.deviceName = before == Before::kSameDevice ? kHayes : kIsdn;
    // Builds a block by hand with the 7 characters of "earlier" at offset 24, then stores its
    // first 24 + 7 = 31 bytes, the same cut the model makes. One byte less would lose the last
    // letter on reading back.
    std::string block = varblock::Make(512);
    varblock::Set(block, varblock::kStringSize, 7);
    varblock::Set(block, varblock::kStringOffset, 24);
    block.replace(24, 7, "earlier");
    ASSERT_EQ(ras_->SetEntryProperties("NomraConnect", e, kRasEntrySize, block.substr(0, 31)), 0u);
  }
  struct Stored {
    bool exists = false;
    RasEntry entry;
    std::string config;
  };
  // Reads what is really stored, with 512 bytes of room instead of the model's 256. Without an
  // entry, the flag is false and the configuration is expected to be empty.
  Stored Entry() {
    Stored s;
    std::string block(512, '\0');
    std::uint32_t size = kRasEntrySize, infoSize = 512;
    s.exists = ras_->GetEntryProperties("NomraConnect", &s.entry, &size, &block, &infoSize) == 0;
    s.config = varblock::ConfigString(block);
    return s;
  }

  // A fresh handheld with an empty registry.
  void Reset() {
    // The old remote access was built on the old hive, so it goes before the next line replaces
    // that hive.
    ras_.reset();
    hive_ = MakeMemoryRegistryHive();
    emulatedTelephony_ = std::make_unique<EmulatedTelephony>(config_, *hive_, &editor_);
    ras_ = std::make_unique<EmulatedRemoteAccess>(config_, *hive_, protector_, scheduler_);
    // New wrappers also start with zeroed counters and no injected faults, so one table case
    // cannot influence the next.
    telephony_ = std::make_unique<FaultyTelephony>(*emulatedTelephony_);
    remote_ = std::make_unique<FaultyRemoteAccess>(*ras_);
    // Assigned in place, not reallocated: the telephony service just built holds the address of
    // this object.
    editor_ = FakeDeviceConfigEditor();
    editor_.answer = "57600,8N1,none";
    boxes_ = RecordingMessageBox();
  }

  // Members are destroyed in reverse order, so the wrappers go before the services they wrap, and
  // those before the hive, editor, scheduler and configuration they were built on.
  EmulatorConfig config_;
  NoProtectedData protector_;
  ManualScheduler scheduler_;
  FakeDeviceConfigEditor editor_;
  std::unique_ptr<RegistryHive> hive_;
  std::unique_ptr<EmulatedTelephony> emulatedTelephony_;
  std::unique_ptr<EmulatedRemoteAccess> ras_;
  std::unique_ptr<FaultyTelephony> telephony_;
  std::unique_ptr<FaultyRemoteAccess> remote_;
  RecordingMessageBox boxes_;
  LineDeviceList devices_;
  RasEntry template_;
};

TEST(DeviceSelectListTest, OffersModemAndIsdnDevicesSortedByName) {
  LineDeviceList devices;
  // The index is the list size before the insertion, so it records the original position: zeta is
  // 0, the two Betas are 1 and 5, alpha is 3. Mixed-case types check that the type comparison
  // ignores case.
  for (auto [name, type] : {std::pair{"zeta", "MODEM"}, {"Beta", "isdn"}, {"Tunnel", "vpn"}, {"alpha", "Modem"},
                            {"COM2", "serial"}, {"Beta", "ISDN"}})
    devices.push_back(std::make_unique<LineDevice>(static_cast<int>(devices.size()), 0, name, type));
  std::vector<std::pair<std::string, int>> listed;
  for (const auto& item : DeviceSelectModel::ListedDevices(devices))
    listed.push_back({item.name, item.device->deviceIndex});
  // Tunnel and COM2 are dropped for their types. Lower-case "alpha" precedes "Beta", which a
  // comparison by character code would reverse, and the two Betas keep their list order, 1 before
  // 5.
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, int>>{{"alpha", 3}, {"Beta", 1}, {"Beta", 5}, {"zeta", 0}}));
}

TEST_F(DeviceSelectTest, InitialisationReenumeratesAndPreselectsTheStoredNameExactly) {
  auto m = Model(kIsdn);
  // Three lines are configured, but the infrared port is no data modem, which leaves two items:
  // Hayes at 0 and ISDN at 1.
  ASSERT_EQ(m->Items().size(), 2u);
  EXPECT_EQ(m->Items()[0].name, kHayes);
  EXPECT_EQ(m->Selection(), 1);
  EXPECT_EQ(m->ChosenName(), kIsdn);
  EXPECT_EQ(m->SelectedKindText(), "Telephone line");

  // A modem plugged in since start-up sorts before the stored name.
  config_.lines.push_back({"Acme PC Card Modem", 16, "", kTapiVersion2_0});
  // A new model enumerates again and finds the added line. The ISDN adapter moves from position 1
  // to 2, so the selection has to follow the name and not the old index.
  m = Model(kIsdn);
  ASSERT_EQ(m->Items().size(), 3u);
  EXPECT_EQ(m->Items()[0].name, "Acme PC Card Modem");
  EXPECT_EQ(m->Items()[m->Selection()].name, kIsdn);

  // An empty name, a different letter case and a mere prefix all fail the exact match. With three
  // devices listed, the rule for a single device does not step in either.
  for (const char* current : {"", "isdn adapter", "ISDN"}) {
    m = Model(current);
    EXPECT_EQ(m->Selection(), -1) << current;
    EXPECT_EQ(m->SelectedKindText(), "") << current;
  }
}

// The stored name matches no listed device and two are offered, so nothing is preselected. Ok must
// then refuse and leave the phonebook without an entry.
TEST_F(DeviceSelectTest, OkWithoutSelectionStays) {
  auto m = Model("Gone Modem");
  EXPECT_FALSE(m->Ok());
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Please select a device"});
  EXPECT_FALSE(Entry().exists);
}

TEST_F(DeviceSelectTest, OkBringsTheEntryToTheSelectedDeviceAndAlwaysCloses) {
  // Each row gives the starting entry and the injected faults, then the messages and the stored
  // state expected afterwards. The write count includes failed attempts.
  struct Case {
    const char* name;
    Before before;
    std::set<std::string> failing;
    std::optional<std::uint32_t> setResult;
    std::vector<std::string> messages;
    std::string device;  // the entry's device afterwards ("" for no entry)
    std::string phone;
    std::string config;
    int writes;
  };
  // The same-device row expects no write, which protects a configuration the user has edited. The
  // telephony rows also expect none, since the write comes last; the row with a refused write
  // expects one attempt.
  const Case cases[] = {
      {"first entry", Before::kNoEntry, {}, {}, {}, kHayes, "", "115200,8N1,hardware", 1},
      {"same device", Before::kSameDevice, {}, {}, {}, kHayes, "earlier", "earlier", 0},
      {"other device", Before::kOtherDevice, {}, {}, {}, kHayes, "from-template", "115200,8N1,hardware", 1},
      {"init", Before::kNoEntry, {"Initialize"}, {}, {"Can not initialize TAPI: " + kFailDecimal}, "", "", "", 0},
      {"open", Before::kOtherDevice, {"OpenLine"}, {}, {"Can not open TAPI line: " + kFailDecimal}, kIsdn, "earlier",
       "earlier", 0},
      {"config", Before::kNoEntry, {"GetDeviceConfig"}, {},
       {"Can not get device configuration information : " + kFailDecimal}, "", "", "", 0},
      {"write", Before::kNoEntry, {}, kRasErrCannotWritePhonebook, {"Can not create RASEntry : 624"}, "", "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Seed(c.before);
    // Built before the faults are set, because enumeration goes through the same telephony wrapper
    // and would fail as well.
    auto m = Model(kHayes);
    telephony_->failing = c.failing;
    remote_->setResult = c.setResult;
    remote_->sets = 0;
    // Expected in the failure rows too: a message is shown, but the choice still stands and the
    // dialog may close.
    EXPECT_TRUE(m->Ok());
    EXPECT_EQ(boxes_.Texts(), c.messages);
    EXPECT_EQ(m->ChosenName(), kHayes);
    EXPECT_EQ(m->ChosenType(), "MODEM");
    Stored s = Entry();
    EXPECT_EQ(s.exists ? s.entry.deviceName : "", c.device);
    EXPECT_EQ(s.entry.localPhoneNumber, c.phone);
    EXPECT_EQ(s.config, c.config);
    EXPECT_EQ(remote_->sets, c.writes);
    // The number alone could have been copied singly; the options show that other template fields
    // arrive as well.
    if (c.phone == "from-template") {
      EXPECT_EQ(s.entry.options, kRaseoIpHeaderCompression);
    }
    // Checked after failures too: the row with the failed configuration fetch gets here only if
    // both the line and the session were released.
    EXPECT_EQ(telephony_->openApps, 0);
    EXPECT_EQ(telephony_->openLines, 0);
    telephony_->failing.clear();
    remote_->setResult.reset();
  }
}

// The read fails with a code other than the missing-entry one, so Ok cannot tell which device is
// stored. It then writes nothing, shows nothing and still accepts the choice.
TEST_F(DeviceSelectTest, OkLeavesAnUnreadableEntryAlone) {
  Seed(Before::kOtherDevice);
  auto m = Model(kHayes);
  remote_->getResult = kRasErrBufferTooSmall;
  EXPECT_TRUE(m->Ok());
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_EQ(remote_->sets, 0);
}

TEST_F(DeviceSelectTest, ConfigureEditsTheStoredConfigurationAndReportsEachFailure) {
  // This message prints its code with %x, so the expected text is hexadecimal without a prefix,
  // unlike the decimal codes elsewhere.
  const std::string kCancelled = "Can not get device configuration information : 80000048";
  struct Case {
    const char* name;
    Before before;
    std::set<std::string> failing;
    bool cancel;
    std::optional<std::uint32_t> setResult;
    std::vector<std::string> messages;
    std::string device;
    std::string config;
    // Tells whether the edit began with the seeded configuration or with the device default that a
    // rewrite has just stored.
    std::string editedFrom;  // what the configuration dialog started from; "-" when not shown
  };
  // With another device or no entry, the default is stored first and then edited, so the dialog
  // starts from "115200,8N1,hardware". With no entry and a failing Initialize there are two
  // messages: one from the attempted rewrite, one because the second read still finds nothing.
  const Case cases[] = {
      {"same device", Before::kSameDevice, {}, false, {}, {}, kHayes, "57600,8N1,none", "earlier"},
      {"other device", Before::kOtherDevice, {}, false, {}, {}, kHayes, "57600,8N1,none", "115200,8N1,hardware"},
      {"no entry", Before::kNoEntry, {}, false, {}, {}, kHayes, "57600,8N1,none", "115200,8N1,hardware"},
      {"cancelled", Before::kSameDevice, {}, true, {}, {kCancelled}, kHayes, "earlier", "earlier"},
      {"init", Before::kSameDevice, {"Initialize"}, false, {}, {"Can not initialize TAPI line: " + kFailDecimal},
       kHayes, "earlier", "-"},
      {"init, no entry", Before::kNoEntry, {"Initialize"}, false, {},
       {"Can not initialize TAPI: " + kFailDecimal, "Unable to get information about the device."}, "", "", "-"},
      {"open", Before::kSameDevice, {"OpenLine"}, false, {}, {"Can not open line : " + kFailDecimal}, kHayes,
       "earlier", "-"},
      {"write", Before::kSameDevice, {}, false, kRasErrCannotWritePhonebook,
       {"Can not set device RAS entry information: 624"}, kHayes, "earlier", "earlier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Seed(c.before);
    // The model starts on the ISDN adapter and is then switched, so Configure must follow the
    // current selection and not the preselected name.
    auto m = Model(kIsdn);
    m->Select(IndexOf(*m, kHayes));
    telephony_->failing = c.failing;
    remote_->setResult = c.setResult;
    // An editor without an answer stands for a cancelled dialog.
    editor_.answer = c.cancel ? std::nullopt : std::optional<std::string>("57600,8N1,none");
    m->Configure();
    EXPECT_EQ(boxes_.Texts(), c.messages);
    Stored s = Entry();
    EXPECT_EQ(s.exists ? s.entry.deviceName : "", c.device);
    EXPECT_EQ(s.config, c.config);
    if (c.editedFrom == "-") {
      EXPECT_EQ(editor_.calls, 0);
    } else {
      EXPECT_EQ(editor_.calls, 1);
      EXPECT_EQ(editor_.lastCurrent, c.editedFrom);
      // The editor must be opened for the Hayes modem, index 0, even in the rows where the entry
      // named the ISDN adapter.
      EXPECT_EQ(editor_.lastDevice, 0u);
    }
    EXPECT_EQ(telephony_->openApps, 0);
    EXPECT_EQ(telephony_->openLines, 0);
    telephony_->failing.clear();
    remote_->setResult.reset();
  }
}

// Covers the two exits before any telephony call: no selection, and an entry that cannot be read
// for a reason other than its absence. The editor must stay unopened in both.
TEST_F(DeviceSelectTest, ConfigureNeedsASelectionAndAReadableEntry) {
  auto m = Model("");
  m->Configure();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Please select a device to configure."});

  boxes_.shown.clear();
  m->Select(0);
  remote_->getResult = kRasErrBufferTooSmall;
  m->Configure();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Unable to get information about the device."});
  EXPECT_EQ(editor_.calls, 0);
}

// On a Linux device the lines "corvane-ctl tapi probe --write" recorded are
// offered, and a chosen one comes with the speed and init string found.
TEST(DeviceSelectOnLinux, OffersTheProbedLinesWithWhatWasFound) {
  corvane::testing::TempDir dir;
  const DeviceRoot root(dir / "device");
  ASSERT_TRUE(WriteDeviceKind(root, DeviceKind::Linux));
  const std::string name = "corvane-probed-line";  // no line of the machine's own
  // Records a line with its speed, init string and mobile kind; the checks below follow these
  // values into the item and the stored configuration.
  ASSERT_TRUE(AddSerialLineSections(root, {{name, dir / "ttyS0", 57600, "AT&F&C1&D2", "mobile", "LTE 7"}}));
  auto hive = MakeMemoryRegistryHive();
  NoProtectedData protector;
  ManualScheduler scheduler;
  // Declared after the hive, protector and scheduler it is built on, so it is destroyed before
  // them.
  RemoteBackend backend(root, *hive, protector, scheduler);
  LineDeviceList devices;
  RecordingMessageBox boxes;
  RasEntry networkTemplate;
  DeviceSelectModel m(devices, backend.Telephony(), backend.RemoteAccess(), boxes, networkTemplate, name);
  m.Initialize();
  // An assertion, not an expectation, because the selection is used as an index right below and -1
  // must not get there. The item count is left unchecked, as the machine may offer lines of its
  // own.
  ASSERT_GE(m.Selection(), 0) << "the probed line is offered and preselected";
  EXPECT_EQ(m.Items()[m.Selection()].name, name);
  EXPECT_TRUE(m.Items()[m.Selection()].device->IsMobile()) << "its Kind=mobile";
  EXPECT_EQ(m.SelectedKindText(), "Mobile data line");
  // The hive starts empty, so Ok takes the first-entry path and stores the device's default
  // configuration.
  EXPECT_TRUE(m.Ok());
  EXPECT_TRUE(boxes.Texts().empty());
  RasEntry entry;
  std::string block(512, '\0');
  std::uint32_t size = kRasEntrySize, infoSize = 512;
  ASSERT_EQ(backend.RemoteAccess().GetEntryProperties(DeviceSelectModel::kEntryName, &entry, &size, &block, &infoSize),
            0u);
  EXPECT_EQ(entry.deviceName, name);
  // The recorded speed comes first and the init string last in the default configuration. Finding
  // the init string whole also shows that the stored block was not cut short.
  EXPECT_EQ(varblock::ConfigString(block), "57600,8N1,hardware,AT&F&C1&D2");
}

}  // namespace
}  // namespace corvane
