/*
 * Drives SqlPlugin end to end against real files in a temporary directory for each test. The
 * fixture's poster runs every answer at once, and wait blocks on a promise until Done fires, so
 * each request finishes before the next one starts. The helpers send load, execute and select to
 * "sqlite:zsw.db". The cases cover URL checks, parameter numbering and refusals, result value
 * types, multi-statement execution with change counts, SQLite's error messages, one connection per
 * window, write-lock contention between windows and preloading.
 */
#include "platform/sql/sql_plugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

namespace zsw::platform::sql {
namespace {

namespace fs = std::filesystem;

class SqlPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs and tests apart. The directory is removed first to
    // clear anything left from an earlier run.
    dir_ = fs::temp_directory_path() / ("zsw-sql-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    // The poster calls f inline, so Done runs on the worker thread for statements and on the
    // calling thread for load and close.
    plugin_ = std::make_unique<SqlPlugin>(dir_.string(), [](std::function<void()> f) { f(); });
  }
  void TearDown() override {
    // The plugin is destroyed before the directory is removed, so its handles are released first.
    plugin_.reset();
    fs::remove_all(dir_);
  }

  template <class Fn>
  CommandResult wait(Fn start) {
    // The promise sits behind a shared_ptr because Done is a std::function, which must be
    // copyable, while a promise can only be moved.
    auto p = std::make_shared<std::promise<CommandResult>>();
    auto f = p->get_future();
    start([p](CommandResult r) { p->set_value(std::move(r)); });
    // Blocks the test thread until Done fires, on whatever thread that happens.
    return f.get();
  }
  CommandResult load(const std::string& w, const std::string& db = "sqlite:zsw.db") {
    return wait([&](Done d) { plugin_->load(w, db, std::move(d)); });
  }
  CommandResult exec(const std::string& w, const std::string& q, Json values = Json::array()) {
    return wait([&](Done d) { plugin_->execute(w, "sqlite:zsw.db", q, std::move(values), std::move(d)); });
  }
  CommandResult select(const std::string& w, const std::string& q, Json values = Json::array()) {
    return wait([&](Done d) { plugin_->select(w, "sqlite:zsw.db", q, std::move(values), std::move(d)); });
  }
  Json rows(const std::string& w, const std::string& q, Json values = Json::array()) {
    CommandResult r = select(w, q, std::move(values));
    EXPECT_TRUE(r.ok()) << q << ": " << (r.ok() ? "" : r.error());
    // A failed select yields a null Json, so the caller's comparison also fails.
    return r.ok() ? *r : Json();
  }
  void ok(const std::string& w, const std::string& q, Json values = Json::array()) {
    CommandResult r = exec(w, q, std::move(values));
    // ASSERT_TRUE returns only from this helper; the calling test goes on after the failure is
    // recorded.
    ASSERT_TRUE(r.ok()) << q << ": " << r.error();
  }

  fs::path dir_;
  std::unique_ptr<SqlPlugin> plugin_;
};

TEST_F(SqlPluginTest, LoadCreatesTheFileInTheBaseDirectoryAndAnswersItsName) {
  CommandResult r = load("main");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, "sqlite:zsw.db");
  ok("main", "CREATE TABLE t (x)");
  EXPECT_TRUE(fs::exists(dir_ / "zsw.db"));
  // The second load finds the existing handle and answers the same name.
  EXPECT_EQ(*load("main"), "sqlite:zsw.db");  // a second load keeps the handle

  EXPECT_EQ(load("main", "zsw.db").error(), "invalid database URL zsw.db: it must begin with sqlite:");
  EXPECT_EQ(load("main", "sqlite:").error(), "invalid database URL sqlite:: no file named");
  // "quickchat" never loaded the database, so run answers at once without any worker.
  EXPECT_EQ(exec("quickchat", "SELECT 1").error(), "database sqlite:zsw.db is not loaded");
  EXPECT_EQ(database_path("sqlite:sub/../a.db", "/base").value(), "/base/a.db");
}

TEST_F(SqlPluginTest, BindsEachNumberedParameterToItsValueWhereverItStands) {
  ASSERT_TRUE(load("main").ok());
  ok("main", "CREATE TABLE t (a TEXT, b TEXT, c TEXT)");
  // "$2" appears first: SQLite numbers parameters by first appearance, the page by their digits.
  ok("main", "INSERT INTO t (a, b, c) VALUES ($2, $1, $2)", {"one", "two"});
  // SQLite gives the repeated "$1" a single index, so one value serves both places.
  EXPECT_EQ(rows("main", "SELECT a, b, c FROM t WHERE a = $1 AND c = $1", {"two"}),
            Json::parse(R"([{"a":"two","b":"one","c":"two"}])"));
  // The prefix character is not checked, so ?2, :1 and @2 pick values 2, 1 and 2, which are 20, 10
  // and 20.
  EXPECT_EQ(rows("main", "SELECT ?2 AS x, :1 AS y, @2 AS z", {10, 20}), Json::parse(R"([{"x":20,"y":10,"z":20}])"));

  struct Bad {
    Json values;
    std::string error;
  };
  // Each entry fails before any statement steps, so none inserts a row; the count of 1 at the end
  // confirms this.
  const Bad bad[] = {
      {Json::array({true}), "cannot bind a boolean to $1: pass 0 or 1"},
      {Json::array({Json::object({{"k", 1}})}), "cannot bind an object to $1: pass text, a number or null"},
      {Json::array({Json::array({1})}), "cannot bind a list to $1: pass text, a number or null"},
      {Json::array(), "no value for parameter $1: 0 given"},
      {Json::object(), "values must be a list"},
  };
  for (const Bad& b : bad) {
    CommandResult r = exec("main", "INSERT INTO t (a) VALUES ($1)", b.values);
    ASSERT_FALSE(r.ok()) << b.values.dump();
    EXPECT_EQ(r.error(), b.error);
  }
  // ":name" has no digits, so value_number gives 0 and the parameter is refused even though a
  // value is given.
  EXPECT_EQ(exec("main", "SELECT :name", {1}).error(), "unsupported parameter :name: use $1, $2, ...");
  EXPECT_EQ(rows("main", "SELECT count(*) AS n FROM t"), Json::parse(R"([{"n":1}])"));
}

TEST_F(SqlPluginTest, AnswersRowsByColumnNameOrAliasWithSqliteTypes) {
  ASSERT_TRUE(load("main").ok());
  ok("main", "CREATE TABLE v (id INTEGER PRIMARY KEY, t TEXT, i INTEGER, r REAL, n TEXT)");
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. It comes back unchanged
  // because it is bound and read as a 64-bit integer. nullptr binds NULL.
  ok("main", "INSERT INTO v (t, i, r, n) VALUES ($1, $2, $3, $4)", {"æøå ✓", 9007199254740993LL, 2.5, nullptr});
  // Column n is left out, so it is NULL in the second row.
  ok("main", "INSERT INTO v (t, i, r) VALUES ($1, $2, $3)", {"", -1, 1e300});
  // COUNT(*) OVER () repeats the total of 2 on each row, under the lowercase alias "total".
  EXPECT_EQ(rows("main", "SELECT t, i, r, n, COUNT(*) OVER () as total FROM v ORDER BY id"),
            Json::parse(R"([{"t":"æøå ✓","i":9007199254740993,"r":2.5,"n":null,"total":2},
                            {"t":"","i":-1,"r":1e300,"n":null,"total":2}])"));
  // No matching rows gives an empty list, not null.
  EXPECT_EQ(rows("main", "SELECT id FROM v WHERE id > 99"), Json::array());
  // Text that is not UTF-8 comes out with replacement characters; blobs as bytes.
  EXPECT_EQ(rows("main", "SELECT CAST(x'66ff6f' AS TEXT) AS s, x'00ff' AS b"),
            Json::parse(R"([{"s":"f\ufffdo","b":[0,255]}])"));
  // A later column of the same name wins.
  EXPECT_EQ(rows("main", "SELECT 1 AS a, 2 AS a"), Json::parse(R"([{"a":2}])"));
}

TEST_F(SqlPluginTest, ExecuteRunsStatementsToTheEndAndCountsChanges) {
  ASSERT_TRUE(load("main").ok());
  // A pragma answers a row; execute still succeeds.
  EXPECT_EQ(*exec("main", "PRAGMA journal_mode = WAL"), Json::array({0, 0}));
  EXPECT_EQ(rows("main", "PRAGMA journal_mode"), Json::parse(R"([{"journal_mode":"wal"}])"));
  ok("main", "CREATE TABLE t (id INTEGER PRIMARY KEY, x)");
  // Three rows changed, and the last one got id 3.
  EXPECT_EQ(*exec("main", "INSERT INTO t (x) VALUES (1), (2), (3)"), Json::array({3, 3}));
  // Creating an index changes no rows, so the last insert id is still 3 from the previous call.
  EXPECT_EQ(*exec("main", "CREATE INDEX ix ON t (x)"), Json::array({0, 3}));
  // Of x values 1, 2 and 3, the two rows with x >= 2 change and become 12 and 13.
  EXPECT_EQ(*exec("main", "UPDATE t SET x = x + $1 WHERE x >= $2", {10, 2}), Json::array({2, 3}));
  // Both statements bind from {7}. The delete removes id 1 and the insert adds id 4, for 1 + 1 = 2
  // changes and a last id of 4.
  EXPECT_EQ(*exec("main", "DELETE FROM t WHERE id = 1; INSERT INTO t (x) VALUES ($1);", {7}),
            Json::array({2, 4}));
  EXPECT_EQ(rows("main", "SELECT x FROM t ORDER BY id"), Json::parse(R"([{"x":12},{"x":13},{"x":7}])"));
  // Comments and white space between statements are skipped; a NUL character ends the text.
  EXPECT_EQ(rows("main", "SELECT 1 AS a; -- done\n  "), Json::parse(R"([{"a":1}])"));
  // The length of 28 keeps the NUL inside the string. The text after the NUL never runs, so only b
  // comes back.
  EXPECT_EQ(rows("main", std::string("SELECT 2 AS b;\0SELECT 3 AS c", 28)), Json::parse(R"([{"b":2}])"));
}

TEST_F(SqlPluginTest, FailuresAnswerSqlitesMessage) {
  ASSERT_TRUE(load("main").ok());
  ok("main", "CREATE TABLE u (id TEXT PRIMARY KEY, name TEXT NOT NULL)");
  ok("main", "INSERT INTO u VALUES ($1, $2)", {"a", "Ada"});
  // The repeated id "a" breaks the primary key, and SQLite's text comes through unchanged.
  EXPECT_EQ(exec("main", "INSERT INTO u VALUES ($1, $2)", {"a", "Bob"}).error(), "UNIQUE constraint failed: u.id");
  EXPECT_EQ(exec("main", "INSERT INTO u VALUES ($1, $2)", {"b", nullptr}).error(),
            "NOT NULL constraint failed: u.name");
  EXPECT_EQ(select("main", "SELECT nope FROM u").error(), "no such column: nope");
  EXPECT_EQ(select("main", "SELECT * FROM missing").error(), "no such table: missing");
  // The cut-off statement fails while being prepared.
  EXPECT_EQ(exec("main", "INSERT INTO").error(), "incomplete input");
  // The failed statements left only the first row.
  EXPECT_EQ(rows("main", "SELECT name FROM u"), Json::parse(R"([{"name":"Ada"}])"));
}

TEST_F(SqlPluginTest, EachWindowHasItsOwnConnectionOnTheOneFile) {
  ASSERT_TRUE(load("main").ok());
  ASSERT_TRUE(load("quickchat").ok());
  // WAL mode is stored in the database file, so it holds for the other window's connection as
  // well.
  ok("main", "PRAGMA journal_mode = WAL");
  ok("main", "CREATE TABLE c (id TEXT PRIMARY KEY)");
  ok("main", "CREATE TABLE m (id TEXT, conv_id TEXT REFERENCES c (id))");
  ok("main", "INSERT INTO c VALUES ('one')");
  // Both connections open the same file, so quickchat sees the row main committed.
  EXPECT_EQ(rows("quickchat", "SELECT id FROM c"), Json::parse(R"([{"id":"one"}])"));
  ok("quickchat", "INSERT INTO c VALUES ('two')");
  EXPECT_EQ(rows("main", "SELECT count(*) AS n FROM c"), Json::parse(R"([{"n":2}])"));

  // A pragma set through one window's handle holds for its later statements only.
  ok("main", "PRAGMA foreign_keys = ON");
  // foreign_keys is set per connection: main refuses the dangling reference, while quickchat,
  // which never set it, accepts it.
  EXPECT_EQ(exec("main", "INSERT INTO m VALUES ('x', 'nowhere')").error(), "FOREIGN KEY constraint failed");
  EXPECT_TRUE(exec("quickchat", "INSERT INTO m VALUES ('y', 'nowhere')").ok());

  // Closing one window's handle leaves the other's.
  EXPECT_EQ(*wait([&](Done d) { plugin_->close("quickchat", std::nullopt, std::move(d)); }), true);
  EXPECT_EQ(*wait([&](Done d) { plugin_->close("quickchat", std::string("sqlite:zsw.db"), std::move(d)); }), false);
  EXPECT_EQ(exec("quickchat", "SELECT 1").error(), "database sqlite:zsw.db is not loaded");
  // The one row is quickchat's insert from before its close; main's insert failed.
  EXPECT_EQ(rows("main", "SELECT count(*) AS n FROM m"), Json::parse(R"([{"n":1}])"));
}

TEST_F(SqlPluginTest, AWriteLockHeldByOneWindowMakesTheOtherWaitOrFail) {
  ASSERT_TRUE(load("main").ok());
  ASSERT_TRUE(load("quickchat").ok());
  ok("main", "PRAGMA journal_mode = WAL");
  ok("main", "CREATE TABLE t (x)");
  ok("main", "INSERT INTO t VALUES (1)");
  // The transaction stays open across calls because main's connection lives on in its handle.
  ok("main", "BEGIN IMMEDIATE");
  ok("main", "INSERT INTO t VALUES (2)");

  // Under WAL the other window still reads the committed rows.
  EXPECT_EQ(rows("quickchat", "SELECT count(*) AS n FROM t"), Json::parse(R"([{"n":1}])"));
  // Without a busy time-out its write fails at once with SQLite's busy error.
  EXPECT_EQ(exec("quickchat", "INSERT INTO t VALUES (3)").error(), "database is locked");

  // With one, it waits on its own worker until the lock is released.
  ok("quickchat", "PRAGMA busy_timeout = 10000");
  // The request is started without waiting. Its worker waits on the lock while the test thread
  // goes on to commit on main.
  auto p = std::make_shared<std::promise<CommandResult>>();
  auto waiting = p->get_future();
  plugin_->execute("quickchat", "sqlite:zsw.db", "INSERT INTO t VALUES (4)", Json::array(),
                   [p](CommandResult r) { p->set_value(std::move(r)); });
  // COMMIT runs on main's own worker, so it is not queued behind quickchat's waiting insert. Once
  // the lock is released, that insert completes.
  ok("main", "COMMIT");
  CommandResult r = waiting.get();
  ASSERT_TRUE(r.ok()) << r.error();
  // Value 3 was refused, so the rows are 1, 2 and 4.
  EXPECT_EQ(rows("main", "SELECT x FROM t ORDER BY rowid"), Json::parse(R"([{"x":1},{"x":2},{"x":4}])"));
}

TEST_F(SqlPluginTest, PreloadCreatesDirectoryAndFile) {
  // Both missing parent directories are created before SQLite makes the file.
  ASSERT_TRUE(plugin_->preload("sqlite:deep/er/zsw.db").ok());
  EXPECT_TRUE(fs::exists(dir_ / "deep/er/zsw.db"));
  fs::create_directories(dir_);
  // A regular file named blocker stands where a directory is needed, so create_directories fails
  // before any open is tried.
  std::ofstream(dir_ / "blocker") << "x";
  Status s = plugin_->preload("sqlite:blocker/zsw.db");
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().find("unable to create the directory of"), std::string::npos) << s.error();
}

}  // namespace
}  // namespace zsw::platform::sql
