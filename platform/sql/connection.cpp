/*
 * Wraps an SQLite handle so that a query text with several statements runs one statement after
 * another. All of a text's statements bind their parameters from one JSON array, and result rows
 * become JSON objects. run is the shared loop: it prepares the next statement, binds it through
 * bind_all, steps it to the end and converts rows with row_object. bind_all relies on value_number
 * to pick each parameter's value and on bind_value to convert it. execute and select call run, one
 * counting changes and the other gathering rows. Failures carry SQLite's message for the handle.
 */
#include "platform/sql/connection.h"

#include <limits>

#include "host/text/unicode.h"

namespace zsw::platform::sql {
namespace {

// Finalizing on destruction releases the prepared statement on every early return from run.
struct StatementCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

Error sqlite_error(sqlite3* db) { return Error{sqlite3_errmsg(db)}; }

// The value number a parameter stands for: "?" counts by position, "?N",
// "$N", ":N" and "@N" name value N. Zero when the name is of another form.
size_t value_number(const char* name, int index) {
  // An unnamed "?" has no name, so its SQLite index stands as the value number; the second "?" of
  // a statement takes values[1].
  if (!name) return static_cast<size_t>(index);
  std::string_view n(name);
  if (n.size() < 2) return 0;
  size_t v = 0;
  // The first character is skipped without being checked, so "$2", ":2", "@2" and "?2" all give 2,
  // while ":name" gives 0 at its first letter.
  for (char c : n.substr(1)) {
    // The cap stops the value before it can overflow: once it passes 1,000,000, any further digit
    // makes the result 0, and the parameter is then refused as unsupported.
    if (c < '0' || c > '9' || v > 1'000'000) return 0;
    v = v * 10 + static_cast<size_t>(c - '0');
  }
  // "$0" also comes out as 0 and is refused like a named parameter.
  return v;
}

std::string parameter_label(const char* name, int index) {
  // An unnamed parameter at index 3 is labelled "?3" in messages.
  return name ? std::string(name) : "?" + std::to_string(index);
}

Status bind_value(sqlite3* db, sqlite3_stmt* stmt, int index, const Json& v, const std::string& label) {
  int rc = SQLITE_OK;
  switch (v.type()) {
    case Json::value_t::null:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      // Invalid UTF-8 is replaced lossily before binding. SQLITE_TRANSIENT makes SQLite copy the
      // bytes, since the local string ends with this block.
      std::string text = text::is_valid_utf8(s) ? s : text::to_utf8_lossy(s);
      rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    case Json::value_t::number_integer:
      rc = sqlite3_bind_int64(stmt, index, v.get<int64_t>());
      break;
    case Json::value_t::number_unsigned: {
      auto u = v.get<uint64_t>();
      // SQLite integers are signed 64-bit, so an unsigned value above INT64_MAX, such as 2^63, is
      // bound as a double and loses precision beyond 53 bits.
      rc = u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? sqlite3_bind_int64(stmt, index, static_cast<int64_t>(u))
               : sqlite3_bind_double(stmt, index, static_cast<double>(u));
      break;
    }
    case Json::value_t::number_float:
      rc = sqlite3_bind_double(stmt, index, v.get<double>());
      break;
    case Json::value_t::boolean:
      // Booleans are refused, not converted; the message tells the caller to send 0 or 1 instead.
      return Error{"cannot bind a boolean to " + label + ": pass 0 or 1"};
    case Json::value_t::object:
      return Error{"cannot bind an object to " + label + ": pass text, a number or null"};
    // Arrays land here, along with any JSON type not handled above.
    default:
      return Error{"cannot bind a list to " + label + ": pass text, a number or null"};
  }
  if (rc != SQLITE_OK) return sqlite_error(db);
  return ok_status();
}

Status bind_all(sqlite3* db, sqlite3_stmt* stmt, const Json& values) {
  // Indexes are 1-based and count distinct parameters in order of first appearance. "$2, $1, $2"
  // has a count of 2, with index 1 being "$2"; the value is chosen by the digits, not by the
  // index.
  const int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(stmt, i);
    const std::string label = parameter_label(name, i);
    const size_t n = value_number(name, i);
    if (n == 0) return Error{"unsupported parameter " + label + ": use $1, $2, ..."};
    // Values that no parameter refers to are ignored; only a missing one fails. For example, "$3"
    // with two values reports "2 given".
    if (n > values.size()) {
      return Error{"no value for parameter " + label + ": " + std::to_string(values.size()) + " given"};
    }
    Status s = bind_value(db, stmt, i, values[n - 1], label);
    if (!s.ok()) return s;
  }
  return ok_status();
}

Json column_value(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt, col);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, col);
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      // The text pointer is fetched before the byte count, so the count is of the text form. The
      // explicit length keeps embedded NULs, and a null pointer falls back to an empty string.
      std::string_view s(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
      return text::is_valid_utf8(s) ? std::string(s) : text::to_utf8_lossy(s);
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, col));
      Json bytes = Json::array();
      // Each byte becomes a JSON number from 0 to 255; x'00ff' gives [0,255].
      for (int i = 0, n = sqlite3_column_bytes(stmt, col); i < n; ++i) bytes.push_back(p[i]);
      return bytes;
    }
    default:
      // Reached for SQLITE_NULL.
      return nullptr;
  }
}

Json row_object(sqlite3_stmt* stmt) {
  Json row = Json::object();
  for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
    const char* name = sqlite3_column_name(stmt, c);
    // Assigning by name means a later column with the same name overwrites an earlier one in the
    // object.
    row[name ? name : ""] = column_value(stmt, c);
  }
  return row;
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still leave a handle that carries the message; without one, only the text
    // for the code is available. The handle is closed in both cases.
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return Error{"unable to open database file " + path + ": " + msg};
  }
  return std::unique_ptr<Connection>(new Connection(db));
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Status Connection::run(std::string_view query, const Json& values, Json* rows, int64_t* changes) {
  static const Json kNone = Json::array();
  // Null counts as an empty array, so a query without parameters needs no values. The static array
  // avoids building one on every call.
  const Json& vals = values.is_null() ? kNone : values;
  if (!vals.is_array()) return Error{"values must be a list"};
  const char* p = query.data();
  const char* end = query.data() + query.size();
  while (p < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The length bounds what SQLite reads. Statements earlier in the text have already run when a
    // later one fails to prepare, and their effects remain.
    if (sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &raw, &tail) != SQLITE_OK) return sqlite_error(db_);
    Statement stmt(raw);
    // Without this check, p would never advance past the NUL and the loop would not end.
    if (!stmt && tail == p) break;  // a NUL character ends the text for SQLite
    p = tail;
    if (!stmt) continue;  // white space or a comment
    // Every statement binds from the same array, so in "DELETE ...; INSERT ... $1" any "$1" in
    // either statement takes values[0].
    if (Status s = bind_all(db_, stmt.get(), vals); !s.ok()) return s;
    // Changes are the growth of the connection's running total over this statement, summed across
    // statements: a delete of one row and an insert of one add up to 2.
    const int64_t before = sqlite3_total_changes64(db_);
    for (;;) {
      const int rc = sqlite3_step(stmt.get());
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) return sqlite_error(db_);
      // Rows from every statement of the text go into the one list.
      if (rows) rows->push_back(row_object(stmt.get()));
    }
    if (changes) *changes += sqlite3_total_changes64(db_) - before;
  }
  return ok_status();
}

Result<ExecOutcome> Connection::execute(std::string_view query, const Json& values) {
  ExecOutcome out;
  if (Status s = run(query, values, nullptr, &out.rows_affected); !s.ok()) return Error{s.error()};
  // The last insert rowid belongs to the connection, so it can come from an earlier call. A CREATE
  // INDEX run after inserting ids 1 to 3 still answers 3.
  out.last_insert_id = sqlite3_last_insert_rowid(db_);
  return out;
}

Result<Json> Connection::select(std::string_view query, const Json& values) {
  Json rows = Json::array();
  // Rows gathered before a failing statement are dropped, since only the error is returned.
  if (Status s = run(query, values, &rows, nullptr); !s.ok()) return Error{s.error()};
  return rows;
}

}  // namespace zsw::platform::sql
