/*
 * Parses URL text into a Url with a state machine whose states follow the URL Standard's basic
 * parser. parse_url trims the input, and Parser::run walks it one byte at a time. Each state
 * gathers text into buffer_ and writes fields of url_, and relative input copies parts from the
 * optional base. The Url methods turn the fields back into text: href, origin, path_text and
 * effective_port.
 */
#include "host/net/url.h"

#include "host/net/url_host.h"
#include "host/net/url_percent.h"
#include "host/text/unicode.h"

namespace zsw::net {
namespace {

using percent::Set;

// at() returns this past the end, so the loop runs one last pass at index in_.size(), where states
// flush buffer_.
constexpr int kEof = -1;

bool is_special_scheme(std::string_view s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
int to_lower(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// "C:" and "c|" qualify; "C:/" does not, because only two-byte views are checked.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<uint8_t>(s[0])) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }
// "C:", "C:/x" and "C:#f" match; "C:x" does not, since a third byte must end the segment.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (to_lower(static_cast<uint8_t>(a[i])) != to_lower(static_cast<uint8_t>(b[i]))) return false;
  return true;
}
bool is_single_dot(std::string_view s) { return s == "." || equals_ignore_case(s, "%2e"); }
// Percent-encoded dots match case-insensitively, so "%2E." and ".%2e" both count as "..".
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") ||
         equals_ignore_case(s, "%2e%2e");
}

// A file URL whose only segment is a drive such as "C:" keeps it, so ".." cannot climb above the
// drive. An empty path is left as it is.
void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) return;
  if (!url.path.empty()) url.path.pop_back();
}

// Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
std::string clean_input(std::string_view raw) {
  size_t b = 0, e = raw.size();
  while (b < e && static_cast<uint8_t>(raw[b]) <= 0x20) ++b;
  while (e > b && static_cast<uint8_t>(raw[e - 1]) <= 0x20) --e;
  std::string out;
  out.reserve(e - b);
  for (size_t i = b; i < e; ++i)
    if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r') out.push_back(raw[i]);
  return text::to_utf8_lossy(out);
}

enum class State {
  SchemeStart, Scheme, NoScheme, SpecialRelativeOrAuthority, PathOrAuthority, Relative, RelativeSlash,
  SpecialAuthoritySlashes, SpecialAuthorityIgnoreSlashes, Authority, Host, Port, File, FileSlash, FileHost,
  PathStart, Path, OpaquePath, Query, Fragment,
};

// Holds the state for one run. p_ is signed so a state can step back with --p_, even to -1, and
// have the loop's ++p_ hand it the same byte again.
class Parser {
 public:
  Parser(std::string input, const Url* base) : in_(std::move(input)), base_(base) {}

  std::optional<Url> run();

 private:
  // Yields a byte value 0 to 255, or kEof for any index outside the input, including negative
  // ones.
  int at(long i) const { return i >= 0 && static_cast<size_t>(i) < in_.size() ? static_cast<uint8_t>(in_[i]) : kEof; }
  std::string_view rest_after() const {  // the text after the current code point
    size_t from = static_cast<size_t>(p_ + 1);
    return from <= in_.size() ? std::string_view(in_).substr(from) : std::string_view();
  }
  // Text from the current byte on, used to look ahead for a Windows drive letter.
  std::string_view from_here() const {
    size_t from = static_cast<size_t>(p_);
    return from <= in_.size() ? std::string_view(in_).substr(from) : std::string_view();
  }
  // url_ is changed only when parse_host succeeds; a failure leaves it as it was and the caller
  // aborts.
  bool set_host(std::string_view text) {
    auto h = parse_host(text, url_.is_special());
    if (!h) return false;
    url_.host_kind = h->kind;
    url_.host = std::move(h->text);
    url_.ipv4 = h->ipv4;
    url_.ipv6 = h->ipv6;
    return true;
  }
  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host_kind = base_->host_kind;
    url_.host = base_->host;
    url_.ipv4 = base_->ipv4;
    url_.ipv6 = base_->ipv6;
    url_.port = base_->port;
  }

  std::string in_;
  const Url* base_;
  Url url_;
  long p_ = 0;
  std::string buffer_;
  // at_sign_seen_ and password_token_seen_ track userinfo across repeated '@'; inside_brackets_
  // keeps an IPv6 literal's colons from ending the host.
  bool at_sign_seen_ = false, inside_brackets_ = false, password_token_seen_ = false;
};

std::optional<Url> Parser::run() {
  State state = State::SchemeStart;
  for (;; ++p_) {
    const int c = at(p_);
    switch (state) {
      case State::SchemeStart:
        if (is_alpha(c)) {
          buffer_.push_back(static_cast<char>(to_lower(c)));
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --p_;
        }
        break;

      case State::Scheme:
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer_.push_back(static_cast<char>(to_lower(c)));
        } else if (c == ':') {
          url_.scheme = std::move(buffer_);
          buffer_.clear();
          if (url_.scheme == "file") {
            state = State::File;
          } else if (url_.is_special() && base_ && base_->scheme == url_.scheme) {
            state = State::SpecialRelativeOrAuthority;
          } else if (url_.is_special()) {
            state = State::SpecialAuthoritySlashes;
          } else if (at(p_ + 1) == '/') {
            state = State::PathOrAuthority;
            ++p_;
          } else {
            // With no slash after the scheme the rest is one opaque segment, e.g. "mailto:a@b"
            // gets path ["a@b"].
            url_.opaque_path = true;
            url_.path.assign(1, std::string());
            state = State::OpaquePath;
          }
        } else {
          // No valid scheme, e.g. "/x" or "a b": restart at -1 so the next pass reads byte 0 in
          // NoScheme.
          buffer_.clear();
          state = State::NoScheme;
          p_ = -1;
        }
        break;

      case State::NoScheme:
        // Relative input needs a base, and a base with an opaque path accepts only a fragment.
        if (!base_ || (base_->opaque_path && c != '#')) return std::nullopt;
        if (base_->opaque_path && c == '#') {
          url_.scheme = base_->scheme;
          url_.opaque_path = true;
          url_.path = base_->path;
          url_.query = base_->query;
          url_.fragment = std::string();
          state = State::Fragment;
        } else if (base_->scheme != "file") {
          state = State::Relative;
          --p_;
        } else {
          state = State::File;
          --p_;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && at(p_ + 1) == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p_;
        } else {
          state = State::Relative;
          --p_;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --p_;
        }
        break;

      case State::Relative:
        url_.scheme = base_->scheme;
        if (c == '/' || (url_.is_special() && c == '\\')) {
          state = State::RelativeSlash;
        } else {
          copy_authority_from_base();
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url_.fragment = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            url_.query.reset();
            shorten_path(url_);
            state = State::Path;
            --p_;
          }
        }
        break;

      case State::RelativeSlash:
        if (url_.is_special() && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          copy_authority_from_base();
          state = State::Path;
          --p_;
        }
        break;

      case State::SpecialAuthoritySlashes:
        if (c == '/' && at(p_ + 1) == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p_;
        } else {
          state = State::SpecialAuthorityIgnoreSlashes;
          --p_;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p_;
        }
        break;

      case State::Authority:
        if (c == '@') {
          if (at_sign_seen_) buffer_.insert(0, "%40");
          at_sign_seen_ = true;
          for (char b : buffer_) {
            // Only the first ':' splits username from password; any later colon is encoded into
            // the password.
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            percent::append_encoded(password_token_seen_ ? url_.password : url_.username, static_cast<uint8_t>(b),
                                    Set::Userinfo);
          }
          buffer_.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (url_.is_special() && c == '\\')) {
          if (at_sign_seen_ && buffer_.empty()) return std::nullopt;
          p_ -= static_cast<long>(buffer_.size()) + 1;
          buffer_.clear();
          state = State::Host;
        } else {
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::Host:
        if (c == ':' && !inside_brackets_) {
          if (buffer_.empty()) return std::nullopt;
          if (!set_host(buffer_)) return std::nullopt;
          buffer_.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (url_.is_special() && c == '\\')) {
          --p_;
          if (url_.is_special() && buffer_.empty()) return std::nullopt;
          if (!set_host(buffer_)) return std::nullopt;
          buffer_.clear();
          state = State::PathStart;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::Port:
        if (is_digit(c)) {
          buffer_.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (url_.is_special() && c == '\\')) {
          if (!buffer_.empty()) {
            // The check runs after each digit, so "65536" fails and a long digit run cannot
            // overflow. "0080" gives 80, which equals http's default, so the port is dropped and
            // href omits it.
            uint32_t port = 0;
            for (char d : buffer_) {
              port = port * 10 + static_cast<uint32_t>(d - '0');
              if (port > 65535) return std::nullopt;
            }
            auto def = default_port(url_.scheme);
            if (def && *def == port)
              url_.port.reset();
            else
              url_.port = static_cast<uint16_t>(port);
            buffer_.clear();
          }
          state = State::PathStart;
          --p_;
        } else {
          // Any other byte in a port, as in "h:8a", rejects the URL.
          return std::nullopt;
        }
        break;

      case State::File:
        url_.scheme = "file";
        url_.host_kind = HostKind::Empty;
        url_.host.clear();
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base_ && base_->scheme == "file") {
          url_.host_kind = base_->host_kind;
          url_.host = base_->host;
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url_.fragment = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            url_.query.reset();
            if (!starts_with_windows_drive_letter(from_here()))
              shorten_path(url_);
            else
              url_.path.clear();
            state = State::Path;
            --p_;
          }
        } else {
          state = State::Path;
          --p_;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base_ && base_->scheme == "file") {
            url_.host_kind = base_->host_kind;
            url_.host = base_->host;
            if (!starts_with_windows_drive_letter(from_here()) && !base_->path.empty() &&
                is_normalized_windows_drive_letter(base_->path[0]))
              url_.path.push_back(base_->path[0]);
          }
          state = State::Path;
          --p_;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p_;
          if (is_windows_drive_letter(buffer_)) {
            state = State::Path;  // the buffer is the path's first segment
          } else if (buffer_.empty()) {
            url_.host_kind = HostKind::Empty;
            url_.host.clear();
            state = State::PathStart;
          } else {
            if (!set_host(buffer_)) return std::nullopt;
            // A "localhost" host is stored as an empty host.
            if (url_.host == "localhost") {
              url_.host_kind = HostKind::Empty;
              url_.host.clear();
            }
            buffer_.clear();
            state = State::PathStart;
          }
        } else {
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::PathStart:
        // Special schemes always enter Path. A leading slash or backslash is consumed; any other
        // byte is read again there.
        if (url_.is_special()) {
          state = State::Path;
          if (c != '/' && c != '\\') --p_;
        } else if (c == '?') {
          url_.query = std::string();
          state = State::Query;
        } else if (c == '#') {
          url_.fragment = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') --p_;
        }
        break;

      case State::Path: {
        const bool slash = c == '/' || (url_.is_special() && c == '\\');
        if (c == kEof || slash || c == '?' || c == '#') {
          // "/a/b/../c" gives [a,c]. A final ".." as in "/a/b/.." leaves [a,""], which prints as
          // "/a/".
          if (is_double_dot(buffer_)) {
            shorten_path(url_);
            if (!slash) url_.path.emplace_back();
          } else if (is_single_dot(buffer_) && !slash) {
            url_.path.emplace_back();
          } else if (!is_single_dot(buffer_)) {
            if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
            url_.path.push_back(buffer_);
          }
          buffer_.clear();
          if (c == '?') {
            url_.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url_.fragment = std::string();
            state = State::Fragment;
          }
        } else {
          percent::append_encoded(buffer_, static_cast<uint8_t>(c), Set::Path);
        }
        break;
      }

      case State::OpaquePath:
        if (c == '?') {
          url_.query = std::string();
          state = State::Query;
        } else if (c == '#') {
          url_.fragment = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          // The opaque text is appended byte by byte to the single segment created in the Scheme
          // state.
          percent::append_encoded(url_.path[0], static_cast<uint8_t>(c), Set::C0Control);
        }
        break;

      case State::Query:
        if (c == '#' || c == kEof) {
          *url_.query += percent::encode(buffer_, url_.is_special() ? Set::SpecialQuery : Set::Query);
          buffer_.clear();
          if (c == '#') {
            url_.fragment = std::string();
            state = State::Fragment;
          }
        } else {
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::Fragment:
        if (c != kEof) percent::append_encoded(*url_.fragment, static_cast<uint8_t>(c), Set::Fragment);
        break;
    }
    // The loop ends only after the pass at index in_.size(); a state that stepped back there gets
    // another pass.
    if (p_ >= static_cast<long>(in_.size())) break;
  }
  return std::move(url_);
}

}  // namespace

// Scheme names are compared exactly, as the parser stores them already lowercased.
std::optional<uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(scheme); }

uint16_t Url::effective_port() const {
  if (port) return *port;
  return default_port(scheme).value_or(0);
}

// An opaque path prints as its one segment. Other paths prefix each segment with '/', so [] gives
// "" and [""] gives "/".
std::string Url::path_text() const {
  if (opaque_path) return path.empty() ? std::string() : path[0];
  std::string out;
  for (const auto& seg : path) out.append("/").append(seg);
  return out;
}

std::string Url::href_without_fragment() const {
  std::string out = scheme + ":";
  if (has_host()) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host;
    if (port) out += ":" + std::to_string(*port);
  } else if (!opaque_path && path.size() > 1 && path[0].empty()) {
    out += "/.";
  }
  out += path_text();
  if (query) out += "?" + *query;
  return out;
}

std::string Url::href() const {
  std::string out = href_without_fragment();
  if (fragment) out += "#" + *fragment;
  return out;
}

// The port appears only when it differs from the scheme's default, because the parser drops
// default ports.
std::string Url::origin() const {
  if (!is_special() || scheme == "file") return "null";
  std::string out = scheme + "://" + host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

// Each call builds a fresh Parser, so one parse never sees another's state.
std::optional<Url> parse_url(std::string_view input, const Url* base) {
  return Parser(clean_input(input), base).run();
}

}  // namespace zsw::net
