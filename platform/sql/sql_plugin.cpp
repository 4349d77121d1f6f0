/*
 * Keeps one SQLite connection per pair of window label and database URL, each paired with its own
 * serial worker, and routes requests to them. load opens the file and records the handle in the
 * map under the mutex. execute and select look the handle up and queue a job on its worker; the
 * job's answer comes back through the poster. close erases entries, and a Handle's destructor
 * queues the connection's release behind the work already queued. The mutex guards only the map,
 * and jobs reach a loaded connection through its worker.
 */
#include "platform/sql/sql_plugin.h"

#include <filesystem>
#include <system_error>

#include "platform/sql/connection.h"
#include "platform/sql/worker.h"

namespace zsw::platform::sql {

namespace fs = std::filesystem;

// The connection is shared so that queued jobs can keep it alive after the handle leaves the map.
struct SqlPlugin::Handle {
  std::shared_ptr<Connection> connection;
  SerialWorker worker;
  // The connection closes on its worker, after the statements queued before.
  ~Handle() { worker.post([c = std::move(connection)] {}); }
};

Result<std::string> database_path(const std::string& url, const std::string& base_dir) {
  static constexpr std::string_view kScheme = "sqlite:";
  // rfind at position 0 serves as a prefix test.
  if (url.rfind(kScheme, 0) != 0) return Error{"invalid database URL " + url + ": it must begin with sqlite:"};
  std::string rest = url.substr(kScheme.size());
  if (rest.empty()) return Error{"invalid database URL " + url + ": no file named"};
  // ":memory:" is passed as is, so SQLite opens a private in-memory database; no directory is
  // created for it.
  if (rest == ":memory:") return rest;
  // The URL's path is joined to base_dir, and lexically_normal folds ".." parts:
  // "sqlite:sub/../a.db" under "/base" gives "/base/a.db".
  return (fs::path(base_dir) / rest).lexically_normal().string();
}

SqlPlugin::SqlPlugin(std::string base_dir, Poster post) : base_dir_(std::move(base_dir)), post_(std::move(post)) {}
SqlPlugin::~SqlPlugin() = default;

Result<std::unique_ptr<Connection>> SqlPlugin::open(const std::string& db) {
  Result<std::string> path = database_path(db, base_dir_);
  if (!path.ok()) return Error{path.error()};
  if (*path != ":memory:") {
    std::error_code ec;
    // SQLite creates the file but not its directories. This fails when a part of the path is an
    // existing regular file.
    fs::create_directories(fs::path(*path).parent_path(), ec);
    if (ec) return Error{"unable to create the directory of " + *path + ": " + ec.message()};
  }
  return Connection::open(*path);
}

Status SqlPlugin::preload(const std::string& db) {
  Result<std::unique_ptr<Connection>> c = open(db);
  if (!c.ok()) return Error{c.error()};
  // Reading the schema makes SQLite create the file.
  Result<Json> r = (*c)->select("SELECT count(*) FROM sqlite_schema", Json::array());
  if (!r.ok()) return Error{r.error()};
  // The connection is dropped on return, closing the file it created.
  return ok_status();
}

std::shared_ptr<SqlPlugin::Handle> SqlPlugin::find(const std::string& window, const std::string& db) {
  std::lock_guard lk(mu_);
  auto it = handles_.find({window, db});
  return it == handles_.end() ? nullptr : it->second;
}

void SqlPlugin::load(const std::string& window, const std::string& db, Done done) {
  if (find(window, db)) {
    post_([done = std::move(done), db] { done(Json(db)); });
    return;
  }
  // Opening happens outside the lock so a slow open does not hold up lookups for other windows.
  Result<std::unique_ptr<Connection>> c = open(db);
  if (!c.ok()) {
    post_([done = std::move(done), e = c.error()] { done(fail(e)); });
    return;
  }
  auto handle = std::make_shared<Handle>();
  handle->connection = std::move(*c);
  {
    std::lock_guard lk(mu_);
    handles_.emplace(Key{window, db}, std::move(handle));  // a racing load keeps the first
  }
  post_([done = std::move(done), db] { done(Json(db)); });
}

void SqlPlugin::run(const std::string& window, const std::string& db, Done done,
                    std::function<CommandResult(Connection&)> job) {
  // Holding the handle by shared_ptr keeps its worker alive while the job is posted, even if a
  // close erases the map entry meanwhile.
  std::shared_ptr<Handle> h = find(window, db);
  if (!h) {
    post_([done = std::move(done), db] { done(fail("database " + db + " is not loaded")); });
    return;
  }
  // The job captures the connection's shared_ptr and a copy of the poster, so both stay valid if
  // the handle is closed before the job runs. The result is handed to the poster rather than to
  // done directly.
  h->worker.post([conn = h->connection, job = std::move(job), done = std::move(done), post = post_]() mutable {
    CommandResult r = job(*conn);
    post([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
  });
}

void SqlPlugin::execute(const std::string& window, const std::string& db, std::string query, Json values,
                        Done done) {
  run(window, db, std::move(done), [query = std::move(query), values = std::move(values)](Connection& c) {
    Result<ExecOutcome> r = c.execute(query, values);
    if (!r.ok()) return fail(r.error());
    // For example, [3, 3] after inserting three rows into an empty table with an integer primary
    // key.
    return CommandResult(Json::array({r->rows_affected, r->last_insert_id}));
  });
}

void SqlPlugin::select(const std::string& window, const std::string& db, std::string query, Json values,
                       Done done) {
  run(window, db, std::move(done), [query = std::move(query), values = std::move(values)](Connection& c) {
    Result<Json> r = c.select(query, values);
    if (!r.ok()) return fail(r.error());
    // Moving out of the result avoids copying the row list.
    return CommandResult(std::move(r).value());
  });
}

void SqlPlugin::close(const std::string& window, const std::optional<std::string>& db, Done done) {
  bool closed = false;
  {
    std::lock_guard lk(mu_);
    for (auto it = handles_.begin(); it != handles_.end();) {
      // With no db, every handle of the window matches; with one, only the entry of that name
      // matches.
      if (it->first.first == window && (!db || it->first.second == *db)) {
        it = handles_.erase(it);  // the worker finishes queued statements, then the connection closes
        closed = true;
      } else {
        ++it;
      }
    }
  }
  // closed says whether at least one handle was removed, so closing a second time answers false.
  post_([done = std::move(done), closed] { done(Json(closed)); });
}

void SqlPlugin::close_window(const std::string& window) {
  // The answer is discarded, but it still passes through the poster.
  close(window, std::nullopt, [](CommandResult) {});
}

}  // namespace zsw::platform::sql
