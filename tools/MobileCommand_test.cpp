// corvane-ctl mobile, run as the user runs it.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "testing/TempDir.h"

namespace corvane {
namespace {

// Runs the built corvane-ctl mobile through a shell and checks its standard output, standard error
// and exit code separately. The fixture writes a small operators' database and a device bundle
// into a temporary directory; RunMobile makes that directory's device folder the device root and
// keeps standard error in a file beside it. Most cases name the small database with --database, so
// their results do not depend on the machine; the last test reads the installed one. An exitCode
// of -1 means that the command did not start or did not exit normally.
struct Output {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// args is pasted in unquoted and split by the shell, so a caller has to quote any path it puts
// there.
Output RunMobile(const testing::TempDir& dir, const std::string& args) {
  Output result;
  const char* build = std::getenv("CORVANE_BUILD_DIR");
  if (!build) {
    ADD_FAILURE() << "CORVANE_BUILD_DIR is not set";
    return result;
  }
  // popen gives access to one stream only, so standard error goes to a file, which the next run in
  // the same directory overwrites.
  const std::string errFile = (dir / "stderr").string();
  const std::string command = "CORVANE_ROOT='" + (dir / "device").string() + "' '" + std::string(build) +
                              "/bin/corvane-ctl' mobile " + args + " 2>'" + errFile + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) result.out.append(buf, n);
  const int status = pclose(pipe);
  // After a signal exitCode keeps its -1, which matches none of the expected codes.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  // Read after pclose has waited for the command, when the file is complete.
  result.err = dir.Read("stderr");
  return result;
}

// Germany stands before Austria here, while the listing is expected to begin with at, so the order
// is tested as well. Netz Two has CDMA settings for the replacement to remove, and Alps has
// neither GSM nor CDMA.
constexpr const char kDatabase[] = R"(<serviceproviders format="2.0">
<country code="de"><name>Germany</name>
  <provider><name>Netz One</name><gsm><network-id mcc="262" mnc="01"/><network-id mcc="262" mnc="06"/>
    <apn value="internet.one"><plan type="postpaid"/><usage type="internet"/><name>One Web</name>
      <username>one</username><password>pw</password><dns>10.0.0.1</dns></apn></gsm></provider>
  <provider><name>Netz Two</name><gsm><network-id mcc="262" mnc="02"/><apn value="web.two"/></gsm>
    <cdma><username>c</username><sid value="1"/><sid value="2"/></cdma></provider>
</country>
<country code="at"><name>Austria</name><provider><name>Alps</name></provider></country>
</serviceproviders>
)";

// The bundle replaces "Netz Two" and adds an operator whose name would move
// the terminal's cursor (CSI) and start a line of its own.
constexpr const char kBundle[] = R"(<serviceproviders format="2.0">
<country code="de">
  <provider><name>netz two</name><gsm><apn value="corp.two"><name>Corp</name></apn></gsm></provider>
  <provider><name>Fake&#x9b;2J&#10;Line</name><gsm><apn value="x&#9;y"/></gsm></provider>
</country>
</serviceproviders>
)";

// Each test gets a fresh directory with both files. The bundle lies at the path where the command
// looks by itself; the database lies outside the device root and has to be named.
class MobileCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = dir_.Write("serviceproviders.xml", kDatabase).string();
    dir_.Write("device/Program Files/Nomra/mobile.xml", kBundle);
  }
  testing::TempDir dir_;
  std::string database_;
};

TEST_F(MobileCommand, ListsTheCountriesAndACountrysOperatorsWithTheBundlesMerged) {
  Output all = RunMobile(dir_, "providers --database '" + database_ + "'");
  EXPECT_EQ(all.exitCode, 0) << all.err;
  // Germany counts 3: two in the database, one of them replaced by the bundle, and one added.
  EXPECT_EQ(all.out, "at  Austria  1 operator\nde  Germany  3 operators\n");

  // The code is given in capitals on purpose; it must still find de.
  Output de = RunMobile(dir_, "providers DE --database '" + database_ + "'");
  EXPECT_EQ(de.exitCode, 0) << de.err;
  EXPECT_EQ(de.out,
            "de  Germany: 3 operators\n"
            "\n"
            "Netz One  262-01, 262-06\n"
            "  internet.one  \"One Web\"  postpaid  internet  user one  password pw  dns 10.0.0.1\n"
            "\n"
            "netz two  (bundle)\n"
            "  corp.two  \"Corp\"\n"
            "\n"
            "Fake\\u009b2J\\x0aLine  (bundle)\n"
            "  x\\x09y\n");
  EXPECT_EQ(de.err, "");

  // Without the bundle the database's own Netz Two is back, and its two sid elements appear as a
  // count.
  Output alone = RunMobile(dir_, "providers de --no-bundle --database '" + database_ + "'");
  EXPECT_EQ(alone.exitCode, 0) << alone.err;
  EXPECT_NE(alone.out.find("Netz Two  262-02\n  web.two\n  cdma  user c  2 system ids\n"), std::string::npos)
      << alone.out;
  // Neither the mark "(bundle)" nor anything else of the bundle may show.
  EXPECT_EQ(alone.out.find("bundle"), std::string::npos) << alone.out;
}

TEST_F(MobileCommand, PrintsJsonForScripts) {
  Output all = RunMobile(dir_, "providers --json --no-bundle --database '" + database_ + "'");
  EXPECT_EQ(all.exitCode, 0) << all.err;
  // Germany has 2 operators here, as the bundle is left out.
  EXPECT_EQ(all.out,
            "[{\"code\":\"at\",\"name\":\"Austria\",\"operators\":1},\n"
            " {\"code\":\"de\",\"name\":\"Germany\",\"operators\":2}]\n");

  Output de = RunMobile(dir_, "providers de --json --database '" + database_ + "'");
  EXPECT_EQ(de.exitCode, 0) << de.err;
  // JSON keeps U+009B as its two UTF-8 bytes and writes the line end as \n. The literal is split
  // after \x9b because the 2 that follows is a hex digit and would be read as part of the escape.
  EXPECT_EQ(de.out,
            "{\"code\":\"de\",\"name\":\"Germany\",\"operators\":[\n"
            " {\"name\":\"Netz One\",\"primary\":false,\"bundle\":false,"
            "\"networks\":[{\"mcc\":\"262\",\"mnc\":\"01\"},{\"mcc\":\"262\",\"mnc\":\"06\"}],\"apns\":[\n"
            "   {\"apn\":\"internet.one\",\"name\":\"One Web\",\"plan\":\"postpaid\",\"usage\":\"internet\","
            "\"username\":\"one\",\"password\":\"pw\",\"authentication\":\"\",\"dns\":[\"10.0.0.1\"]}],"
            "\"cdma\":null},\n"
            " {\"name\":\"netz two\",\"primary\":false,\"bundle\":true,\"networks\":[],\"apns\":[\n"
            "   {\"apn\":\"corp.two\",\"name\":\"Corp\",\"plan\":\"\",\"usage\":\"\",\"username\":\"\","
            "\"password\":\"\",\"authentication\":\"\",\"dns\":[]}],\"cdma\":null},\n"
            " {\"name\":\"Fake\xc2\x9b"
            "2J\\nLine\",\"primary\":false,\"bundle\":true,\"networks\":[],\"apns\":[\n"
            "   {\"apn\":\"x\\ty\",\"name\":\"\",\"plan\":\"\",\"usage\":\"\",\"username\":\"\","
            "\"password\":\"\",\"authentication\":\"\",\"dns\":[]}],\"cdma\":null}]}\n");
}

TEST_F(MobileCommand, FailsWithAOneLineMessageAndItsExitCode) {
  testing::TempDir other;
  other.Write("device/Program Files/Nomra/mobile.xml", "<serviceproviders>\n<country code=\"de\">\n");
  const std::string badBundle = (other / "device/Program Files/Nomra/mobile.xml").string();
  // Each case names its directory, because the broken bundle needs a device root other than the
  // fixture's.
  struct Case {
    const testing::TempDir* dir;
    std::string args;
    int exitCode;
    std::string err;  // its first line; empty: the usage
  } cases[] = {
      {&dir_, "providers --database '" + (dir_ / "none.xml").string() + "'", 1,
       "corvane-ctl mobile: cannot read " + (dir_ / "none.xml").string() + ": No such file or directory"},
      {&other, "providers --database '" + database_ + "'", 1,
       "corvane-ctl mobile: the bundle's operators: " + badBundle + ":3:1: no element found"},
      {&dir_, "providers fr --database '" + database_ + "'", 1,
       "corvane-ctl mobile: no country 'fr' in the mobile operators' database ('corvane-ctl mobile providers' "
       "lists them)"},
      {&dir_, "providers germany --database '" + database_ + "'", 1,
       "corvane-ctl mobile: a country is the database's two-letter code, such as de"},
      {&dir_, "", 2, ""},
      {&dir_, "operators", 2, ""},
      {&dir_, "providers de at", 2, ""},
      {&dir_, "providers --database", 2, ""},
      {&dir_, "providers --jsn", 2, ""},
  };
  // Standard output must stay empty in every case, including the bad bundle, where the database
  // itself has loaded well.
  for (const Case& c : cases) {
    Output r = RunMobile(*c.dir, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    if (c.err.empty()) {
      // rfind with position 0 tests for a prefix, so the usage may change further down without
      // breaking this.
      EXPECT_EQ(r.err.rfind("usage: corvane-ctl mobile providers", 0), 0u) << c.args << "\n" << r.err;
    } else {
      // The whole of standard error is compared, which proves that the message is a single line.
      EXPECT_EQ(r.err, c.err + "\n") << c.args;
    }
  }
  // --help goes to standard output, whatever else is given.
  Output help = RunMobile(dir_, "providers de --help");
  // The words before --help form a complete request, yet no database is read and the exit code is
  // 0.
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: corvane-ctl mobile providers", 0), 0u);
}

// Without --database the distribution's installed database is read.
TEST_F(MobileCommand, ReadsTheInstalledDatabaseByDefault) {
  // Needs the distribution's package on the machine that runs the tests. Only the start of the
  // heading is compared, as the number of operators depends on the installed database.
  Output de = RunMobile(dir_, "providers de --no-bundle");
  EXPECT_EQ(de.exitCode, 0) << de.err;
  EXPECT_EQ(de.out.rfind("de  Germany: ", 0), 0u) << de.out;
}

}  // namespace
}  // namespace corvane
