#pragma once
// The page's SQL access: one connection per window and database name, each
// with a worker thread of its own, so a statement waiting for another
// window's lock never blocks the UI, and the pragmas a window sets on its
// handle hold for its later statements. Answers are handed to `post`, which
// runs them on the main loop.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "host/core/json.h"
#include "host/core/result.h"

namespace zsw::platform::sql {

class Connection;
class SerialWorker;

using Done = std::function<void(CommandResult)>;
using Poster = std::function<void(std::function<void()>)>;

// The file a database URL names: "sqlite:" and a path, relative paths being
// taken from `base_dir`.
Result<std::string> database_path(const std::string& url, const std::string& base_dir);

class SqlPlugin {
 public:
  SqlPlugin(std::string base_dir, Poster post);
  ~SqlPlugin();

  // Answers the name the database is kept under (the URL as given).
  void load(const std::string& window, const std::string& db, Done done);
  // Answers [rows affected, last insert id].
  void execute(const std::string& window, const std::string& db, std::string query, Json values, Done done);
  // Answers the rows as a list of objects.
  void select(const std::string& window, const std::string& db, std::string query, Json values, Done done);
  // Closes the window's connection to `db`, or all of them; answers whether one was open.
  void close(const std::string& window, const std::optional<std::string>& db, Done done);
  // Drops every connection of a window that went away.
  void close_window(const std::string& window);

  // Creates the directory and the file of a database before any window loads it.
  Status preload(const std::string& db);

 private:
  struct Handle;
  using Key = std::pair<std::string, std::string>;  // window label, database name

  std::shared_ptr<Handle> find(const std::string& window, const std::string& db);
  void run(const std::string& window, const std::string& db, Done done,
           std::function<CommandResult(Connection&)> job);
  Result<std::unique_ptr<Connection>> open(const std::string& db);

  std::string base_dir_;
  Poster post_;
  std::mutex mu_;
  std::map<Key, std::shared_ptr<Handle>> handles_;
};

}  // namespace zsw::platform::sql
