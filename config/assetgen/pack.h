#pragma once
// The pieces of the asset-table generator: walking the front end's build
// output, Brotli compression, the script hashes of the page policy and the
// generated C++ source. Header-only so the generator stays a stand-alone tool
// (it runs before the host library can be built).
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zsw::assetgen {

struct SourceFile {
  std::string key;  // "/" + path relative to the build output, "/" separated
  std::filesystem::path path;
};

// Every regular file below `dir`, sorted by key (byte order).
inline std::vector<SourceFile> list_files(const std::filesystem::path& dir) {
  std::vector<SourceFile> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string rel = std::filesystem::relative(e.path(), dir).generic_string();
    files.push_back({"/" + rel, e.path()});
  }
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  return files;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool is_script_key(std::string_view key) {
  auto ends = [&](std::string_view s) { return key.size() >= s.size() && key.substr(key.size() - s.size()) == s; };
  return ends(".js") || ends(".mjs");
}

inline bool is_font_key(std::string_view key) {
  auto ends = [&](std::string_view s) { return key.size() >= s.size() && key.substr(key.size() - s.size()) == s; };
  return ends(".woff") || ends(".woff2") || ends(".ttf") || ends(".otf");
}

// One complete Brotli stream at the highest quality.
inline std::string brotli_compress(std::string_view data, BrotliEncoderMode mode = BROTLI_MODE_GENERIC) {
  size_t out_size = BrotliEncoderMaxCompressedSize(data.size());
  if (out_size == 0) out_size = data.size() + 1024;
  std::string out(out_size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &out_size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("Brotli compression failed");
  out.resize(out_size);
  return out;
}

inline std::string base64(const unsigned char* data, size_t size) {
  std::string out(4 * ((size + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<size_t>(n));
  return out;
}

// The policy source that allows a script with this content: 'sha256-<Base64 of the digest>'.
inline std::string script_hash_source(std::string_view content) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
  return "'sha256-" + base64(digest, sizeof digest) + "'";
}

inline bool is_page_key(std::string_view key) {
  return key.size() >= 5 && key.substr(key.size() - 5) == ".html";
}

// The text of every inline <script> element of a page (those without src).
inline std::vector<std::string> inline_scripts(std::string_view html) {
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string text = lower(html);
  std::vector<std::string> out;
  size_t pos = 0;
  for (;;) {
    size_t open = text.find("<script", pos);
    if (open == std::string::npos) break;
    size_t after_name = open + 7;
    if (after_name < text.size() && !std::isspace(static_cast<unsigned char>(text[after_name])) &&
        text[after_name] != '>') {
      pos = after_name;
      continue;
    }
    size_t tag_end = text.find('>', after_name);
    if (tag_end == std::string::npos) break;
    size_t close = text.find("</script", tag_end + 1);
    if (close == std::string::npos) break;
    std::string tag = text.substr(open, tag_end - open);
    bool has_src = false;
    for (size_t a = tag.find("src"); a != std::string::npos; a = tag.find("src", a + 3)) {
      bool starts = std::isspace(static_cast<unsigned char>(tag[a - 1]));
      size_t e = a + 3;
      while (e < tag.size() && std::isspace(static_cast<unsigned char>(tag[e]))) ++e;
      if (starts && (e >= tag.size() || tag[e] == '=' )) has_src = true;
    }
    if (!has_src) out.emplace_back(html.substr(tag_end + 1, close - tag_end - 1));
    pos = close + 8;
  }
  return out;
}

struct PackedAsset {
  std::string key;
  size_t offset = 0;  // in the blob
  size_t size = 0;
};

struct Pack {
  std::vector<PackedAsset> assets;
  std::vector<std::string> script_hashes;
  // Per page, the hashes of its inline scripts (pages without any listed too).
  std::vector<std::pair<std::string, std::vector<std::string>>> page_hashes;
  std::string blob;  // every compressed value, back to back
};

inline Pack pack_directory(const std::filesystem::path& dir) {
  Pack pack;
  for (const SourceFile& f : list_files(dir)) {
    std::string content = read_file(f.path);
    std::string compressed =
        brotli_compress(content, is_font_key(f.key) ? BROTLI_MODE_FONT : BROTLI_MODE_TEXT);
    pack.assets.push_back({f.key, pack.blob.size(), compressed.size()});
    pack.blob += compressed;
    if (is_script_key(f.key)) pack.script_hashes.push_back(script_hash_source(content));
    if (is_page_key(f.key)) {
      std::vector<std::string> hashes;
      for (const std::string& script : inline_scripts(content)) hashes.push_back(script_hash_source(script));
      pack.page_hashes.emplace_back(f.key, std::move(hashes));
    }
  }
  return pack;
}

// A C++ string literal holding `s` exactly.
inline std::string cpp_literal(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

// The source that defines embedded_assets(): the blob is pulled in by the
// assembler (.incbin), the entries point into it.
inline std::string render_table_source(const Pack& pack, const std::filesystem::path& blob_path) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(pack.blob.data()), pack.blob.size(), digest);
  std::ostringstream s;
  s << "// Generated by zsw-assetgen from the front end's build output. Do not edit.\n";
  s << "// blob sha256 " << base64(digest, sizeof digest) << "\n";
  s << "#include \"config/assets/asset_table.h\"\n\n";
  s << "__asm__(\".pushsection .rodata\\n\"\n"
       "        \".balign 16\\n\"\n"
       "        \".local zsw_embedded_asset_blob\\n\"\n"
       "        \"zsw_embedded_asset_blob:\\n\"\n";
  if (!pack.blob.empty()) {
    // The assembler wants the path in double quotes inside the asm string.
    std::string quoted = "\\\"";
    for (char c : blob_path.string()) {
      if (c == '"' || c == '\\') quoted += "\\\\\\";
      quoted.push_back(c);
    }
    quoted += "\\\"";
    s << "        \".incbin " << quoted << "\\n\"\n";
  }
  s << "        \".byte 0\\n\"\n"
       "        \".popsection\\n\");\n\n";
  s << "extern \"C\" const unsigned char zsw_embedded_asset_blob[] __asm__(\"zsw_embedded_asset_blob\");\n\n";
  s << "namespace zsw::config {\nnamespace {\n\n";
  s << "const unsigned char* const kBlob = zsw_embedded_asset_blob;\n\n";
  s << "const AssetEntry kEntries[] = {\n";
  for (const PackedAsset& a : pack.assets)
    s << "    {" << cpp_literal(a.key) << ", kBlob + " << a.offset << ", " << a.size << "},\n";
  if (pack.assets.empty()) s << "    {\"\", nullptr, 0},\n";
  s << "};\n\n";
  s << "const std::string_view kScriptHashes[] = {\n";
  for (const std::string& h : pack.script_hashes) s << "    " << cpp_literal(h) << ",\n";
  if (pack.script_hashes.empty()) s << "    \"\",\n";
  s << "};\n\n";
  for (size_t i = 0; i < pack.page_hashes.size(); ++i) {
    s << "const std::string_view kPageHashes" << i << "[] = {";
    for (const std::string& h : pack.page_hashes[i].second) s << cpp_literal(h) << ", ";
    if (pack.page_hashes[i].second.empty()) s << "\"\"";
    s << "};\n";
  }
  s << "\nconst PageHashes kInlineHashes[] = {\n";
  for (size_t i = 0; i < pack.page_hashes.size(); ++i)
    s << "    {" << cpp_literal(pack.page_hashes[i].first) << ", std::span<const std::string_view>(kPageHashes" << i
      << ", " << pack.page_hashes[i].second.size() << ")},\n";
  if (pack.page_hashes.empty()) s << "    {\"\", {}},\n";
  s << "};\n\n}  // namespace\n\n";
  s << "const AssetTable& embedded_assets() {\n";
  s << "  static const AssetTable table{std::span<const AssetEntry>(kEntries, " << pack.assets.size()
    << "), std::span<const std::string_view>(kScriptHashes, " << pack.script_hashes.size()
    << "), std::span<const PageHashes>(kInlineHashes, " << pack.page_hashes.size() << ")};\n";
  s << "  return table;\n}\n\n}  // namespace zsw::config\n";
  return s.str();
}

}  // namespace zsw::assetgen
