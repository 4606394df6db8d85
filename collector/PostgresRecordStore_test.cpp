/*
 * Exercises the PostgreSQL store against a real server, with a new database for each test that
 * needs one. The tests cover several stores opening at once, migration from layout 1, refusal of a
 * newer layout, replacement of bytes that are not UTF-8, and a failed connection. Query looks at
 * and alters the database over its own connection, beside the store under test.
 */
#include "collector/PostgresRecordStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <thread>

#include "collector/RecordStoreColumns.h"
#include "collector/testing/PostgresCluster.h"

namespace corvane {
namespace {

// Where the reads report; the figures read are checked, so a failed read shows.
std::string readError;

// Fields not set here stay empty. Two calls with the same user give equal records, which the store
// takes as duplicates.
QualityRecordFields Rec(const std::string& user) {
  QualityRecordFields f;
  f[FieldIndex("user_name")] = user;
  f[FieldIndex("pop_id")] = "US1001";
  f[FieldIndex("error_code")] = "0";
  f[FieldIndex("dial_start")] = "2026-12-18 10:00:00.05";
  return f;
}

// Gives the first column of a single row, or else the error message, which is empty for a
// successful UPDATE.
std::string Query(const std::string& uri, const char* sql) {
  PGconn* conn = PQconnectdb(uri.c_str());
  PGresult* r = PQexec(conn, sql);
  std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(conn);
  return out;
}

// Collectors on several machines starting at once against a new database.
TEST(PostgresRecordStoreTest, CollectorsStartingTogetherCreateTheLayoutOnce) {
  const std::string uri = testing::FreshPostgresDatabase();
  ASSERT_FALSE(uri.empty());
  std::vector<std::unique_ptr<PostgresRecordStore>> stores(6);
  // Each thread writes just its own element of `stores` and `errors`, so no lock is needed.
  std::vector<std::string> errors(stores.size());
  std::vector<std::thread> starts;
  for (std::size_t i = 0; i < stores.size(); ++i)
    starts.emplace_back([&, i] { stores[i] = PostgresRecordStore::Open(uri, errors[i]); });
  for (auto& t : starts) t.join();
  for (std::size_t i = 0; i < stores.size(); ++i) {
    ASSERT_TRUE(stores[i]) << errors[i];
    EXPECT_TRUE(stores[i]->Add({Rec("ann")}, "/x", "t").ok);
  }
  // All six stores added the same record, so one row remains.
  EXPECT_EQ(stores[0]->Count({}, readError), 1);
  EXPECT_EQ(Query(uri, "SELECT COUNT(*) || ' ' || MAX(version) FROM schema_version"), "1 2");

  // The layout before the client address: migrated at the next start.
  stores.clear();
  // The closing SELECT 1 gives Query its single row.
  Query(uri, "ALTER TABLE records DROP COLUMN client; UPDATE schema_version SET version = 1; SELECT 1");
  {
    std::string error;
    auto migrated = PostgresRecordStore::Open(uri, error);
    ASSERT_TRUE(migrated) << error;
    EXPECT_TRUE(migrated->Add({Rec("bob")}, "/x", "t", "192.0.2.7").ok);
    // Ann's row survived the migration with a NULL client and bob's has an address, which makes
    // two groups.
    EXPECT_EQ(migrated->AccessPointCalls({}, readError).size(), 2u);
    EXPECT_EQ(Query(uri, "SELECT COUNT(*) || ' ' || MAX(version) FROM schema_version"), "1 2");
  }
  Query(uri, "UPDATE schema_version SET version = 99");
  std::string error;
  EXPECT_FALSE(PostgresRecordStore::Open(uri, error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST(PostgresRecordStoreTest, TextThatIsNotUtf8IsKeptReplacedAndStillRecognised) {
  const std::string uri = testing::FreshPostgresDatabase();
  ASSERT_FALSE(uri.empty());
  std::string error;
  auto store = PostgresRecordStore::Open(uri, error);
  ASSERT_TRUE(store) << error;
  // The literal is split because "\xFFb" would read as one hex escape, and the length of 5 keeps
  // the NUL inside the string.
  auto odd = Rec(std::string("a\xFF" "b\0c", 5));
  AddResult r = store->Add({odd}, "/\xC3", "t");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(store->Add({odd}, "/\xC3", "t").duplicates, 1);
  std::string user, path;
  store->ForEachRecord(
      {},
      [&](const StoredRecord& s) {
        user = s.fields[FieldIndex("user_name")];
        path = s.path;
        return true;
      },
      readError);
  EXPECT_EQ(user, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
  EXPECT_EQ(path, "/\xEF\xBF\xBD");
}

TEST(PostgresRecordStoreTest, AnUnreachableServerIsAnError) {
  std::string error;
  // A host starting with a slash names a Unix socket directory, so this fails without using the
  // network.
  EXPECT_FALSE(PostgresRecordStore::Open("postgresql:///none?host=/nonexistent&connect_timeout=2", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace corvane
