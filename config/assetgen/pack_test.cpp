/*
 * Tests the asset-table generator end to end: packing a temporary directory and unpacking each
 * entry with the server's Brotli decoder, the script-hash format, and the quoting in the generated
 * table source. PackTest gives each test a directory named after the test and the process id. It
 * is wiped before and after, so runs do not see each other's files.
 */
#include "config/assetgen/pack.h"

#include <gtest/gtest.h>

#include "config/assets/asset_server.h"

namespace zsw::assetgen {
namespace {

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("zsw-pack-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "assets" / "fonts");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void put(const std::string& rel, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // pack_directory reads it.
    std::ofstream(dir_ / rel, std::ios::binary) << content;
  }
  std::filesystem::path dir_;
};

TEST_F(PackTest, EveryFileBecomesOneRoundTrippingEntryKeyedByItsPath) {
  put("index.html", "<!doctype html>");
  put("assets/index-AAAA.js", "export const a = 1;");
  put("assets/pdf.worker.min-BBBB.mjs", "self.onmessage = null;");
  put("assets/index-CCCC.css", "body { color: red }");
  // The explicit length keeps the embedded zero bytes, which a plain literal would cut at the
  // first one.
  put("assets/fonts/KaTeX_Main-Regular-DDDD.woff2", std::string("wOF2\0\0\1", 7));
  Pack pack = pack_directory(dir_);

  std::vector<std::string> keys;
  for (const auto& a : pack.assets) keys.push_back(a.key);
  // Byte-order sort: "/assets/" comes before "/index.html", and "fonts/" comes before "index-"
  // because 'f' < 'i'.
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/fonts/KaTeX_Main-Regular-DDDD.woff2", "/assets/index-AAAA.js",
                                            "/assets/index-CCCC.css", "/assets/pdf.worker.min-BBBB.mjs",
                                            "/index.html"}));
  for (const auto& a : pack.assets) {
    auto body = config::brotli_decompress(reinterpret_cast<const uint8_t*>(pack.blob.data()) + a.offset, a.size);
    ASSERT_TRUE(body.ok()) << a.key;
    // Keys start with "/", so dropping it gives the path relative to the directory.
    std::string rel = a.key.substr(1);
    EXPECT_EQ(*body, read_file(dir_ / rel)) << a.key;
  }
  // One hash per script file, in key order, of the unpacked content.
  EXPECT_EQ(pack.script_hashes, (std::vector<std::string>{script_hash_source("export const a = 1;"),
                                                          script_hash_source("self.onmessage = null;")}));
}

TEST(ScriptHash, IsTheQuotedBase64Sha256) {
  // SHA-256 of the empty text.
  EXPECT_EQ(script_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // Any input gives 44 Base64 characters for the 32-byte digest, plus 9 for 'sha256- and the
  // closing quote: 44 + 9 = 53.
  EXPECT_EQ(script_hash_source("x").size(), 53u);
}

TEST(TableSource, QuotesKeysAndPointsIntoTheBlob) {
  Pack pack;
  pack.assets = {{"/a\"b?.js", 0, 3}, {"/index.html", 3, 2}};
  pack.script_hashes = {"'sha256-x'"};
  pack.blob = "abcde";
  std::string src = render_table_source(pack, "/tmp/dir with \"quote\"/blob.bin");
  // The double quote is escaped with a backslash, and '?' is written as the octal escape \077.
  EXPECT_NE(src.find(R"({"/a\"b\077.js", kBlob + 0, 3},)"), std::string::npos) << src;
  EXPECT_NE(src.find(R"({"/index.html", kBlob + 3, 2},)"), std::string::npos);
  // Each quote in the path is preceded by three backslashes in the emitted source. That way it
  // survives both the C++ literal and the assembler's own string.
  EXPECT_NE(src.find(R"(.incbin \"/tmp/dir with \\\"quote\\\"/blob.bin\")"), std::string::npos) << src;
  EXPECT_NE(src.find("std::span<const AssetEntry>(kEntries, 2)"), std::string::npos);
}

}  // namespace
}  // namespace zsw::assetgen
