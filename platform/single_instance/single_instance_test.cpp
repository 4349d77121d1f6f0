/*
 * Checks acquire_single_instance inside a temporary directory. It covers a second start passing
 * its arguments to the first, a leftover socket with no listener being taken over, and two
 * simultaneous starts ending with exactly one primary. Each competing start runs on its own
 * thread. Meanwhile the test thread pumps the default GLib main context through spin_until, so the
 * handler registered by listen can run while those starts are in progress.
 */
#include "platform/single_instance/single_instance.h"

#include <gtest/gtest.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <thread>

#include "host/testing/temp_dir.h"

namespace zsw::platform {
namespace {

// Runs the main loop until done() or about 10 s.
template <class F>
void spin_until(F done) {
  // Up to 2000 rounds, each sleeping 5 ms, give the roughly 10 s bound. done is checked before
  // every round, so an early true skips any further waiting.
  for (int i = 0; i < 2000 && !done(); ++i) {
    // FALSE means no blocking: one round dispatches every source that is ready, then sleeps.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(SingleInstance, SecondStartHandsItsArgumentsToTheFirst) {
  zsw::testing::TempDir dir;
  auto first = acquire_single_instance("zsw", {"/usr/bin/zsw"}, dir.path());
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first->primary);
  std::vector<std::vector<std::string>> received;
  first->primary->listen([&](std::vector<std::string> args, std::string cwd) {
    EXPECT_FALSE(cwd.empty());
    received.push_back(std::move(args));
  });

  std::atomic<int> done{0};
  std::thread second([&] {
    // The third argument is built with an explicit length of 4 so it keeps an embedded NUL and a
    // 0xff byte. The equality check below therefore shows that arguments travel as raw bytes
    // rather than as C strings.
    auto r = acquire_single_instance("zsw", {"/usr/bin/zsw", "orvane-zsw://a?code=1", std::string("b\0c\xff", 4)},
                                     dir.path());
    EXPECT_TRUE(r.ok() && r->handed_over && !r->primary);
    done = 1;
  });
  spin_until([&] { return done.load() == 1; });
  second.join();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (std::vector<std::string>{"/usr/bin/zsw", "orvane-zsw://a?code=1", std::string("b\0c\xff", 4)}));
}

TEST(SingleInstance, StaleSocketOfACrashedInstanceIsReplaced) {
  zsw::testing::TempDir dir;
  {
    // A socket file nobody listens on.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir / "zsw.sock";
    std::strcpy(addr.sun_path, path.c_str());
    // bind creates the socket file, and closing without listen leaves a path on which connects are
    // refused, as after a primary that died.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  auto r = acquire_single_instance("zsw", {"/p"}, dir.path());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->primary);
}

TEST(SingleInstance, TwoFirstStartsAtOnceEndWithOnePrimary) {
  zsw::testing::TempDir dir;
  std::atomic<int> primaries{0}, handed{0};
  std::vector<std::unique_ptr<SingleInstance>> kept(2);
  std::atomic<bool> listening{false};
  std::vector<std::thread> starts;
  for (int i = 0; i < 2; ++i)
    starts.emplace_back([&, i] {
      auto r = acquire_single_instance("zsw", {"/p"}, dir.path());
      ASSERT_TRUE(r.ok()) << r.error();
      if (r->primary) {
        kept[i] = std::move(r->primary);
        ++primaries;
      }
      if (r->handed_over) ++handed;
    });
  // The primary listens from the main loop as soon as it exists.
  spin_until([&] {
    for (auto& k : kept)
      if (k && !listening.exchange(true)) k->listen([](auto, auto) {});
    return primaries + handed == 2;
  });
  for (auto& t : starts) t.join();
  EXPECT_EQ(primaries.load(), 1);
  EXPECT_EQ(handed.load(), 1);
}

}  // namespace
}  // namespace zsw::platform
