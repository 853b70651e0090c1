// The databases the score server's tests run on: an SQLite file always, and PostgreSQL
// when run inside tests/net/with_postgres.sh, which starts a cluster of the test's own.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// "sqlite", and "postgresql" when a cluster is there to use.
std::vector<std::string> ScoreBackends();
bool PostgresAvailable();

// A fresh, empty database for one test: a file path, or a URL whose tables go into a
// schema made anew in the test cluster. name may hold any characters.
std::string FreshDatabase(const std::string& backend, const std::string& name);

// The first names of every stored row, oldest first, read straight from the database.
// false when the database cannot be read.
bool StoredFirstNames(const std::string& db, std::vector<std::string>* names);

}  // namespace testing_support
