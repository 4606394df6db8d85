/*
 * Gives each caller an empty schema of its own on one PostgreSQL server. The first request settles
 * the server's URI, taken from the second line of a state file that is either named by the
 * environment or filled by a start command run here. Later requests reuse that URI. A server
 * started here is stopped by the test environment's teardown.
 */
#include "collector/testing/PostgresCluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>

#include "testing/TempDir.h"

namespace corvane::testing {
namespace {

std::string ReadUri(const std::string& stateFile) {
  std::ifstream in(stateFile);
  std::string folder, uri;
  std::getline(in, folder);
  std::getline(in, uri);
  return uri;
}

// A cluster this process started itself, stopped at the end of its tests.
class OwnCluster : public ::testing::Environment {
 public:
  std::string Start() {
    dir_ = std::make_unique<TempDir>();
    state_ = (*dir_ / "cluster").string();
    const std::string command = std::string("python3 '") + POSTGRES_CLUSTER_SCRIPT + "' start '" + state_ + "' >/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    return ReadUri(state_);
  }
  void TearDown() override {
    // Empty unless Start ran, so a server named by the environment is left running.
    if (state_.empty()) return;
    const std::string command = std::string("python3 '") + POSTGRES_CLUSTER_SCRIPT + "' stop '" + state_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    state_.clear();
  }

 private:
  std::unique_ptr<TempDir> dir_;
  std::string state_;
};

OwnCluster* const ownCluster = static_cast<OwnCluster*>(::testing::AddGlobalTestEnvironment(new OwnCluster));

std::string ServerUri() {
  static std::once_flag once;
  static std::string uri;
  // A failed start is remembered too: later calls get the same empty URI without another try.
  std::call_once(once, [] {
    const char* state = std::getenv("COLLECTOR_POSTGRES_STATE");
    uri = state && *state ? ReadUri(state) : ownCluster->Start();
  });
  return uri;
}

}  // namespace

std::string FreshPostgresDatabase() {
  const std::string uri = ServerUri();
  if (uri.empty()) {
    ADD_FAILURE() << "no PostgreSQL server for the store tests (collector/testing/postgres_cluster.py)";
    return "";
  }
  static std::atomic<int> next{0};
  const std::string schema = "test_" + std::to_string(getpid()) + "_" + std::to_string(next++);
  PGconn* conn = PQconnectdb(uri.c_str());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    // A reused process ID can meet a schema left behind by an earlier run.
    PGresult* r = PQexec(conn, ("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema).c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) ADD_FAILURE() << PQresultErrorMessage(r);
    PQclear(r);
  } else {
    ADD_FAILURE() << "cannot reach the test server: " << PQerrorMessage(conn);
  }
  PQfinish(conn);
  // The %3D is an encoded equals sign; the option makes unqualified names resolve in the new
  // schema. The leading & needs a URI that already has a query part.
  return ok ? uri + "&options=-csearch_path%3D" + schema : "";
}

}  // namespace corvane::testing
