/*
 * Tests the Exec quoting, the write-once behaviour of ensure_url_protocol against files in a
 * temporary directory, and the mimeapps.list edit, which must keep every line it does not own.
 */
#include "host/app/url_protocol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/testing/temp_dir.h"

namespace zsw {
namespace {

// Reads a whole file as bytes so that contents can be compared exactly.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(UrlProtocol, ExecLineQuotesByDesktopEntryRules) {
  EXPECT_EQ(desktop_exec_line("/opt/zsw/zumi-switchyard"), "\"/opt/zsw/zumi-switchyard\" %u");
  // One path exercises each rule: the space is kept, % is doubled, and quote, backtick, dollar and
  // backslash each take the doubled escape.
  EXPECT_EQ(desktop_exec_line("/a b/100%/x\"y`$z\\w"),
            "\"/a b/100%%/x\\\\\"y\\\\`\\\\$z\\\\\\\\w\" %u");
}

TEST(UrlProtocol, WrittenOnceAndAgainAfterTheBinaryMoved) {
  zsw::testing::TempDir dir;
  // The desktop file's name becomes the desktop id that is expected in mimeapps.list.
  UrlProtocolPaths paths{dir / "data/applications/example.orvane.switchyard.desktop", dir / "config/mimeapps.list"};
  auto first = ensure_url_protocol("/opt/a/zumi-switchyard", paths);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_TRUE(*first);
  std::string entry = slurp(paths.desktop_file);
  EXPECT_NE(entry.find("Exec=\"/opt/a/zumi-switchyard\" %u\n"), std::string::npos);
  EXPECT_NE(entry.find("MimeType=x-scheme-handler/orvane-zsw;\n"), std::string::npos);
  // With no mimeapps.list beforehand, the file holds only the new group and its entry.
  EXPECT_EQ(slurp(paths.mimeapps_list),
            "[Default Applications]\nx-scheme-handler/orvane-zsw=example.orvane.switchyard.desktop;\n");

  // Same Exec line: nothing written, even when other lines differ.
  std::ofstream(paths.desktop_file) << "[Desktop Entry]\nExec=\"/opt/a/zumi-switchyard\" %u\n";
  // The hand-written entry has no MimeType line, yet nothing is rewritten, because only Exec is
  // compared.
  EXPECT_FALSE(*ensure_url_protocol("/opt/a/zumi-switchyard", paths));
  EXPECT_EQ(slurp(paths.desktop_file), "[Desktop Entry]\nExec=\"/opt/a/zumi-switchyard\" %u\n");

  // A moved binary changes the Exec line, so the entry is written again.
  EXPECT_TRUE(*ensure_url_protocol("/opt/b/zumi-switchyard", paths));
  EXPECT_NE(slurp(paths.desktop_file).find("Exec=\"/opt/b/zumi-switchyard\" %u\n"), std::string::npos);
}

TEST(UrlProtocol, MimeappsKeepsEveryOtherLine) {
  const std::string id = "example.orvane.switchyard.desktop";
  const std::string mime = "x-scheme-handler/orvane-zsw";
  struct Case {
    std::string in, out;
  };
  // Rows: empty input gets a fresh group; another group gets a blank line and the new group after
  // it; an old default for our type is replaced in place, with comments and other groups kept; a
  // defaults group without our type gets the entry at its end, before the next header.
  const Case cases[] = {
      {"", "[Default Applications]\n" + mime + "=" + id + ";\n"},
      {"[Added Associations]\ntext/plain=gedit.desktop;\n",
       "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + mime + "=" + id + ";\n"},
      {"# mine\n[Default Applications]\ntext/html=firefox.desktop;\n" + mime + "=old.desktop;\nx/y=z.desktop;\n"
       "[Removed Associations]\na/b=c.desktop;\n",
       "# mine\n[Default Applications]\ntext/html=firefox.desktop;\n" + mime + "=" + id + ";\nx/y=z.desktop;\n"
       "[Removed Associations]\na/b=c.desktop;\n"},
      {"[Default Applications]\ntext/html=firefox.desktop;\n[Other]\nk=v\n",
       "[Default Applications]\ntext/html=firefox.desktop;\n" + mime + "=" + id + ";\n[Other]\nk=v\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_default_handler(c.in, mime, id), c.out) << c.in;
}

}  // namespace
}  // namespace zsw
