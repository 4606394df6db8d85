/*
 * Checks the provider database through its public calls: Parse on XML in memory, Load on files,
 * FindCountry, and MergeBundle. The parsing, loading and merging tests share one small document,
 * kDatabase, so a change to it shifts the counts, names and indexes they expect. Each of them
 * builds its own database from it, because a merge changes the database in place. The last test
 * reads the installed database instead, so it depends on the machine and checks loose bounds
 * rather than exact contents.
 */
#include "mobile/MobileProviders.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "testing/TempDir.h"

namespace corvane {
namespace {

// The database's shapes in small: names in several languages, elements that
// are skipped though they hold <name>s of their own, an operator with GSM and
// CDMA, and a country named twice.
constexpr const char kDatabase[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE serviceproviders SYSTEM "serviceproviders.2.dtd">
<serviceproviders format="2.0">
<country code="DE">
  <name xml:lang="fr">Allemagne</name>
  <name>Germany</name>
  <provider primary="true">
    <name xml:lang="de">Netz Eins</name>
    <name> Netz One </name>
    <gsm>
      <network-id mcc="262" mnc="01"/>
      <network-id mcc="262" mnc="06"/>
      <voicemail>3311</voicemail>
      <balance-check><name>not the operator</name><ussd>*100#</ussd></balance-check>
      <apn value="internet.one">
        <plan type="postpaid"/>
        <usage type="internet"/>
        <name>One Web</name>
        <username>one</username>
        <password>secret &amp; more</password>
        <authentication method="chap"/>
        <dns>10.0.0.1</dns>
        <dns>10.0.0.2</dns>
        <mmsc>http://mms.one/</mmsc>
      </apn>
      <apn value="mms.one"><usage type="mms"/></apn>
    </gsm>
    <cdma>
      <name>One CDMA</name>
      <username>c</username>
      <password>p</password>
      <dns>10.1.0.1</dns>
      <sid value="16420"/>
      <sid value="16440"/>
    </cdma>
  </provider>
</country>
<country code="at">
  <name>Austria</name>
  <provider><name>Alps</name><gsm><apn value="web.alps"><name>Alps <b>Web</b> Plan</name></apn></gsm></provider>
</country>
<country code="de">
  <provider><name>Reseller</name><gsm><network-id mcc="262" mnc="01"/></gsm></provider>
</country>
</serviceproviders>
)";

TEST(MobileProviders, ReadsCountriesOperatorsApnsAndCdmaAndSkipsTheRest) {
  std::string error;
  auto db = MobileProviders::Parse(kDatabase, error);
  // Ends the test on a refused file, since every check below dereferences db, which would then be
  // empty.
  ASSERT_TRUE(db) << error;
  // Three <country> elements give two countries, because "DE" and "de" count as the same code.
  ASSERT_EQ(db->countries.size(), 2u);
  EXPECT_EQ(db->countries[0].code, "at");  // ordered by code

  // The mixed case matches neither spelling in the file, "DE" or "de", so the lookup has to ignore
  // case.
  const MobileCountry* de = db->FindCountry("De");
  ASSERT_NE(de, nullptr);
  // The French name stands first in the file, yet the one without xml:lang wins.
  EXPECT_EQ(de->name, "Germany");
  ASSERT_EQ(de->operators.size(), 2u);  // the second <country code="de"> adds its operator
  EXPECT_EQ(de->operators[1].name, "Reseller");
  EXPECT_FALSE(de->operators[1].primary);

  const MobileOperator& one = de->operators[0];
  // Covers two rules at once: the German name before it is passed over, and the blanks around "
  // Netz One " are trimmed.
  EXPECT_EQ(one.name, "Netz One");
  EXPECT_TRUE(one.primary);
  // Parsing alone leaves the mark unset; it appears once a bundle is merged.
  EXPECT_FALSE(one.fromBundle);
  ASSERT_EQ(one.networks.size(), 2u);
  EXPECT_EQ(one.networks[1].mcc, "262");
  // The codes stay text, because as a number "06" would lose its leading zero.
  EXPECT_EQ(one.networks[1].mnc, "06");
  ASSERT_EQ(one.apns.size(), 2u);
  const MobileApn& web = one.apns[0];
  EXPECT_EQ(web.apn, "internet.one");
  EXPECT_EQ(web.name, "One Web");
  EXPECT_EQ(web.plan, "postpaid");
  EXPECT_EQ(web.usage, "internet");
  EXPECT_EQ(web.username, "one");
  // The predefined &amp; is decoded to "&"; the refusal of entities concerns those a file declares
  // itself.
  EXPECT_EQ(web.password, "secret & more");
  EXPECT_EQ(web.authentication, "chap");
  EXPECT_EQ(web.dns, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(one.apns[1].apn, "mms.one");
  EXPECT_EQ(one.apns[1].usage, "mms");
  // An APN without a <name> keeps an empty one and does not borrow the operator's.
  EXPECT_EQ(one.apns[1].name, "");
  ASSERT_TRUE(one.cdma);
  EXPECT_EQ(one.cdma->name, "One CDMA");
  EXPECT_EQ(one.cdma->username, "c");
  EXPECT_EQ(one.cdma->password, "p");
  EXPECT_EQ(one.cdma->dns, std::vector<std::string>{"10.1.0.1"});
  EXPECT_EQ(one.cdma->sids, (std::vector<std::string>{"16420", "16440"}));

  // Markup inside a text is left out, its own text with it.
  EXPECT_EQ(db->countries[0].operators[0].apns[0].name, "Alps  Plan");
  // "fr" occurs in the document as a language of a name, which must not make it a country.
  EXPECT_EQ(db->FindCountry("fr"), nullptr);
  // The whole code has to match, so "deu" does not find "de" by its first two letters.
  EXPECT_EQ(db->FindCountry("deu"), nullptr);
}

TEST(MobileProviders, RefusesABadFileWithWhereAndWhy) {
  struct Case {
    const char* xml;
    const char* where;  // the error's start
    const char* why;    // a part of it
  } cases[] = {
      {"", "1:1: ", "no element found"},
      {"<serviceproviders><country code=\"de\">", "1:", "no element found"},
      {"<serviceproviders>\n<country code=\"de\"></provider>", "2:", "mismatched tag"},
      {"<providers/>", "1:1: ", "<providers>, not <serviceproviders>"},
      {"<serviceproviders>\n<country><name>X</name></country></serviceproviders>", "2:1: ", "two-letter code"},
      {"<serviceproviders><country code=\"d1\"/></serviceproviders>", "1:", "two-letter code"},
      {"<serviceproviders><country code=\"de\"><provider><gsm><apn/></gsm></provider></country></serviceproviders>",
       "1:", "<apn> without a value"},
      {"<serviceproviders><country code=\"de\"><provider><gsm><network-id mcc=\"262\"/></gsm></provider></country>"
       "</serviceproviders>",
       "1:", "<network-id> without mcc and mnc"},
      // An entity that would grow a billion times as it expands.
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE s [\n<!ENTITY a \"aaaaaaaaaa\">\n<!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n"
       "<serviceproviders>&b;</serviceproviders>",
       "3:", "declares an entity"},
      {"<serviceproviders>&undefined;</serviceproviders>", "1:", "undefined entity"},
      {"<serviceproviders>\x01</serviceproviders>", "1:", "not well-formed"},
  };
  // The checks in this loop are EXPECTs, so one failing case does not hide the later ones; each
  // prints its XML, as all cases fail on the same source lines.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(MobileProviders::Parse(c.xml, error)) << c.xml;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "2:1: " pins line and column, while "1:" leaves the column open.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.xml << "\n" << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.xml << "\n" << error;
  }
}

TEST(MobileProviders, LoadNamesTheFileThatIsMissingUnreadableOrBad) {
  testing::TempDir dir;
  const auto bad = dir.Write("bad.xml", "<serviceproviders>\n<country code=\"de\">\n</serviceproviders>\n");
  struct Case {
    std::filesystem::path path;
    std::string error;
  } cases[] = {
      {dir / "missing.xml", "cannot read " + (dir / "missing.xml").string() + ": No such file or directory"},
      {dir.path(), dir.path().string() + " is not a file"},
      {bad, bad.string() + ":3:3: mismatched tag"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(MobileProviders::Load(c.path, error)) << c.path;
    // Compared whole, unlike the parse errors above, so the path, the punctuation and the system's
    // wording all count.
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  auto good = MobileProviders::Load(dir.Write("good.xml", kDatabase), error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ(good->countries.size(), 2u);
}

TEST(MobileProviders, TheBundleReplacesOperatorsByNameAndAddsTheOthers) {
  std::string error;
  auto db = MobileProviders::Parse(kDatabase, error);
  ASSERT_TRUE(db) << error;
  auto bundle = MobileProviders::Parse(R"(<serviceproviders format="2.0">
<country code="de">
  <name>Deutschland</name>
  <provider><name>NETZ ONE</name><gsm><apn value="corp.one"><username>corp</username></apn></gsm></provider>
  <provider><name>Roam Partner</name><gsm><apn value="roam"/></gsm></provider>
</country>
<country code="ch"><name>Switzerland</name><provider><name>Berg</name></provider></country>
</serviceproviders>)",
                                       error);
  ASSERT_TRUE(bundle) << error;
  // Changes db in place and only reads the bundle.
  db->MergeBundle(*bundle);

  // "at" and "de" from the database, plus "ch", which only the bundle has.
  ASSERT_EQ(db->countries.size(), 3u);
  EXPECT_EQ(db->countries[1].code, "ch");  // still ordered by code
  ASSERT_EQ(db->countries[1].operators.size(), 1u);
  EXPECT_TRUE(db->countries[1].operators[0].fromBundle);

  // Looked up after the merge, because "ch" moves "de" from index 1 to 2 and a pointer taken
  // earlier would no longer refer to it.
  const MobileCountry* de = db->FindCountry("de");
  ASSERT_NE(de, nullptr);
  EXPECT_EQ(de->name, "Germany");  // the database's name stays
  // Two operators from the database and one new one: "NETZ ONE" takes the place of "Netz One" and
  // adds nothing to the count.
  ASSERT_EQ(de->operators.size(), 3u);
  // Replaced whole, in its place: the database's networks and CDMA go with it.
  EXPECT_EQ(de->operators[0].name, "NETZ ONE");
  EXPECT_TRUE(de->operators[0].fromBundle);
  EXPECT_TRUE(de->operators[0].networks.empty());
  EXPECT_FALSE(de->operators[0].cdma);
  ASSERT_EQ(de->operators[0].apns.size(), 1u);
  EXPECT_EQ(de->operators[0].apns[0].username, "corp");
  EXPECT_EQ(de->operators[1].name, "Reseller");
  // The bundle does not name this operator, so it stays unmarked although its country was merged.
  EXPECT_FALSE(de->operators[1].fromBundle);
  EXPECT_EQ(de->operators[2].name, "Roam Partner");
  EXPECT_TRUE(de->operators[2].fromBundle);
}

// The distribution's package is a dependency (scripts/setup installs it).
TEST(MobileProviders, ReadsTheInstalledDatabase) {
  std::string error;
  auto db = MobileProviders::Load(MobileProviders::kDatabasePath, error);
  ASSERT_TRUE(db) << error;
  EXPECT_GT(db->countries.size(), 100u);
  const MobileCountry* de = db->FindCountry("de");
  ASSERT_NE(de, nullptr);
  EXPECT_FALSE(de->name.empty());
  // Summed over the country, since a single operator may list no APN.
  std::size_t apns = 0;
  for (const MobileOperator& op : de->operators) {
    EXPECT_FALSE(op.name.empty());
    apns += op.apns.size();
  }
  EXPECT_GT(apns, 0u);
}

}  // namespace
}  // namespace corvane
