/*
 * Fetches an update installer over HTTP or HTTPS, checks its SHA-256 against the expected digest,
 * and only then writes the installer and a pending-update marker into the update directory. Every
 * check that can fail runs before the directory is created, so a refused or failed download leaves
 * nothing on disk.
 */
#include "host/update/download.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/net/http_transfer.h"
#include "host/net/outgoing_request.h"
#include "host/net/status_reason.h"
#include "host/net/url.h"
#include "host/text/unicode.h"
#include "host/update/pending.h"
#include "host/update/update_dir.h"
#include "platform/os/files.h"

namespace zsw::update {
namespace {

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // EVP_Digest fills len bytes, 32 for SHA-256, which become 64 lower-case hex characters, high
  // nibble first.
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
  // The size test makes any expected text that is not exactly digest-length fail, an empty one
  // included; case is ignored only for ASCII letters.
  return expected.size() == actual.size() && net::ascii_iequals(expected, actual);
}

bool version_usable_in_file_name(std::string_view v) {
  for (unsigned char c : v) {
    // The version becomes part of the installer's file name, so separators, a drive-style colon,
    // control characters and DEL are refused; dots alone pass.
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

Status download_update_into(const std::string& url, const std::string& expected_sha256,
                            const std::string& version) {
  if (!version_usable_in_file_name(version))
    return Error{"refusing update: the version " + dump_compact(Json(version)) + " cannot be part of a file name"};

  auto parsed = net::parse_url(url);
  if (!parsed) return Error{"download failed: invalid URL: " + url};
  auto fetchable = [](const net::Url& u) { return u.scheme == "http" || u.scheme == "https"; };
  if (!fetchable(*parsed)) return Error{"download failed: unsupported URL scheme: " + parsed->scheme};

  // Redirects are followed, to http and https only; no time-out of our own.
  net::TransferPolicy policy;
  // The same scheme test guards every redirect, so a redirect to any other scheme ends the
  // transfer.
  policy.allow_redirect = fetchable;
  uint16_t status = 0;
  std::string body;
  net::TransferSink sink;
  sink.on_head = [&](const net::ResponseHead& head) {
    status = head.status;
    return true;
  };
  // The whole body stays in memory because its digest must be known before anything is written.
  sink.on_body = [&](std::string_view piece) {
    body.append(piece);
    return true;
  };
  net::OutgoingRequest request;
  request.url = *parsed;
  auto result = net::perform_transfer(std::move(request), policy, sink);
  using Outcome = net::TransferResult::Outcome;
  if (result.outcome == Outcome::FailedInBody) return Error{"download read failed: " + result.description};
  if (result.outcome != Outcome::Complete) return Error{"download failed: " + result.description};
  if (status < 200 || status > 299)
    return Error{"download failed: HTTP " + std::to_string(status) + " " + std::string(net::status_reason(status))};

  std::string digest = sha256_hex(body);
  // Made valid UTF-8 first because trim_unicode requires it, then stripped of white space at both
  // ends; the mismatch message shows this cleaned value.
  std::string expected(text::trim_unicode(text::to_utf8_lossy(expected_sha256)));
  if (!digest_matches(expected, digest))
    return Error{"SHA-256 mismatch — refusing update (expected " + expected + ", got " + digest + ")"};

  auto dir = ensure_update_dir();
  if (!dir) return Error{"write installer failed: " + dir.error()};
  std::string installer = *dir + "/" + installer_file_name(version);
  // Installer first, mode 0700 so it can be executed, then the marker naming it; if the installer
  // write fails, no marker is written.
  if (auto w = platform::write_whole_file(installer, body, 0700); !w) return Error{"write installer failed: " + w.error()};
  std::string marker = *dir + "/" + kMarkerName;
  if (auto w = platform::write_whole_file(marker, marker_content({installer, version}), 0600); !w)
    return Error{"write marker failed: " + w.error()};
  return ok_status();
}

}  // namespace zsw::update
