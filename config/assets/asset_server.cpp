/*
 * Turns a request path into a table key, unpacks the stored Brotli stream and, for pages, builds
 * the policy header. serve_asset drives the rest: resolve_asset_path picks the key, find_asset
 * fetches the entry and brotli_decompress unpacks it. The MIME type is judged on the decoded
 * requested path and the body, not on the key that answered.
 */
#include "config/assets/asset_server.h"

#include <brotli/decode.h>

#include <memory>
#include <vector>

#include "config/assets/mime.h"
#include "config/csp.h"
#include "host/net/url_percent.h"
#include "host/text/unicode.h"

namespace zsw::config {
namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

ResolvedPath resolve_asset_path(const AssetTable& table, std::string_view path) {
  // Only one trailing slash is dropped, before decoding, so "/guide/" resolves like "/guide".
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // Invalid UTF-8 left after percent-decoding is replaced. For example, "/x%FFy" becomes x,
  // U+FFFD, y.
  std::string p = text::to_utf8_lossy(net::percent::decode(path));
  if (p.empty()) p = "index.html";
  else if (p.front() == '/') p.erase(0, 1);

  ResolvedPath r{p, {}};
  // Candidates are tried in order and the first one present wins. Example: "/guide" misses /guide
  // and /guide.html, then finds /guide/index.html. "/chat" falls through to /index.html, and if
  // that is absent too the key stays empty.
  for (std::string key : {"/" + p, "/" + p + ".html", "/" + p + "/index.html", std::string("/index.html")}) {
    if (find_asset(table, key)) {
      r.key = std::move(key);
      break;
    }
  }
  return r;
}

Result<std::string> brotli_decompress(const uint8_t* data, size_t size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) return Error{"cannot create a Brotli decoder"};
  std::string out;
  size_t avail_in = size;
  const uint8_t* next_in = data;
  // Output is drained in 64 KiB chunks. On NEEDS_MORE_OUTPUT the loop reuses the buffer, while
  // avail_in and next_in keep the input position.
  uint8_t buffer[64 * 1024];
  for (;;) {
    size_t avail_out = sizeof buffer;
    uint8_t* next_out = buffer;
    BrotliDecoderResult res =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - avail_out);
    if (res == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (res == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // All input was handed over at once, so a request for more means the stream ended early.
    if (res == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return Error{"the Brotli stream is truncated"};
    return Error{std::string("the Brotli stream is broken: ") +
                 BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get()))};
  }
}

Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view path, std::string_view policy) {
  ResolvedPath resolved = resolve_asset_path(table, path);
  if (resolved.key.empty()) return Error{"no asset answers " + std::string(path)};
  const AssetEntry* entry = find_asset(table, resolved.key);
  // The entry cannot be null here, because resolve_asset_path only returns keys that find_asset
  // located.
  auto body = brotli_decompress(entry->data, entry->size);
  if (!body.ok()) return Error{resolved.key + ": " + body.error()};

  ServedAsset served;
  served.mime = mime_type_for(resolved.requested, *body);
  served.body = std::move(body).value();
  if (ends_with(resolved.key, ".html") && !policy.empty()) {
    // Script sources are every script file's hash plus the hashes of this page's inline scripts,
    // together with a nonce drawn anew per response.
    std::vector<std::string_view> hashes(table.script_hashes.begin(), table.script_hashes.end());
    for (std::string_view h : inline_hashes_of(table, resolved.key)) hashes.push_back(h);
    served.policy = policy_for_response(policy, hashes, fresh_nonce());
  }
  served.key = std::move(resolved.key);
  return served;
}

}  // namespace zsw::config
