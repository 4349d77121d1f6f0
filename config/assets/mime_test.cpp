/*
 * Checks all three stages of the MIME choice (signature, extension, "text/html") with one table of
 * path, body and expected type.
 */
#include "config/assets/mime.h"

#include <gtest/gtest.h>

namespace zsw::config {
namespace {

TEST(MimeType, SignatureFirstThenExtensionThenHtml) {
  // The sniffer reads only the leading bytes, so the trailing dots just pad each body past its
  // signature.
  const std::string png = "\x89PNG\r\n\x1a\n....";
  const std::string woff = "wOFF....";
  const std::string otf = "OTTO....";
  // The body is a std::string so that it can hold NUL bytes, as in the TrueType row built with an
  // explicit length of 6.
  struct Case {
    const char* path;
    std::string body;
    const char* mime;
  } cases[] = {
      {"index.html", "<!doctype html>", "text/html"},
      {"assets/a.js", "x", "text/javascript"},
      {"assets/w.mjs", "x", "text/javascript"},
      {"a.css", "x", "text/css"},
      {"a.less", "x", "text/css"},
      {"a.sass", "x", "text/css"},
      {"a.styl", "x", "text/css"},
      {"a.csv", "x", "text/csv"},
      {"a.ico", "x", "image/vnd.microsoft.icon"},
      {"a.json", "{}", "application/json"},
      {"a.jsonld", "{}", "application/ld+json"},
      {"a.mp4", "x", "video/mp4"},
      {"a.rtf", "x", "application/rtf"},
      {"a.svg", "<svg/>", "image/svg+xml"},
      {"a.bin", "x", "application/octet-stream"},
      {"a.txt", "plain", "text/html"},
      {"chat", "x", "text/html"},
      {"dir.v2/file", "x", "text/html"},
      {"f.woff", woff, "application/font-woff"},
      {"f.woff2", "wOF2xx", "application/font-woff"},
      {"f.ttf", std::string("\0\1\0\0xx", 6), "application/font-sfnt"},
      {"f.otf", otf, "application/font-sfnt"},
      {"logo.png", png, "image/png"},
      {"misnamed.js", png, "image/png"},
      // ".svg" is never sniffed.
      {"odd.svg", png, "image/svg+xml"},
      // The fallback page served for an image path keeps the path's verdict.
      {"icon.png", "<!doctype html>", "text/html"},
  };
  // "icon.png" with an HTML body gets "text/html" because the body matches no signature and "png"
  // is not in the extension table. "misnamed.js" with a PNG body shows the signature winning over
  // the extension.
  for (const auto& c : cases) EXPECT_EQ(mime_type_for(c.path, c.body), c.mime) << c.path;
}

}  // namespace
}  // namespace zsw::config
