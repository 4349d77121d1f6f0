#pragma once
// A URL parser and serializer that reads text the way web browsers do (the
// WHATWG URL rules): special schemes (http, https, ws, wss, ftp, file) with
// their default ports, backslashes as separators, dot segments removed,
// percent-encoding, and host parsing (IPv4 in its short, octal and hex forms,
// IPv6 with compression, international names through IDNA).
//
// Every network command judges a URL by this parser and hands the HTTP layer
// the serialization `href()`, never the caller's raw text, so that the host the
// rules judged is the host that is connected to.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zsw::net {

enum class HostKind {
  None,    // no host at all (mailto:x, foo:/path)
  Empty,   // an empty host (file:///x)
  Domain,  // a domain name: lower case, ASCII (punycode) form
  Ipv4,
  Ipv6,
  Opaque,  // the host of a non-special URL, percent-encoded as given
};

struct Url {
  std::string scheme;  // lower case, without the colon
  std::string username;
  std::string password;
  HostKind host_kind = HostKind::None;
  std::string host;  // serialized: "example.com", "127.0.0.1", "[::1]"; empty for None/Empty
  uint32_t ipv4 = 0;                   // when host_kind is Ipv4
  std::array<uint16_t, 8> ipv6 = {};   // when host_kind is Ipv6
  std::optional<uint16_t> port;        // absent when it is the scheme's default
  bool opaque_path = false;            // "mailto:x": path holds one opaque string
  std::vector<std::string> path;       // segments, percent-encoded
  std::optional<std::string> query;    // without "?"
  std::optional<std::string> fragment;  // without "#"

  bool is_special() const;
  bool has_host() const { return host_kind != HostKind::None; }
  // The port to connect to: the explicit one or the scheme's default (0 when none).
  uint16_t effective_port() const;
  std::string path_text() const;  // "/a/b", or the opaque path
  std::string href() const;
  // href without the fragment: what goes on the wire.
  std::string href_without_fragment() const;
  // scheme://host[:port] for special schemes, "null" otherwise.
  std::string origin() const;
};

// Parses `input` as an absolute URL, or as a reference relative to `base`.
// Answers nothing when the text is not a URL.
std::optional<Url> parse_url(std::string_view input, const Url* base = nullptr);

// The default port of a special scheme, or nothing.
std::optional<uint16_t> default_port(std::string_view scheme);

}  // namespace zsw::net
