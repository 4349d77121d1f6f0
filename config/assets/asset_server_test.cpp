/*
 * Exercises the asset server against an in-memory table built the way the generator builds one,
 * then checks the real embedded table. The cases cover path resolution with the root-page
 * fallback, MIME type and body by requested path, the policy header's hashes and per-response
 * nonce, and broken Brotli input.
 */
#include "config/assets/asset_server.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "config/assetgen/pack.h"

namespace zsw::config {
namespace {

// A table made in memory the way the generator makes the real one.
class MemoryTable {
 public:
  // Files come from a std::map, so the keys are visited in byte order and the entries come out
  // sorted, as the lookup needs.
  explicit MemoryTable(std::map<std::string, std::string> files) {
    for (auto& [key, content] : files) {
      compressed_.push_back(assetgen::brotli_compress(content));
      if (assetgen::is_script_key(key)) hashes_.push_back(assetgen::script_hash_source(content));
      keys_.push_back(key);
    }
    // Entries are built in a second pass, after compressed_ is complete. Growing a vector can move
    // the strings whose data pointers the entries keep.
    for (size_t i = 0; i < keys_.size(); ++i)
      entries_.push_back({keys_[i], reinterpret_cast<const uint8_t*>(compressed_[i].data()), compressed_[i].size()});
    for (const auto& h : hashes_) hash_views_.push_back(h);
    // The table views entries_ and hash_views_ and gets no inline page hashes, so pages here carry
    // only the script files' hashes. The object must stay where it was built. sample() returns a
    // prvalue, which C++17 constructs in place.
    table_ = AssetTable{entries_, hash_views_};
  }
  const AssetTable& table() const { return table_; }

 private:
  std::vector<std::string> keys_, compressed_, hashes_;
  std::vector<AssetEntry> entries_;
  std::vector<std::string_view> hash_views_;
  AssetTable table_;
};

const std::string kPage = "<!doctype html><title>root</title>";
const std::string kWoff2 = std::string("wOF2") + std::string(40, '\x01');
// The leading zero bytes need an explicit length, which a plain literal would cut off.
const std::string kTtf = std::string("\x00\x01\x00\x00", 4) + std::string(40, '\x02');

MemoryTable sample() {
  return MemoryTable({{"/index.html", kPage},
                      {"/docs.html", "<p>docs</p>"},
                      {"/guide/index.html", "<p>guide</p>"},
                      {"/assets/index-AbC_12-x.js", "console.log(1)"},
                      {"/assets/pdf.worker.min-Zz9_aa-b.mjs", "self.x=1"},
                      {"/assets/index-Qq1.css", "body{}"},
                      {"/assets/a b.js", "space"},
                      {"/assets/KaTeX_Main-Regular-abc.woff2", kWoff2},
                      {"/assets/KaTeX_Main-Regular-abc.ttf", kTtf},
                      {"/logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"}});
}

TEST(AssetServer, ResolvesPathsWithTheRootPageFallback) {
  MemoryTable t = sample();
  struct Case {
    const char* path;
    const char* requested;
    const char* key;
  } cases[] = {
      {"/", "index.html", "/index.html"},
      {"", "index.html", "/index.html"},
      {"/index.html", "index.html", "/index.html"},
      {"/chat", "chat", "/index.html"},
      {"/quickchat/", "quickchat", "/index.html"},
      {"/docs", "docs", "/docs.html"},
      {"/guide", "guide", "/guide/index.html"},
      {"/guide/", "guide", "/guide/index.html"},
      {"/assets/a%20b.js", "assets/a b.js", "/assets/a b.js"},
      {"/icon.png", "icon.png", "/index.html"},
      {"/x%FFy", "x\xEF\xBF\xBDy", "/index.html"},
  };
  // Each case checks both the decoded requested path and the chosen key. "/icon.png" shows that a
  // missing file falls back to the root page rather than failing.
  for (const auto& c : cases) {
    ResolvedPath r = resolve_asset_path(t.table(), c.path);
    EXPECT_EQ(r.requested, c.requested) << c.path;
    EXPECT_EQ(r.key, c.key) << c.path;
  }
}

TEST(AssetServer, WithoutARootPageUnknownPathsFail) {
  MemoryTable t(std::map<std::string, std::string>{{"/assets/only.js", "1"}});
  // With no /index.html, even the last candidate misses, so the key is empty and serving returns
  // an error.
  EXPECT_EQ(resolve_asset_path(t.table(), "/chat").key, "");
  EXPECT_FALSE(serve_asset(t.table(), "/chat", "default-src 'self'").ok());
}

TEST(AssetServer, ServesBodyAndMimeJudgedOnTheRequestedPath) {
  MemoryTable t = sample();
  struct Case {
    const char* path;
    const char* mime;
    std::string body;
  } cases[] = {
      {"/", "text/html", kPage},
      {"/chat", "text/html", kPage},
      {"/icon.png", "text/html", kPage},
      {"/assets/index-AbC_12-x.js", "text/javascript", "console.log(1)"},
      {"/assets/pdf.worker.min-Zz9_aa-b.mjs", "text/javascript", "self.x=1"},
      {"/assets/index-Qq1.css", "text/css", "body{}"},
      {"/assets/KaTeX_Main-Regular-abc.woff2", "application/font-woff", kWoff2},
      {"/assets/KaTeX_Main-Regular-abc.ttf", "application/font-sfnt", kTtf},
      {"/logo.svg", "image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
  };
  // The fallback for "/icon.png" still comes out text/html with the root page's body, since the
  // MIME is judged on the requested path and the body.
  for (const auto& c : cases) {
    auto s = serve_asset(t.table(), c.path, "default-src 'self'; script-src 'self'");
    ASSERT_TRUE(s.ok()) << c.path;
    EXPECT_EQ(s->mime, c.mime) << c.path;
    EXPECT_EQ(s->body, c.body) << c.path;
  }
}

TEST(AssetServer, PolicyHeaderOnlyOnPagesWithHashesAndAFreshNonce) {
  MemoryTable t = sample();
  const std::string policy = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'";
  auto a = serve_asset(t.table(), "/", policy);
  auto b = serve_asset(t.table(), "/chat", policy);  // fallback to the root page
  auto js = serve_asset(t.table(), "/assets/index-AbC_12-x.js", policy);
  ASSERT_TRUE(a.ok() && b.ok() && js.ok());
  ASSERT_TRUE(a->policy && b->policy);
  EXPECT_FALSE(js->policy);
  // Both responses come from the same table and policy, so differing headers show that a fresh
  // nonce is drawn on each call.
  EXPECT_NE(*a->policy, *b->policy) << "each page gets its own nonce";

  const std::string& p = *a->policy;
  // script-src is cut out from its start up to "; style-src", so the hash and nonce checks look
  // only inside it.
  size_t script = p.find("script-src 'self' ");
  size_t style = p.find("; style-src ");
  ASSERT_NE(script, std::string::npos);
  ASSERT_NE(style, std::string::npos);
  std::string script_src = p.substr(script, style - script);
  for (auto h : t.table().script_hashes) EXPECT_NE(script_src.find(h), std::string::npos) << h;
  // The sample has three scripts, two .js and one .mjs. The .css, font and svg files give no hash.
  EXPECT_EQ(t.table().script_hashes.size(), 3u);  // .js and .mjs only
  EXPECT_NE(script_src.find("'nonce-"), std::string::npos);
  EXPECT_EQ(p.substr(style), "; style-src 'self' 'unsafe-inline'") << "no nonce on style-src";
  // Directives before script-src pass through unchanged.
  EXPECT_EQ(p.substr(0, script), "default-src 'self'; ");

  // An empty policy gives no header, even for a page.
  auto none = serve_asset(t.table(), "/", "");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->policy);
}

TEST(AssetServer, BrokenStreamsAreErrors) {
  std::string good = assetgen::brotli_compress("hello world");
  auto ok = brotli_decompress(reinterpret_cast<const uint8_t*>(good.data()), good.size());
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, "hello world");
  // Half a stream leaves the decoder wanting input, which brotli_decompress reports as truncated.
  auto truncated = brotli_decompress(reinterpret_cast<const uint8_t*>(good.data()), good.size() / 2);
  EXPECT_FALSE(truncated.ok());
  const uint8_t junk[] = {0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(brotli_decompress(junk, sizeof junk).ok());
}

TEST(EmbeddedAssets, EveryEntryUnpacksAndEveryScriptHasAHash) {
  const AssetTable& t = embedded_assets();
  // Skipped when the generator ran without a built front end and produced an empty table.
  if (t.entries.empty()) GTEST_SKIP() << "the front end was not built before this build";
  EXPECT_NE(find_asset(t, "/index.html"), nullptr);
  size_t scripts = 0;
  std::set<std::string> hashes(t.script_hashes.begin(), t.script_hashes.end());
  for (size_t i = 0; i < t.entries.size(); ++i) {
    const AssetEntry& e = t.entries[i];
    // Strict less-than also rules out duplicate keys.
    if (i) EXPECT_LT(t.entries[i - 1].key, e.key) << "sorted for the lookup";
    auto body = brotli_decompress(e.data, e.size);
    ASSERT_TRUE(body.ok()) << e.key;
    if (assetgen::is_script_key(e.key)) {
      ++scripts;
      EXPECT_TRUE(hashes.count(assetgen::script_hash_source(*body))) << e.key;
    }
  }
  // Each script file adds one hash, so the count of hashes must equal the count of scripts.
  EXPECT_EQ(t.script_hashes.size(), scripts);
}

}  // namespace
}  // namespace zsw::config
