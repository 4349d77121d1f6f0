#include "host/update/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "host/net/status_reason.h"
#include "host/text/unicode.h"
#include "host/update/pending.h"
#include "host/update/update_dir.h"
#include "platform/os/files.h"

namespace zsw::update {
namespace {

struct Transfer {
  std::string body;
  long status = 0;
  bool has_location = false;
  bool final_head = false;  // the head of the response that is not followed further
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  static_cast<Transfer*>(user)->body.append(data, size * n);
  return size * n;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (line.rfind("HTTP/", 0) == 0) {
    t->final_head = false;
    t->has_location = false;
    auto sp = line.find(' ');
    t->status = sp == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(sp + 1, 3)).c_str(), nullptr, 10);
  } else if (line.size() >= 9 && strncasecmp(line.data(), "location:", 9) == 0) {
    t->has_location = true;
  } else if (line == "\r\n" || line == "\n") {
    bool redirect = t->has_location && (t->status == 301 || t->status == 302 || t->status == 303 ||
                                        t->status == 307 || t->status == 308);
    t->final_head = t->status >= 200 && !redirect;
  }
  return size * n;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(hex[md[i] >> 4]);
    out.push_back(hex[md[i] & 15]);
  }
  return out;
}

bool digest_matches(std::string_view expected, const std::string& actual) {
  if (expected.size() != actual.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i) {
    char a = expected[i], b = actual[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool version_usable_in_file_name(std::string_view v) {
  for (unsigned char c : v) {
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

Status download_update_into(const std::string& url, const std::string& expected_sha256,
                            const std::string& version) {
  if (!version_usable_in_file_name(version))
    return Error{"refusing update: the version " + dump_compact(Json(version)) + " cannot be part of a file name"};

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error{"download failed: the HTTP client could not be created"};
  Transfer t;
  char errbuf[CURL_ERROR_SIZE] = {0};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(INT_MAX / 1000));  // no time-out of our own
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) {
    std::string detail = curl_easy_strerror(rc);
    if (errbuf[0]) detail += std::string(": ") + errbuf;
    return Error{(t.final_head ? "download read failed: " : "download failed: ") + detail};
  }
  if (t.status < 200 || t.status > 299) {
    auto status = static_cast<uint16_t>(t.status);
    return Error{"download failed: HTTP " + std::to_string(status) + " " + std::string(net::status_reason(status))};
  }

  std::string digest = sha256_hex(t.body);
  std::string expected(text::trim_unicode(text::to_utf8_lossy(expected_sha256)));
  if (!digest_matches(expected, digest))
    return Error{"SHA-256 mismatch — refusing update (expected " + expected + ", got " + digest + ")"};

  auto dir = ensure_update_dir();
  if (!dir) return Error{"write installer failed: " + dir.error()};
  std::string installer = *dir + "/" + installer_file_name(version);
  if (auto w = platform::write_whole_file(installer, t.body, 0700); !w) return Error{"write installer failed: " + w.error()};
  std::string marker = *dir + "/" + kMarkerName;
  if (auto w = platform::write_whole_file(marker, marker_content({installer, version}), 0600); !w)
    return Error{"write marker failed: " + w.error()};
  return ok_status();
}

}  // namespace zsw::update
