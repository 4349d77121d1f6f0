/*
 * Picks the MIME type for a served asset in two stages. Unless the requested path ends in ".svg",
 * the body's first bytes are matched against known binary signatures. If none matches, the
 * extension of the path's last segment is looked up in a fixed table. An unknown extension, or a
 * name with no dot, gives "text/html", and a PNG path gets its type only from its signature.
 */
#include "config/assets/mime.h"

#include <array>
#include <utility>

namespace zsw::config {
namespace {

// substr clamps to the string's length, so a body shorter than the prefix just compares unequal
// and does not throw.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Binary formats recognised by their first bytes. Text formats have no
// signature of their own here and are named by their extension.
std::string_view mime_by_signature(std::string_view b) {
  using namespace std::string_view_literals;
  if (starts_with(b, "wOFF"sv) || starts_with(b, "wOF2"sv)) return "application/font-woff";
  if (starts_with(b, "\x00\x01\x00\x00"sv) || starts_with(b, "true"sv) || starts_with(b, "OTTO"sv))
    return "application/font-sfnt";
  if (starts_with(b, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with(b, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with(b, "GIF87a"sv) || starts_with(b, "GIF89a"sv)) return "image/gif";
  // The size check runs first so that substr(8, 4) never starts past the end of a short body.
  if (b.size() >= 12 && starts_with(b, "RIFF"sv) && b.substr(8, 4) == "WEBP"sv) return "image/webp";
  if (starts_with(b, "BM"sv) && b.size() >= 14) return "image/bmp";
  if (starts_with(b, "\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
  if (starts_with(b, "%PDF-"sv)) return "application/pdf";
  if (starts_with(b, "\x00" "asm"sv)) return "application/wasm";
  if (b.size() >= 12 && b.substr(4, 4) == "ftyp"sv) return "video/mp4";
  return {};
}

std::string_view mime_by_extension(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kByExtension = {{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"ico", "image/vnd.microsoft.icon"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"bin", "application/octet-stream"},
  }};
  // Only the last path segment is examined, so a dot in a directory name does not count:
  // "dir.v2/file" has no extension and yields "text/html".
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  std::string_view ext = name.substr(dot + 1);
  // The extension must match exactly, including case, and a miss such as "txt" or "png" falls
  // through to "text/html".
  for (const auto& [e, mime] : kByExtension)
    if (e == ext) return mime;
  return "text/html";
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string mime_type_for(std::string_view requested_path, std::string_view body) {
  if (!ends_with(requested_path, ".svg")) {
    std::string_view by_signature = mime_by_signature(body);
    if (!by_signature.empty()) return std::string(by_signature);
  }
  return std::string(mime_by_extension(requested_path));
}

}  // namespace zsw::config
