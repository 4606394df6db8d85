#pragma once

#include <string>

namespace corvane::testing {

// The PostgreSQL server of the record store tests: the one the test run's
// fixture started (its state file in COLLECTOR_POSTGRES_STATE), else one
// started by postgres_cluster.py for this process on first use and stopped
// when the process's tests end.
//
// A fresh, empty schema on that server, as the connection URI a store
// opens; "" (with the test failed) when the server cannot be had.
std::string FreshPostgresDatabase();

}  // namespace corvane::testing
