/*
 * Tests that find_unsafe_url_char reports the first refused character, that
 * open_in_default_browser hands the URL over unchanged and leaves no child process behind, and
 * that a missing opener comes back as the system's error text.
 */
#include "host/net/browser.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "host/net/testing/fake_browser.h"

namespace zsw::net {
namespace {

TEST(FindUnsafeUrlChar, FindsTheFirstOfTheTenCharacters) {
  struct Case {
    std::string text;
    std::optional<char> found;
  } cases[] = {
      {"https://a.example/x?q=1&r=%27<b>%20 y\tz", std::nullopt},
      {"", std::nullopt},
      {"https://a.example/it's", '\''},
      {"https://a.example/(x);", '('},
      {"https://a.example/x)", ')'},
      {"https://a.example/x;y", ';'},
      {"https://a.example/\"", '"'},
      {"https://a.example/$HOME", '$'},
      {"https://a.example/a\\b", '\\'},
      {"https://a.example/`id`", '`'},
      {"https://a.example/a\nb", '\n'},
      {"https://a.example/a\rb", '\r'},
      {"https://a.example/$'", '$'},  // the first one wins
  };
  for (const auto& c : cases) EXPECT_EQ(find_unsafe_url_char(c.text), c.found) << c.text;
}

// Children of this process still in the process table (running or zombie).
int child_count() {
  int n = 0;
  const pid_t self = getpid();
  DIR* d = opendir("/proc");
  while (dirent* e = readdir(d)) {
    // Each /proc entry is tried as a process; entries with no readable stat file are skipped.
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name sits in parentheses and may itself hold spaces or ')', so parsing starts
    // after the last ')', where the state and then the parent pid follow.
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    int ppid;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == self) ++n;
  }
  closedir(d);
  return n;
}

TEST(OpenInDefaultBrowser, StartsXdgOpenWithTheUrlAsOneArgumentAndReapsIt) {
  testing::FakeBrowser browser;
  // Space, &, < and > are not among the refused characters; the URL must still arrive unchanged as
  // a single argument.
  const std::string url = "https://a.example/a path?x=1&y=<2>";
  ASSERT_TRUE(open_in_default_browser(url).ok());
  EXPECT_EQ(browser.wait_for_url(), url);
  int children = child_count();
  // Polls up to 3000 times at 10 ms, about 30 seconds, for the background reaper to collect the
  // opener.
  for (int i = 0; i < 3000 && children > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    children = child_count();
  }
  EXPECT_EQ(children, 0) << "the opener left a child process behind";
}

TEST(OpenInDefaultBrowser, MissingOpenerIsTheSystemError) {
  testing::FakeBrowser no_opener(testing::FakeBrowser::Kind::Missing);
  auto r = open_in_default_browser("https://a.example/");
  ASSERT_FALSE(r.ok());
  // The text is the opener's name, a colon, and strerror's message for the failed spawn.
  EXPECT_EQ(r.error(), "xdg-open: No such file or directory");
}

}  // namespace
}  // namespace zsw::net
