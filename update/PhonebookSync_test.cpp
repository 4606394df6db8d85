/*
 * Runs the phonebook sync against a temporary device root, a fake HTTP client whose resource map
 * plays the provider's server, and a clock moved by hand. The fixture signs and publishes a
 * bundle, runs a sync, and compares snapshots of the program folder taken before and after, so a
 * stray change shows as well as a missing one. Update state, server and folder live as long as one
 * test, which lets a second sync there send the ETags kept by the first. Two tests fork a child
 * and kill it inside the swap to check recovery. The last tests cover the due date, URL handling
 * and where credentials may go.
 */
#include "platform/system/ManualClock.h"
#include "platform/system/RecordingDiagnostics.h"
#include "update/PhonebookSync.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>

#include "platform/registry/RegistryHive.h"
#include "update/BundleManifest.h"
#include "update/BundleSigning.h"
#include "update/BundleSwap.h"
#include "update/FakeHttpClient.h"
#include "phonebook/PhonebookTestFiles.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Written the way NormalizeUrl returns an address, with scheme and without a trailing "/", so that
// keys built from it in http.resources equal the URLs the sync requests.
constexpr const char kBase[] = "https://pb.test/phonebook";

// The region and country files are published with the same bytes that SetUp puts on the device.
// Their hashes therefore match and they are not fetched, which the request counts below rely on.
const std::string kRegions = "US,MA,Massachusetts,MA\n";
const std::string kCountries = "US,1,United States,-1,\n";
// The "#VER" line has to come first, since the loader refuses a phonebook without it. Its number
// is independent of the manifest's version.
std::string Pops(const std::string& pop) { return "#VER 1\n" + testing::PopRow(pop); }

using FileSet = std::map<std::string, std::string>;

// Every file of a folder with its bytes (links as their target).
FileSet Snapshot(const fs::path& dir) {
  FileSet out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // The link test comes before the read because opening the entry would follow the link to its
    // target, which need not exist on the test machine. The "-> " mark lets a link differ from a
    // plain file that holds the same path.
    if (fs::is_symlink(e.path())) {
      out[name] = "-> " + fs::read_symlink(e.path()).string();
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      out[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

// The members are public because the failure cases are lambdas that take a PhonebookSyncTest&, and
// protected members could not be reached through such a reference from a derived test class.
class PhonebookSyncTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The keys must exist before Publish, which signs with the secret half. The public half goes
    // into the state as the provider key the sync checks against.
    keys = *GenerateBundleKeyPair();
    program = BundleSwap(root).ProgramDir();
    fs::create_directories(program);
    // The device as provisioned: an old phonebook, the derived city file and
    // the agent's files and link, which no update touches.
    Put("cepbook.txt", Pops("OLD"));
    Put("ceregion.txt", kRegions);
    Put("cecountry.txt", kCountries);
    Put("cecity.txt", "US,MA,Boston\n");
    for (const char* agentFile : {"Thruput.dat", "Thruput.tmp", "Thruput.dat.sending", "Thruput.dat.lock",
                                  "Thruput.dat.late.1"})
      Put(agentFile, std::string("agent ") + agentFile);
    fs::create_symlink("/usr/bin/flowmark", program / "Flowmark.exe");
    state.providerKey = keys.publicHex;
    // Against the device's files only cepbook.txt differs and login.scp is new, so a first sync
    // fetches two files besides the manifest and the figures.
    published = {{"cepbook.txt", Pops("NEW")}, {"ceregion.txt", kRegions}, {"cecountry.txt", kCountries},
                 {"login.scp", "expect login:\n"}};
    Publish("2");
  }

  // The temporary stream closes at the end of the statement, so the bytes are on disk for the next
  // Snapshot. An existing file is replaced; an existing link would be written through.
  void Put(const std::string& name, const std::string& bytes) { std::ofstream(program / name, std::ios::binary) << bytes; }

  // Serves `published` with a manifest of `version` (and `sequence`, 0 none) signed by the provider.
  void Publish(const std::string& version, const std::string& etag = "\"m1\"", std::uint64_t sequence = 0) {
    BundleManifest m;
    m.version = version;
    m.sequence = sequence;
    // Sizes and hashes come from the same bytes that are served, so the bundle is consistent until
    // a test alters a resource afterwards. Names dropped from `published` stay on the server but
    // are no longer listed.
    for (const auto& [name, bytes] : published) {
      m.files.push_back({name, bytes.size(), Sha256Hex(bytes)});
      http.resources[std::string(kBase) + "/" + name] = {200, bytes};
    }
    std::string error;
    ServeManifest(*m.Sign(keys.secretHex, error), etag);
  }
  void ServeManifest(const std::string& text, const std::string& etag = "\"m1\"") {
    http.resources[std::string(kBase) + "/bundle.manifest"] = {200, text, etag, "Fri, 18 Dec 2026 10:00:00 GMT"};
  }

  // A new PhonebookSync for each call means that whatever carries over between syncs comes from
  // the state or the disk, as between two runs of a program. The default address lacks a scheme
  // and ends in "/" to exercise NormalizeUrl.
  PhonebookSyncResult Sync(std::vector<std::string> urls = {"pb.test/phonebook/"}) {
    PhonebookSyncOptions options;
    options.urls = std::move(urls);
    options.user = user;
    options.password = password;
    PhonebookSync sync(root, http, state, clock, diagnostics);
    return sync.Run(options);
  }

  // What the program folder should hold after a swap: `before` without the derived city file,
  // overlaid with the published files and the served manifest. `before` must be taken ahead of the
  // swap. Files that an older manifest listed and the new one drops are not removed here; tests
  // that have such files erase them from the result.
  FileSet NewSet() const {
    FileSet expected = before;
    expected.erase("cecity.txt");
    for (const auto& [name, bytes] : published) expected[name] = bytes;
    expected["bundle.manifest"] = http.resources.at(std::string(kBase) + "/bundle.manifest").body;
    return expected;
  }

  // Declaration order matters: the root is built from the temporary folder's path, and the state
  // from the hive and the profile, so those must be constructed first.
  testing::TempDir dir;
  DeviceRoot root{dir.path()};
  fs::path program;
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  PhonebookUpdateState state{*hive, profile};
  FakeHttpClient http;
  // The numbers follow the Win32 SYSTEMTIME order, in which 5 is the weekday (Friday) and 18 the
  // day: the clock starts at 12:00 on 18 December 2026, two hours after the date served with the
  // manifest.
  ManualClock clock{ToFileTime({2026, 12, 5, 18, 12, 0, 0, 0})};
  RecordingDiagnostics diagnostics;
  BundleKeyPair keys;
  FileSet published;
  FileSet before;
  std::string user, password;
};

TEST_F(PhonebookSyncTest, PutsExactlyTheBundleInPlaceAndRemovesTheDerivedCityFile) {
  before = Snapshot(program);
  PhonebookSyncResult r = Sync();
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_TRUE(r.swapped);
  // Comparing the whole folder shows both that the bundle arrived and that the agent's files and
  // link were left alone. cecity.txt goes although no manifest listed it.
  EXPECT_EQ(Snapshot(program), NewSet());
  EXPECT_EQ(state.lastVersion, "2");
  EXPECT_EQ(state.lastCheck, PhonebookSync::UnixSeconds(clock.Now()));
  EXPECT_EQ(http.requests.front().url, std::string(kBase) + "/bundle.manifest");  // https:// added, "/" dropped
  EXPECT_FALSE(fs::exists(BundleSwap(root).StagingDir()));
  EXPECT_FALSE(fs::exists(BundleSwap(root).DownloadDir()));
}

TEST_F(PhonebookSyncTest, AnUnchangedPhonebookCostsTwoConditionalRequestsAndRewritesNothing) {
  // The figures are served here so that the first sync keeps their ETag; without it the second
  // request for them could not be conditional.
  http.resources[std::string(kBase) + "/quality.txt"] = {200, "#quality 1\r\nNEW,4,75.0,31\r\n", "\"q1\""};
  ASSERT_TRUE(Sync().ok);
  // The write time is kept as well as the bytes, because rewriting a file with equal content would
  // not show in a snapshot.
  const auto stamp = fs::last_write_time(program / "cepbook.txt");
  const FileSet installed = Snapshot(program);
  // One day in milliseconds, so that the last check time compared below can only match if the
  // second sync set it.
  clock.Advance(86400000);
  http.requests.clear();
  PhonebookSyncResult r = Sync();
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_TRUE(r.unchanged);
  ASSERT_EQ(http.requests.size(), 2u);
  EXPECT_EQ(http.requests[0].ifNoneMatch, "\"m1\"");
  EXPECT_EQ(http.requests[0].ifModifiedSince, "Fri, 18 Dec 2026 10:00:00 GMT");
  EXPECT_EQ(http.requests[1].url, std::string(kBase) + "/quality.txt");
  EXPECT_EQ(http.requests[1].ifNoneMatch, "\"q1\"");
  EXPECT_EQ(r.requests, 2);
  EXPECT_EQ(Snapshot(program), installed);
  EXPECT_EQ(fs::last_write_time(program / "cepbook.txt"), stamp);
  EXPECT_EQ(state.lastCheck, PhonebookSync::UnixSeconds(clock.Now()));

  // A server without conditional requests sends the same manifest again.
  http.resources[std::string(kBase) + "/bundle.manifest"].etag.clear();
  http.requests.clear();
  r = Sync();
  EXPECT_TRUE(r.ok && r.unchanged) << r.reason;
  // The count stays at two because the manifest is recognised by its content, so no bundle file is
  // requested.
  EXPECT_EQ(http.requests.size(), 2u);
  EXPECT_EQ(fs::last_write_time(program / "cepbook.txt"), stamp);
}

TEST_F(PhonebookSyncTest, FetchesOnlyTheFilesWhoseHashChanged) {
  ASSERT_TRUE(Sync().ok);
  published["login.scp"] = "expect name:\n";
  // The new ETag is needed: with "m1" the server would take the sync's conditional request as up
  // to date and answer 304.
  Publish("3", "\"m2\"");
  http.requests.clear();
  PhonebookSyncResult r = Sync();
  ASSERT_TRUE(r.ok) << r.reason;
  ASSERT_EQ(http.requests.size(), 3u);  // the manifest, login.scp, the quality figures
  EXPECT_EQ(http.requests[1].url, std::string(kBase) + "/login.scp");
  EXPECT_EQ(state.lastVersion, "3");
  EXPECT_EQ(Snapshot(program)["login.scp"], "expect name:\n");
}

// Each failure leaves the program folder byte for byte, says why, and sets no check time.
TEST_F(PhonebookSyncTest, EveryFailureLeavesTheOldFilesAsTheyWere) {
  // `arrange` spoils one thing in a bundle that is otherwise good, and `reason` is a part of the
  // text expected both in the result and in the last diagnostic line.
  struct Case {
    const char* what;
    std::function<void(PhonebookSyncTest&)> arrange;
    const char* reason;
  };
  const std::string manifestUrl = std::string(kBase) + "/bundle.manifest";
  const Case cases[] = {
      {"signed by another key",
       [](PhonebookSyncTest& t) {
         // The state still holds the first pair's public key, so a manifest signed with this new
         // pair is well formed but fails the signature check.
         t.keys = *GenerateBundleKeyPair();
         t.Publish("2");
       },
       "signature is not valid"},
      {"tampered after signing",
       [manifestUrl](PhonebookSyncTest& t) {
         // The replacement has the same nine characters in length, so the manifest still parses as
         // before and just the signed text differs.
         std::string& body = t.http.resources[manifestUrl].body;
         body.replace(body.find("version 2"), 9, "version 9");
       },
       "signature is not valid"},
      {"a manifest naming ../x",
       [](PhonebookSyncTest& t) {
         // The text is put together and signed by hand with the provider's key. The signature is
         // thus valid, and the refusal has to come from the check of the name.
         const std::string body = "corvane-bundle 1\nversion 2\nfile ../x 1 " + Sha256Hex("x") + "\n";
         t.ServeManifest(body + "signature " + *SignBundleText(body, t.keys.secretHex) + "\n");
       },
       "not a plain file name"},
      {"a manifest naming the agent's data file",
       [](PhonebookSyncTest& t) {
         // The name has no path in it, yet it belongs to the agent, so a signed manifest must not
         // be able to replace that file either.
         const std::string body = "corvane-bundle 1\nversion 2\nfile Thruput.dat 1 " + Sha256Hex("x") + "\n";
         t.ServeManifest(body + "signature " + *SignBundleText(body, t.keys.secretHex) + "\n");
       },
       "not a plain file name"},
      {"a file that does not match its hash",
       [](PhonebookSyncTest& t) { t.http.resources[std::string(kBase) + "/login.scp"].body = "expect LOGIN\n"; },
       "does not match"},
      {"a file larger than the manifest says",
       [](PhonebookSyncTest& t) { t.http.resources[std::string(kBase) + "/login.scp"].body += "more\n"; },
       "more than the expected size"},
      {"404 for a file", [](PhonebookSyncTest& t) { t.http.resources.erase(std::string(kBase) + "/login.scp"); },
       "HTTP 404 for login.scp"},
      {"500 for the manifest", [manifestUrl](PhonebookSyncTest& t) { t.http.resources[manifestUrl].status = 500; },
       "HTTP 500 for bundle.manifest"},
      {"a server that trickles",
       [](PhonebookSyncTest& t) {
         t.http.resources[std::string(kBase) + "/cepbook.txt"].failure = "Operation timed out after 3000 milliseconds";
       },
       "timed out"},
      {"a certificate that does not verify",
       [manifestUrl](PhonebookSyncTest& t) {
         t.http.resources[manifestUrl].failure = "SSL certificate problem: self-signed certificate";
       },
       "certificate"},
      {"a phonebook the loader refuses (no #VER line)",
       [](PhonebookSyncTest& t) {
         // Publish runs again, so signature, size and hash all fit the bad content. The failure
         // then comes from the loader check that follows the download.
         t.published["cepbook.txt"] = "US,MA,Boston,617,5550100,X\n";
         t.Publish("2");
       },
       "cannot load the new phonebook"},
      {"a phonebook without an access point",
       [](PhonebookSyncTest& t) {
         t.published["cepbook.txt"] = "#VER 2\n";
         t.Publish("2");
       },
       "at least one access point"},
      {"mobile operators the dialer cannot read",
       [](PhonebookSyncTest& t) {
         // The country element is not closed, which makes the XML malformed.
         t.published["mobile.xml"] = "<serviceproviders><country code=\"de\"></serviceproviders>\n";
         t.Publish("2");
       },
       "cannot read the new mobile operators"},
      {"credentials over plain HTTP to another host",
       [](PhonebookSyncTest& t) {
         t.user = "pbsync";
         t.password = "secret";
         // With nothing to serve, a request that did go out would fail for another reason than the
         // one expected.
         t.http.resources.clear();
       },
       "never sent over plain HTTP"},
  };
  // Kept because one case replaces `keys`; the state's provider key belongs to this pair, so each
  // round has to sign with it again.
  const BundleKeyPair provider = keys;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhonebookSyncTest& t = *this;
    t.keys = provider;
    t.published = {{"cepbook.txt", Pops("NEW")}, {"ceregion.txt", kRegions}, {"cecountry.txt", kCountries},
                   {"login.scp", "expect login:\n"}};
    t.user.clear();
    t.password.clear();
    // Publishing afresh replaces the resource entries whole, which clears a status, body or
    // failure that the previous case set. It has to precede `arrange`, which spoils the served
    // copies.
    t.Publish("2");
    c.arrange(t);
    const FileSet old = Snapshot(program);
    t.diagnostics.lines.clear();
    t.http.requests.clear();
    const std::string url = std::string(c.what).find("plain HTTP") != std::string::npos ? "http://pb.test/phonebook"
                                                                                         : "pb.test/phonebook";
    PhonebookSyncResult r = Sync({url});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    EXPECT_EQ(Snapshot(program), old);
    // Zero means no check so far. This holds across the loop because no case succeeds; a
    // successful sync added before or among them would break it.
    EXPECT_EQ(state.lastCheck, 0);
    ASSERT_FALSE(diagnostics.lines.empty());
    EXPECT_NE(diagnostics.lines.back().find(c.reason), std::string::npos);
    EXPECT_FALSE(fs::exists(BundleSwap(root).StagingDir()));
    // The password is set just in the credentials case: nothing may be requested, and the password
    // must not turn up in a diagnostic line.
    if (!t.password.empty()) {
      EXPECT_TRUE(http.requests.empty());
      for (const auto& line : diagnostics.lines) EXPECT_EQ(line.find("secret"), std::string::npos);
    }
  }
}

// The figures beside the bundle: installed, revalidated, and on any fault
// kept as they were without failing the sync or touching the bundle.
TEST_F(PhonebookSyncTest, QualityFiguresAreFetchedBesideTheBundleAndNeverBreakASync) {
  const std::string url = std::string(kBase) + "/quality.txt";
  const std::string good = "#quality 1\r\nNEW,8,87.5,42\r\nOLD,3,0.0,\r\n";
  http.resources[url] = {200, good, "\"q1\""};
  PhonebookSyncResult r = Sync();
  ASSERT_TRUE(r.ok && r.swapped) << r.reason;
  EXPECT_TRUE(r.figuresInstalled);
  EXPECT_EQ(http.requests.back().url, url);
  EXPECT_TRUE(http.requests.back().ifNoneMatch.empty());
  // The bound travels with the request, so the client can stop an oversized answer during the
  // transfer.
  EXPECT_EQ(http.requests.back().maxBytes, PhonebookSync::kMaxQualityFiguresBytes);
  EXPECT_EQ(Snapshot(program)["quality.txt"], good);
  EXPECT_EQ(state.qualityEtag, "\"q1\"");

  // A new bundle put in place leaves the figures; the figures' request is conditional.
  published["login.scp"] = "expect name:\n";
  Publish("3", "\"m2\"");
  http.requests.clear();
  r = Sync();
  ASSERT_TRUE(r.ok && r.swapped) << r.reason;
  EXPECT_FALSE(r.figuresInstalled);
  EXPECT_EQ(http.requests.back().ifNoneMatch, "\"q1\"");
  EXPECT_EQ(Snapshot(program)["quality.txt"], good);

  struct Case {
    const char* what;
    FakeHttpClient::Resource resource;
    bool present;
  };
  // "#quality 10" begins with the accepted text "#quality 1", so it passes only if a bare prefix
  // is compared; the whole first line must match. The oversized body has 5 << 20 = 5242880 filler
  // bytes against a bound of 4194304.
  const Case cases[] = {
      {"404", {}, false},
      {"500", {500, "#quality 1\r\n"}, true},
      {"not figures", {200, "<html>not found</html>", "\"q2\""}, true},
      {"a later format", {200, "#quality 10\r\nNEW,1,0.0,\r\n", "\"q3\""}, true},
      {"larger than the bound", {200, "#quality 1\r\n" + std::string(5 << 20, 'x'), "\"q4\""}, true},
      {"a transfer that fails", {200, "", "", "", "Operation timed out after 3000 milliseconds"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.present)
      http.resources[url] = c.resource;
    else
      http.resources.erase(url);
    // A changed login.scp gives each round a bundle to swap, which shows that the bundle goes in
    // while the figures fail.
    published["login.scp"] = std::string("expect ") + c.what + "\n";
    // The index of the case makes the names unique: versions "40" to "45" and ETags "m10" to
    // "m15". None repeats an ETag kept earlier, so the manifest is not answered with 304.
    Publish(std::string("4") + std::to_string(&c - cases), "\"m" + std::to_string(&c - cases + 10) + "\"");
    const std::int64_t checkBefore = state.lastCheck;
    // One second, the smallest step that a check time in Unix seconds can show.
    clock.Advance(1000);
    r = Sync();
    ASSERT_TRUE(r.ok && r.swapped) << r.reason;
    EXPECT_GT(state.lastCheck, checkBefore);
    EXPECT_EQ(Snapshot(program)["login.scp"], published["login.scp"]);
    EXPECT_FALSE(r.figuresInstalled);
    EXPECT_FALSE(r.figuresNote.empty());
    EXPECT_EQ(Snapshot(program)["quality.txt"], good);
    // The ETag must go on describing the file in place. Were "q2" kept from a refused answer, the
    // server could later reply 304 for figures that were not installed.
    EXPECT_EQ(state.qualityEtag, "\"q1\"");
  }

  // An ETag kept from another address is not sent.
  http.resources[url] = {200, good, "\"q1\""};
  // Makes the kept ETag look as if it came from another server, where the same tag may stand for
  // other content. The request must then be unconditional.
  state.manifestUrl = "https://elsewhere.test/pb";
  http.requests.clear();
  r = Sync();
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(http.requests.back().url, url);
  EXPECT_TRUE(http.requests.back().ifNoneMatch.empty());
}

TEST_F(PhonebookSyncTest, TriesTheNextAddressWhenOneFails) {
  // Nothing is served under the first address, so its manifest request fails and the sync goes on
  // to the second.
  PhonebookSyncResult r = Sync({"https://down.test/pb", "pb.test/phonebook"});
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.url, kBase);
  EXPECT_EQ(http.requests.front().url, "https://down.test/pb/bundle.manifest");
}

TEST_F(PhonebookSyncTest, WhileADialerRunsTheSetWaitsForTheNextStart) {
  // A shared hold on dialer.lock stands for a running dialer. Several dialers can hold it
  // together, while a swap needs it exclusively.
  auto dialer = FileLock::Acquire(root.Root() / "dialer.lock", FileLock::Mode::Shared, true);
  before = Snapshot(program);
  PhonebookSyncResult r = Sync();
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_TRUE(r.staged);
  EXPECT_EQ(Snapshot(program), before);
  EXPECT_EQ(BundleSwap(root).StagedVersion(), "2");

  // Another dialer starting meanwhile leaves it staged, too.
  std::optional<std::string> swapped;
  std::string note;
  auto second = EnterDialerRun(root, swapped, note);
  EXPECT_FALSE(swapped);
  // Both holds have to go before the next start; with either one left, EnterDialerRun could not
  // swap.
  second.reset();
  dialer.reset();

  // `next` is kept to the end of the test, so the exclusive lock tried below is refused.
  auto next = EnterDialerRun(root, swapped, note);
  EXPECT_EQ(swapped, "2") << note;
  EXPECT_EQ(Snapshot(program), NewSet());
  // The running dialer keeps a sync from swapping.
  EXPECT_EQ(BundleSwap(root).TryExclusiveDialerLock(), nullptr);
}

// A kill after any step of the swap leaves, after recovery, the old or the new set whole.
TEST_F(PhonebookSyncTest, AKillDuringTheSwapLeavesTheOldOrTheNewSet) {
  // The set in place lists a file that the new one does not: it goes with the swap.
  const std::string gone = "expect gone:\n";
  Put("gone.scp", gone);
  BundleManifest inPlace;
  inPlace.version = "1";
  inPlace.files = {{"gone.scp", gone.size(), Sha256Hex(gone)}};
  std::string error;
  Put("bundle.manifest", *inPlace.Sign(keys.secretHex, error));
  before = Snapshot(program);
  {
    // Holding the lock makes the sync stage the set instead of swapping it. The scope releases it
    // before the children below do the swap.
    auto dialer = FileLock::Acquire(root.Root() / "dialer.lock", FileLock::Mode::Shared, true);
    ASSERT_TRUE(Sync().staged);
  }
  // NewSet starts from `before`, which still contains gone.scp, so the file is erased here by
  // hand.
  FileSet newSet = NewSet();
  newSet.erase("gone.scp");
  // A swap uses up the staging folder, so a copy is kept to restore it for each round.
  const fs::path staged = dir / "staged-copy";
  fs::copy(BundleSwap(root).StagingDir(), staged);
  bool sawOld = false, sawNew = false;
  // The loop has no fixed bound: killAt grows until it lies past the last step, the child then
  // exits normally, and that round ends the test. Added swap steps are covered without a change
  // here.
  for (int killAt = 1;; ++killAt) {
    SCOPED_TRACE(killAt);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string error;
      BundleSwap(root).Swap(error, [killAt](int step) {
        if (step == killAt) raise(SIGKILL);
      });
      // _exit leaves at once. Were the child to return from the test body, it would run the
      // fixture's teardown on the temporary folder that the parent still uses.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    std::string error;
    // The parent plays the next start: it finds whatever the killed child left on disk and must
    // complete it or roll it back.
    ASSERT_TRUE(BundleSwap(root).Recover(error)) << error;
    const FileSet now = Snapshot(program);
    ASSERT_TRUE(now == before || now == newSet);
    sawOld = sawOld || now == before;
    sawNew = sawNew || now == newSet;
    EXPECT_FALSE(fs::exists(BundleSwap(root).JournalPath()));
    if (!killed) break;
    // Back to the old set and the staged one for the next kill.
    for (const auto& e : fs::directory_iterator(program)) fs::remove(e.path());
    for (const auto& [name, bytes] : before) {
      // The snapshot holds the link as "-> " and its target, so Put would create a plain file with
      // that text; the link is made anew instead.
      if (name == "Flowmark.exe") fs::create_symlink("/usr/bin/flowmark", program / name);
      else Put(name, bytes);
    }
    // A rolled back swap can leave the staged set in place, and fs::copy fails on files that exist
    // already.
    fs::remove_all(BundleSwap(root).StagingDir());
    fs::copy(staged, BundleSwap(root).StagingDir());
  }
  // Both outcomes must have occurred, or the kills would not have covered both sides of the point
  // where recovery changes from rolling back to completing.
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

// The set in place is replaced only by one published later: a lower
// sequence (or none) is older, an equal one must be the same manifest;
// --force takes any validly signed set.
TEST_F(PhonebookSyncTest, AnOlderManifestNeverReplacesANewerOne) {
  Publish("2027.05", "\"m5\"", 5);
  ASSERT_TRUE(Sync().swapped);
  const FileSet installed = Snapshot(program);
  struct Case {
    const char* what;
    std::uint64_t sequence;
    bool force;
    // The order of the cases matters: the forced one comes last because it puts sequence 4 in
    // place, after which `installed` and version 2027.05 no longer describe the device.
    const char* reason;  // nullptr: taken
  } cases[] = {
      {"a lower sequence", 4, false, "is older than the one on the device (version 2027.05, sequence 5)"},
      {"no sequence", 0, false, "(version old, no sequence) is older"},
      {"the same sequence, other files", 5, false, "has the sequence of the one on the device"},
      {"a lower sequence, forced", 4, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    published["login.scp"] = std::string("expect ") + c.what + "\n";
    // The refused cases share the ETag "other" on purpose. If a refusal stored it, the next case
    // would be answered 304 and reported as unchanged.
    Publish(c.sequence == 0 ? "old" : "2027.0" + std::to_string(c.sequence), "\"other\"", c.sequence);
    PhonebookSyncOptions options;
    options.urls = {kBase};
    options.force = c.force;
    const std::int64_t checked = state.lastCheck;
    clock.Advance(1000);
    PhonebookSyncResult r = PhonebookSync(root, http, state, clock, diagnostics).Run(options);
    if (c.reason == nullptr) {
      ASSERT_TRUE(r.ok && r.swapped) << r.reason;
      EXPECT_EQ(Snapshot(program)["login.scp"], published["login.scp"]);
      continue;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    EXPECT_EQ(Snapshot(program), installed);
    EXPECT_EQ(state.lastVersion, "2027.05");
    EXPECT_EQ(state.lastCheck, checked);
  }
  // A later one is taken; the same one again is unchanged.
  published["login.scp"] = "expect name:\n";
  Publish("2027.06", "\"m6\"", 6);
  ASSERT_TRUE(Sync().swapped);
  // Without the ETag the manifest arrives in full. Its sequence equals the device's, as in the
  // refused case above, but so does its content, and that makes it unchanged.
  http.resources[std::string(kBase) + "/bundle.manifest"].etag.clear();
  PhonebookSyncResult r = Sync();
  EXPECT_TRUE(r.ok && r.unchanged) << r.reason;
  EXPECT_EQ(state.lastVersion, "2027.06");
}

// The files of the old set that the new one no longer lists go; the agent's
// files and link, the quality figures and every file no manifest listed stay.
TEST_F(PhonebookSyncTest, TheSwapRemovesTheFilesTheNewSetNoLongerLists) {
  published["pppmenu.scp"] = "expect menu:\n";
  Publish("2", "\"m2\"", 2);
  ASSERT_TRUE(Sync().swapped);
  // Both files are written after the first swap and are listed in no manifest, so the second swap
  // has no claim on them.
  Put("quality.txt", "#quality 1\r\n");
  Put("notes.txt", "the device's own\n");
  before = Snapshot(program);
  published.erase("pppmenu.scp");
  published.erase("login.scp");
  Publish("3", "\"m3\"", 3);
  ASSERT_TRUE(Sync().swapped);
  // `before` was taken with both scripts in place, and NewSet does not drop files that left the
  // list, so they are erased here.
  FileSet expected = NewSet();
  expected.erase("pppmenu.scp");
  expected.erase("login.scp");
  EXPECT_EQ(Snapshot(program), expected);
}

// A swap killed after any step and rolled back keeps the staged set, so the
// next sync puts version 2 in place although the server, asked with version
// 2's ETag, answers 304.
TEST_F(PhonebookSyncTest, ASwapKilledAfterAnyStepEndsOnTheStagedVersion) {
  Publish("1", "\"m1\"");
  ASSERT_TRUE(Sync().swapped);
  before = Snapshot(program);
  published["login.scp"] = "expect name:\n";
  Publish("2", "\"m2\"");
  {
    auto dialer = FileLock::Acquire(root.Root() / "dialer.lock", FileLock::Mode::Shared, true);
    ASSERT_TRUE(Sync().staged);
  }
  // The ETag is stored at staging, before the swap. From here on the server answers 304, so the
  // staged set is the one source left for version 2.
  ASSERT_EQ(state.manifestEtag, "\"m2\"");
  const FileSet newSet = NewSet();
  const fs::path staged = dir / "staged-copy";
  fs::copy(BundleSwap(root).StagingDir(), staged);
  for (int killAt = 1;; ++killAt) {
    SCOPED_TRACE(killAt);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string error;
      BundleSwap(root).Swap(error, [killAt](int step) {
        if (step == killAt) raise(SIGKILL);
      });
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    http.requests.clear();
    // No explicit Recover here: the sync itself has to clean up after the killed swap and then put
    // the staged set in place.
    PhonebookSyncResult r = Sync();
    ASSERT_TRUE(r.ok) << r.reason;
    // The result speaks of the provider's bundle, which has not changed since it was staged, even
    // when this very run puts it in place.
    EXPECT_TRUE(r.unchanged);
    EXPECT_EQ(http.requests.front().ifNoneMatch, "\"m2\"");
    EXPECT_EQ(Snapshot(program), newSet);
    EXPECT_EQ(state.lastVersion, "2");
    EXPECT_FALSE(fs::exists(BundleSwap(root).StagingDir()));
    if (!killed) break;
    // The old set in place and version 2 staged again for the next kill.
    for (const auto& e : fs::directory_iterator(program)) fs::remove(e.path());
    for (const auto& [name, bytes] : before) {
      if (name == "Flowmark.exe")
        fs::create_symlink("/usr/bin/flowmark", program / name);
      else
        Put(name, bytes);
    }
    fs::copy(staged, BundleSwap(root).StagingDir());
    // The state lives in the parent's memory and is not restored with the files. Setting it back
    // makes the next round prove that its sync recorded version 2, also in the last round, where
    // the child completes the swap by itself.
    state.lastVersion = "1";
  }
}

TEST(PhonebookUpdateDue, FollowsTheSwitchAndTheFrequency) {
  // The limit is inclusive: with a frequency of 7, a check exactly 7 * 86400 = 604800 seconds old
  // is due. With 0 days, taken as one, an age of 86399 seconds is not due and 86400 is.
  constexpr std::int64_t day = 86400, now = 1797600000;
  struct Case {
    bool autoUpdate;
    int days;
    std::int64_t lastCheck;
    bool due;
  } cases[] = {
      {false, 1, 0, false},          {true, 1, 0, true},
      {true, 7, now - 6 * day, false}, {true, 7, now - 7 * day, true},
      {true, 0, now - day + 1, false}, {true, 0, now - day, true},  // 0 or less counts as one day
      {true, 7, now + day, true},      // a check in the future: the clock was wrong
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhonebookUpdateDue(c.autoUpdate, c.days, c.lastCheck, now), c.due)
        << c.autoUpdate << " " << c.days << " " << c.lastCheck;
  }
}

TEST(PhonebookSyncUrls, SchemesAndLoopback) {
  EXPECT_EQ(PhonebookSync::NormalizeUrl("pb.example.net/pb/"), "https://pb.example.net/pb");
  // The scheme is matched without regard to case and returned in lower case; port and path stay as
  // given.
  EXPECT_EQ(PhonebookSync::NormalizeUrl("HTTP://127.0.0.1:8931/phonebook"), "http://127.0.0.1:8931/phonebook");
  EXPECT_EQ(PhonebookSync::NormalizeUrl("ftp://pb.example.net/pb"), "");
  // The host as the HTTP client reads it: it ends at "/", "?" or "#".
  struct Case {
    const char* url;
    bool loopback;
  } cases[] = {
      {"http://127.0.0.1:8931/x", true},
      {"http://127.9.9.9/x", true},
      {"http://[::1]:8931/x", true},
      {"http://LocalHost/x", true},
      {"http://pbsync@127.0.0.1/x", true},
      {"http://127.0.0.1.evil.test/x", false},
      {"http://pb.example.net/127.0.0.1", false},
      {"http://phonebook.example.net#@127.0.0.1/phonebook", false},
      {"http://phonebook.example.net?@127.0.0.1/phonebook", false},
      {"http://phonebook.example.net/@127.0.0.1/phonebook", false},
      {"http://[::2]/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PhonebookSync::IsLoopbackUrl(c.url), c.loopback) << c.url;
}

// Credentials go over plain HTTP only to the host the client really connects
// to when that is this machine, and then not through a proxy.
TEST_F(PhonebookSyncTest, CredentialsGoOverPlainHttpOnlyStraightToThisMachine) {
  user = "pbsync";
  password = "secret";
  for (const char* url : {"http://phonebook.example.net#@127.0.0.1/phonebook",
                          "http://phonebook.example.net?@127.0.0.1/phonebook"}) {
    SCOPED_TRACE(url);
    http.requests.clear();
    PhonebookSyncResult r = Sync({url});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(http.requests.empty());
    // The message has to name the host that would really be contacted, not the loopback text
    // behind "#" or "?".
    EXPECT_TRUE(r.reason.starts_with("http://phonebook.example.net/")) << r.reason;
    EXPECT_NE(r.reason.find("never sent over plain HTTP"), std::string::npos) << r.reason;
  }

  const std::string loopback = "http://127.0.0.1:8931/phonebook";
  for (const auto& [name, bytes] : published) http.resources[loopback + "/" + name] = {200, bytes};
  // The manifest carries no address, so the same signed text is valid under the loopback URL as
  // well.
  http.resources[loopback + "/bundle.manifest"] = http.resources.at(std::string(kBase) + "/bundle.manifest");
  http.requests.clear();
  PhonebookSyncResult r = Sync({loopback});
  ASSERT_TRUE(r.ok) << r.reason;
  ASSERT_EQ(http.requests.size(), 4u);  // the manifest, the two changed files, the figures
  // The loop includes the request for the figures, which must follow the same credential and proxy
  // rules as the bundle.
  for (const HttpRequest& request : http.requests) {
    EXPECT_EQ(request.user, "pbsync") << request.url;
    EXPECT_TRUE(request.noProxy) << request.url;
  }
  // Over HTTPS the proxy variables apply as usual.
  published["login.scp"] = "expect name:\n";
  Publish("3", "\"m2\"");
  http.requests.clear();
  ASSERT_TRUE(Sync().ok);
  for (const HttpRequest& request : http.requests) {
    EXPECT_EQ(request.password, "secret") << request.url;
    EXPECT_FALSE(request.noProxy) << request.url;
  }
}

}  // namespace
}  // namespace corvane
