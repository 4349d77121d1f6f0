#pragma once
// One SQLite connection with the page's statement rules: every statement of
// the text runs to its end, "$N" parameters take values[N-1], and rows come
// back as JSON objects keyed by column name or alias.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/json.h"
#include "host/core/result.h"

namespace zsw::platform::sql {

struct ExecOutcome {
  int64_t rows_affected = 0;
  int64_t last_insert_id = 0;
};

class Connection {
 public:
  // Opens (creating when missing) the database file at `path`.
  static Result<std::unique_ptr<Connection>> open(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // `values` is a JSON array (null counts as empty) of texts, numbers and nulls.
  Result<ExecOutcome> execute(std::string_view query, const Json& values);
  Result<Json> select(std::string_view query, const Json& values);

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  // Runs each statement of `query`; `rows` (when set) receives every result row.
  Status run(std::string_view query, const Json& values, Json* rows, int64_t* changes);

  sqlite3* db_;
};

}  // namespace zsw::platform::sql
