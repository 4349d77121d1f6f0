// These tests talk to the Secret Service of the session they run in (the test
// runner starts a D-Bus session with an unlocked gnome-keyring), or to
// services of their own on a private bus. Every wait for an answer has a
// time-out: a locked collection would otherwise wait for an unlock prompt
// that nobody answers.
#include "host/local/credentials.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/dispatch/dispatcher.h"
#include "host/local/testing/process.h"
#include "host/testing/temp_dir.h"

namespace zsw::local {
namespace {

using zsw::testing::EnvChanges;
using zsw::testing::TempDir;
using zsw::testing::run_program;
using zsw::testing::ServiceProcess;

// Long enough for a slow store; the limit exists so that a locked collection fails the test
// instead of hanging it.
constexpr auto kAnswerTimeout = std::chrono::seconds(60);

// Collects the single answer a command gives and lets the test thread block until it arrives.
// resolve or reject may run on the credential code's queue thread rather than the test's.
class Answer : public Responder {
 public:
  void resolve(Json v) override { set(std::move(v), std::nullopt); }
  void reject(std::string e) override { set(nullptr, std::move(e)); }

  // The answer: the value, or "error: " and the text.
  std::string wait() {
    std::unique_lock lk(mu_);
    // The predicate form also covers an answer that arrived before the wait began.
    if (!cv_.wait_for(lk, kAnswerTimeout, [&] { return done_; })) {
      return "no answer from the secret store (is the collection locked?)";
    }
    // Values are rendered as compact JSON, so a null result reads "null" and a string comes back
    // quoted and escaped.
    return error_ ? "error: " + *error_ : dump_compact(value_);
  }

 private:
  // Value, error and the done flag change together under the lock before any waiter is woken.
  void set(Json v, std::optional<std::string> e) {
    std::lock_guard lk(mu_);
    value_ = std::move(v);
    error_ = std::move(e);
    done_ = true;
    cv_.notify_all();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  Json value_;
  std::optional<std::string> error_;
};

// A false return means no handler answers to the command name. Otherwise the handler replies
// through the shared Answer, which the shared_ptr keeps alive until it does.
std::string call(const std::string& command, Json args) {
  auto answer = std::make_shared<Answer>();
  if (!invoke_handler(Call{command, std::move(args), "main", answer})) return "not a command";
  return answer->wait();
}

std::string store(const std::string& key, const std::string& value) {
  return call("store_credential", {{"key", key}, {"value", value}});
}
std::string get(const std::string& key) { return call("get_credential", {{"key", key}}); }
std::string del(const std::string& key) { return call("delete_credential", {{"key", key}}); }
// Expected strings go through the same rendering as wait, so quoting and escapes match.
std::string quoted(const std::string& s) { return dump_compact(Json(s)); }

// A key no other test (or run) uses, removed again at the end of the test.
class CredentialStore : public ::testing::Test {
 protected:
  // The process id and test name keep keys apart between runs and between tests, and every key
  // handed out is remembered for TearDown.
  std::string key(const std::string& suffix = "") {
    std::string k = "zsw-test-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
    keys_.push_back(k);
    return k;
  }
  // Records keys derived from key() and then altered, so they are deleted too.
  void track(const std::string& k) { keys_.push_back(k); }
  void TearDown() override {
    // Results are ignored; deleting a key that has no item answers null anyway.
    for (const auto& k : keys_) del(k);
  }

 private:
  std::vector<std::string> keys_;
};

// Reading and deleting a key with no item both answer null, before the item exists and after it is
// gone.
TEST_F(CredentialStore, StoresReadsOverwritesAndDeletes) {
  const std::string k = key();
  EXPECT_EQ(get(k), "null");
  EXPECT_EQ(del(k), "null");
  EXPECT_EQ(store(k, "first"), "null");
  EXPECT_EQ(get(k), quoted("first"));
  EXPECT_EQ(store(k, "second"), "null");
  EXPECT_EQ(get(k), quoted("second"));
  EXPECT_EQ(del(k), "null");
  EXPECT_EQ(get(k), "null");
  EXPECT_EQ(del(k), "null");
}

TEST_F(CredentialStore, ValuesComeBackExactlyAsStored) {
  // Covers an empty value, surrounding whitespace, non-ASCII text, an embedded NUL (built with an
  // explicit length) and two spellings of é that must not be turned into each other.
  const std::string values[] = {"", "  padded\tvalue\r\n ", "ÆØÅ æøå 😀", std::string("a\0b", 3), "e\u0301 vs \u00e9"};
  const std::string k = key();
  for (const auto& v : values) {
    EXPECT_EQ(store(k, v), "null");
    EXPECT_EQ(get(k), quoted(v));
  }
}

TEST_F(CredentialStore, ValueLimitIs2560BytesAsUtf16) {
  const std::string emoji = "😀";  // two UTF-16 code units
  std::string emojis_1280;
  // 640 four-byte emoji are 1280 UTF-16 code units, or 2560 bytes: exactly at the limit.
  for (int i = 0; i < 640; ++i) emojis_1280 += emoji;
  // Dropping one emoji (two units) and adding three é (one unit each) gives 1281 units, or 2562
  // bytes, one unit over.
  std::string emojis_1281 = emojis_1280.substr(0, emojis_1280.size() - emoji.size()) + "ééé";
  const std::string too_long =
      "error: Failed to store credential: Attribute 'password encoded as UTF-16' is longer than platform limit of "
      "2560 chars";
  struct Case {
    std::string value;
    bool fits;
  };
  // 1280 ASCII characters are 2560 UTF-16 bytes and fit; 1281 are 2562 bytes and do not.
  const Case cases[] = {{std::string(1280, 'a'), true},
                        {std::string(1281, 'a'), false},
                        {emojis_1280, true},
                        {emojis_1281, false}};
  const std::string k = key();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.size());
    // Storing a known value first lets the refused cases show the old value survives.
    ASSERT_EQ(store(k, "before"), "null");
    if (c.fits) {
      EXPECT_EQ(store(k, c.value), "null");
      EXPECT_EQ(get(k), quoted(c.value));
    } else {
      EXPECT_EQ(store(k, c.value), too_long);
      EXPECT_EQ(get(k), quoted("before")) << "a refused value changes nothing";
    }
  }
}

TEST_F(CredentialStore, KeyLimitIs513Bytes) {
  // Padding to 511 bytes and adding the two-byte é gives 513 bytes, so the limit is counted in
  // bytes, not characters.
  std::string at_limit = key();
  while (at_limit.size() < 511) at_limit += 'k';
  at_limit += "é";  // 513 bytes
  // key() recorded only the unpadded key, so the padded one is tracked for cleanup.
  track(at_limit);
  EXPECT_EQ(store(at_limit, "v"), "null");
  EXPECT_EQ(get(at_limit), quoted("v"));
  EXPECT_EQ(del(at_limit), "null");

  // One byte over the limit: the entry is refused before the store is reached, with the same
  // message from all three commands.
  const std::string over = at_limit + "x";
  const std::string open_failed =
      "error: Failed to open keyring entry: Attribute 'user' is longer than platform limit of 513 chars";
  EXPECT_EQ(store(over, "v"), open_failed);
  EXPECT_EQ(get(over), open_failed);
  EXPECT_EQ(del(over), open_failed);
}

TEST_F(CredentialStore, ReadsItemsOtherProgramsWrote) {
  struct Case {
    std::string secret;
    std::string expected;
  };
  // The second secret is not valid UTF-8, so reading it fails instead of returning text.
  const Case cases[] = {{"written by secret-tool", quoted("written by secret-tool")},
                        {"\xff\xfe\x00", "error: Failed to read credential: Data is not UTF-8 encoded"}};
  const std::string k = key();
  for (const auto& c : cases) {
    // The item is written by another program under the service and account attributes the test
    // expects this program's entries to be found by.
    auto tool = run_program({"secret-tool", "store", "--label=other program", "service", "zumi-switchyard", "account", k},
                            {}, c.secret);
    ASSERT_EQ(tool.exit_code, 0) << tool.err;
    EXPECT_EQ(get(k), c.expected);
  }
  // An item with an attribute of its own is a second item for the same key;
  // storing leaves one item with the new value.
  auto extra = run_program(
      {"secret-tool", "store", "--label=other program", "service", "zumi-switchyard", "account", k, "extra", "1"}, {},
      "stale");
  ASSERT_EQ(extra.exit_code, 0) << extra.err;
  EXPECT_EQ(store(k, "replaced"), "null");
  auto items = run_program({"secret-tool", "search", "--all", "--unlock", "service", "zumi-switchyard", "account", k});
  // secret-tool's search output is expected to show one bracketed heading per item, so a single
  // '[' means exactly one item remains.
  EXPECT_EQ(std::count(items.out.begin(), items.out.end(), '['), 1) << items.out;
  EXPECT_EQ(get(k), quoted("replaced"));
  EXPECT_EQ(del(k), "null");
  auto lookup = run_program({"secret-tool", "lookup", "service", "zumi-switchyard", "account", k});
  // lookup prints nothing when no item matches.
  EXPECT_EQ(lookup.out, "") << "no item is left behind";
}

// The command run by zsw-invoke in an environment of the test's making.
std::string invoke(const EnvChanges& env, const std::string& command, const Json& args) {
  // DISPLAY and WAYLAND_DISPLAY are unset by default so the child has no display; the test's own
  // changes are applied on top.
  EnvChanges all = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
  for (const auto& [k, v] : env) all[k] = v;
  // The command runs in a separate zsw-invoke process, so the environment changes reach the
  // credential code without touching this test process.
  auto run = run_program({ZSW_BINARY_DIR "/zsw-invoke", command, dump_compact(args)}, all);
  // The single trailing newline is stripped so outputs compare like the strings call returns.
  if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
  return run.out;
}

// A session bus of the test's own that starts no services on demand.
class PrivateBus {
 public:
  // --nofork keeps the daemon as the child process, and --print-address=1 writes its address to
  // standard output, where it is read back as the first line.
  explicit PrivateBus(const TempDir& dir)
      : daemon_({"dbus-daemon", "--nofork", "--print-address=1",
                 "--config-file=" + write_config(dir)}) {}
  bool running() const { return daemon_.running(); }
  const std::string& address() const { return daemon_.first_line(); }

  // Asks the bus daemon whether any connection owns the name; dbus-send's reply contains "boolean
  // true" when one does.
  bool has_owner(const std::string& name) const {
    auto r = run_program({"dbus-send", "--bus=" + address(), "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    return r.out.find("boolean true") != std::string::npos;
  }

 private:
  static std::string write_config(const TempDir& dir) {
    std::string file = dir / "bus.conf";
    std::ofstream(file) << config(dir.path());
    return file;
  }
  // The bus listens in the test's directory, and its default policy allows sending anywhere,
  // owning any name and eavesdropping. It lists no service directories, so nothing is started on
  // demand.
  static std::string config(const std::string& dir) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:dir=" + dir + "</listen><auth>EXTERNAL</auth>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  }
  ServiceProcess daemon_;
};

// In the first environment the session bus address is unset and XDG_RUNTIME_DIR points at the
// test's directory. In the second the bus exists but nothing owns the Secret Service name. Every
// command must fail with the access prefix followed by some detail.
TEST(CredentialStoreUnreachable, NoSessionBusOrNoServiceOnTheBus) {
  TempDir dir;
  PrivateBus bus(dir);
  ASSERT_TRUE(bus.running());
  const EnvChanges no_bus = {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", dir.path()}};
  const EnvChanges empty_bus = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
  for (const EnvChanges* env : {&no_bus, &empty_bus}) {
    SCOPED_TRACE(env == &no_bus ? "no session bus" : "no Secret Service on the bus");
    const std::pair<std::string, std::string> cases[] = {
        {"store_credential", "error: Failed to store credential: Couldn't access platform secure storage: "},
        {"get_credential", "error: Failed to read credential: Couldn't access platform secure storage: "},
        {"delete_credential", "error: Failed to delete credential: Couldn't access platform secure storage: "},
    };
    for (const auto& [command, prefix] : cases) {
      std::string out = invoke(*env, command, {{"key", "K"}, {"value", "v"}});
      // Only the prefix is fixed; the detail after it comes from the platform and must not be
      // empty.
      EXPECT_TRUE(out.starts_with(prefix) && out.size() > prefix.size()) << out;
    }
  }
}

TEST(CredentialStoreLocked, ALockedItemThatStaysLockedIsAFailureNotAMissingOne) {
  TempDir dir;
  PrivateBus bus(dir);
  ASSERT_TRUE(bus.running());
  std::filesystem::create_directories(dir / "run");
  // The runtime directory is made accessible to its owner only before the keyring daemon uses it.
  std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
  // Starts a keyring that serves only secrets on the private bus and unlocks at start. Its data
  // and runtime directories stay inside the test directory, and it has no display.
  ServiceProcess keyring({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                  {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                   {"XDG_DATA_HOME", dir / "data"},
                   {"XDG_RUNTIME_DIR", dir / "run"},
                   {"DISPLAY", std::nullopt}},
                  "zsw-test", /*first_line=*/false);
  // Polls up to 200 times, 50 ms apart (about 10 seconds), for the daemon to take the Secret
  // Service name.
  for (int i = 0; i < 200 && !bus.has_owner("org.freedesktop.secrets"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(bus.has_owner("org.freedesktop.secrets"));
  const EnvChanges env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
  // One store and one read while unlocked prove the setup works before the collection is locked.
  ASSERT_EQ(invoke(env, "store_credential", {{"key", "K"}, {"value", "v"}}), "null");
  ASSERT_EQ(invoke(env, "get_credential", {{"key", "K"}}), quoted("v"));

  // Locks the login collection through the Secret Service's Lock method, so the item just stored
  // becomes locked.
  auto lock = run_program({"dbus-send", "--bus=" + bus.address(), "--print-reply", "--dest=org.freedesktop.secrets",
                           "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                           "array:objpath:/org/freedesktop/secrets/collection/login"});
  ASSERT_EQ(lock.exit_code, 0) << lock.err;
  // Nobody can answer an unlock prompt on this bus, so the item stays locked.
  EXPECT_EQ(invoke(env, "get_credential", {{"key", "K"}}),
            "error: Failed to read credential: Platform secure storage failure: the item is locked and was not "
            "unlocked");
  EXPECT_EQ(invoke(env, "delete_credential", {{"key", "K"}}),
            "error: Failed to delete credential: Platform secure storage failure: the item is locked and was not "
            "unlocked");
  // Only the store error's prefix is fixed; the read after it still reports the item as locked.
  std::string stored = invoke(env, "store_credential", {{"key", "K"}, {"value", "w"}});
  EXPECT_TRUE(stored.starts_with("error: Failed to store credential: ")) << stored;
  EXPECT_EQ(invoke(env, "get_credential", {{"key", "K"}}),
            "error: Failed to read credential: Platform secure storage failure: the item is locked and was not "
            "unlocked")
      << "the refused store changed nothing";
}

}  // namespace
}  // namespace zsw::local
