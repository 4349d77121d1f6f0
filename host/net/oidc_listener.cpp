#include "host/net/oidc_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>

#include "config/deployment.h"
#include "host/app/statics.h"

namespace zsw::net {
namespace {

constexpr std::string_view kCallbackPrefix = "/callback";
constexpr long kMaxWaitNs = 200'000'000;  // the cancel flag is looked at least this often
// A head that grows past this without a blank line makes the connection Unusable; read_some also
// stops reading once past it.
constexpr size_t kMaxHeadBytes = 16 * 1024;
// When a new connection would exceed this count, the oldest pending one is dropped to make room.
constexpr size_t kMaxPendingConnections = 32;
// Total time answer may spend waiting for a full send buffer, in 100 ms polls, so at most about 20
// polls.
constexpr int kWriteBudgetMs = 2000;

std::string errno_text(int err) { return std::strerror(err); }

// A point on the monotonic clock `secs` seconds from now, or nothing when it
// would not fit the clock's range.
std::optional<timespec> deadline_after(uint64_t secs) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Guards the addition: with now.tv_sec at 1000, any secs above INT64_MAX - 1000 yields nothing
  // instead of overflowing.
  if (secs > static_cast<uint64_t>(INT64_MAX - now.tv_sec)) return std::nullopt;
  now.tv_sec += static_cast<time_t>(secs);
  return now;
}

// Time left until `deadline`, zero once it has passed.
timespec remaining_until(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Borrows a second when the nanosecond difference is negative: deadline {5, 100000000} and now
  // {4, 900000000} give {1, -800000000}, which becomes {0, 200000000}.
  timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
  if (left.tv_nsec < 0) {
    left.tv_nsec += 1'000'000'000;
    --left.tv_sec;
  }
  // A negative second count means the deadline has passed; clamping to zero lets is_zero detect
  // it.
  if (left.tv_sec < 0) return {0, 0};
  return left;
}

bool is_zero(const timespec& t) { return t.tv_sec == 0 && t.tv_nsec == 0; }

// Caps one ppoll at kMaxWaitNs so the cancel flag is rechecked at least every 200 ms, while a
// shorter remainder is kept so the deadline is met exactly: {3, 0} gives {0, 200000000}, and {0,
// 50000000} is returned unchanged.
timespec at_most_one_wait(timespec t) {
  if (t.tv_sec > 0 || t.tv_nsec > kMaxWaitNs) return {0, kMaxWaitNs};
  return t;
}

// Letters, digits and the listed punctuation: the characters a method name may use here, also used
// to test the very first byte.
bool is_token_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// One accepted connection waiting for its request head.
struct Connection {
  platform::UniqueFd socket;
  std::string head;
};

enum class HeadState { Incomplete, Complete, Unusable };

// Judges what has arrived so far. A request is usable once its head is
// complete and its first line is "METHOD SP TARGET SP HTTP/x".
HeadState judge_head(const std::string& head, std::string& target) {
  // A first byte that cannot start a method rejects the connection at once, so non-HTTP traffic is
  // dropped without waiting for more bytes.
  if (!head.empty() && !is_token_char(head[0])) return HeadState::Unusable;
  // Accepts blank lines made of CRLF or bare LF; npos is the largest size_t, so min gives the
  // earlier terminator, or npos when neither occurs.
  const size_t end = std::min(head.find("\r\n\r\n"), head.find("\n\n"));
  // No blank line yet: keep waiting unless the head has already grown past the limit.
  if (end == std::string::npos) return head.size() > kMaxHeadBytes ? HeadState::Unusable : HeadState::Incomplete;
  // The first line ends at the first LF, which exists because a terminator was found; a trailing
  // CR is dropped next.
  std::string_view line(head.data(), head.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  const size_t sp1 = line.find(' ');
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  // Needs two spaces with a nonempty method and a nonempty target; 'GET  HTTP/1.1' has sp1 3 and
  // sp2 4, so it is refused.
  if (sp2 == std::string_view::npos || sp1 == 0 || sp2 == sp1 + 1) return HeadState::Unusable;
  if (!std::all_of(line.begin(), line.begin() + static_cast<long>(sp1), is_token_char)) return HeadState::Unusable;
  std::string_view version = line.substr(sp2 + 1);
  // Everything after the second space must be one word starting with HTTP/, so a target holding a
  // space, as in 'GET /a b HTTP/1.1', makes the line unusable.
  if (!version.starts_with("HTTP/") || version.find(' ') != std::string_view::npos) return HeadState::Unusable;
  target.assign(line.substr(sp1 + 1, sp2 - sp1 - 1));
  return HeadState::Complete;
}

// Writes the whole answer and closes our side; failures (a client that has
// gone, one that does not read) are ignored.
void answer(Connection& conn, std::string_view status, std::string_view content_type, std::string_view body) {
  // Every answer carries Content-Length and Connection: close, so each connection gets exactly one
  // response and is then closed.
  std::string msg = "HTTP/1.1 ";
  msg.append(status).append("\r\nContent-Type: ").append(content_type);
  msg.append("\r\nContent-Length: ").append(std::to_string(body.size()));
  msg.append("\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n").append(body);
  size_t sent = 0;
  int budget = kWriteBudgetMs;
  while (sent < msg.size()) {
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE in this process; the send
    // fails instead and the loop stops.
    ssize_t n = ::send(conn.socket.get(), msg.data() + sent, msg.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The socket is nonblocking, so a full send buffer shows as EAGAIN; each retry waits up to 100
    // ms and charges the full 100 ms to the budget even if poll returns early.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && budget > 0) {
      pollfd p{conn.socket.get(), POLLOUT, 0};
      poll(&p, 1, 100);
      budget -= 100;
      continue;
    }
    // Zero bytes sent, any other error, or a spent budget ends the write, and the rest of the
    // message is dropped.
    break;
  }
  ::shutdown(conn.socket.get(), SHUT_WR);
  conn.socket.reset();
}

// Reads what a readable connection has; false when the connection is done
// for (closed by the peer, failed).
bool read_some(Connection& conn) {
  char buf[4096];
  for (;;) {
    // Reads until the nonblocking socket reports EAGAIN, so one readable event consumes everything
    // already queued.
    ssize_t n = ::recv(conn.socket.get(), buf, sizeof buf, 0);
    if (n > 0) {
      conn.head.append(buf, static_cast<size_t>(n));
      // Stops reading once past the limit; judge_head then finds the head Unusable unless a
      // terminator had already arrived.
      if (conn.head.size() > kMaxHeadBytes) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // A return of 0, meaning the peer closed, or any other error means the connection is finished.
    return false;
  }
}

// Accepting fails for reasons that concern one connection only; those are no
// listener failure.
bool is_transient_accept_error(int err) {
  // These end only the current accept round; the listener keeps waiting, and a connection still
  // queued is tried again on a later poll.
  switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return true;
    default:
      return false;
  }
}

// Owns the listener socket and the pending connections of one sign-in; result_ refers to the
// caller's promise, which must outlive run.
class ListenerLoop {
 public:
  ListenerLoop(OidcListener listener, std::promise<OidcOutcome>& result)
      : listener_(std::move(listener)), result_(result) {}

  void run(const timespec& deadline) {
    for (;;) {
      // Cancel is checked before the deadline and before any serving, so a set flag wins even over
      // a callback already waiting on a socket.
      if (oidc_cancel_flag.load()) return finish(Error{"OIDC callback cancelled by user"});
      const timespec left = remaining_until(deadline);
      if (is_zero(left)) return finish(Error{"OIDC callback timed out"});
      // wait_and_serve returns text only for failures of the listener itself; problems with single
      // connections are absorbed there.
      if (auto error = wait_and_serve(at_most_one_wait(left))) return finish(Error{"Listener error: " + *error});
      // done_ is set by serve after it has already called finish, so returning here adds no second
      // value.
      if (done_) return;
    }
  }

 private:
  void finish(OidcOutcome outcome) { result_.set_value(std::move(outcome)); }

  // One wait and whatever arrived in it. Returns the listener's failure, if any.
  std::optional<std::string> wait_and_serve(const timespec& wait) {
    std::vector<pollfd> fds;
    // Index 0 is the listener and index i + 1 is conns_[i], which is why the loop below maps
    // fds[i] to conns_[i - 1].
    fds.push_back({listener_.socket.get(), POLLIN, 0});
    for (const auto& c : conns_) fds.push_back({c.socket.get(), POLLIN, 0});
    int rc = ppoll(fds.data(), fds.size(), &wait, nullptr);
    // An interrupted ppoll simply starts another turn of run.
    if (rc < 0) return errno == EINTR ? std::nullopt : std::optional(errno_text(errno));
    if (rc == 0) return std::nullopt;
    if (fds[0].revents & (POLLERR | POLLNVAL)) return std::string("the listening socket failed");
    // Connections first, in the order they were accepted; one request per turn.
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      Connection& conn = conns_[i - 1];
      // The head is judged even when the peer has closed, so a request sent just before a close is
      // still served.
      const bool alive = read_some(conn);
      std::string target;
      const HeadState state = judge_head(conn.head, target);
      if (state == HeadState::Complete) {
        serve(conn, target);
        // Erasing shifts conns_ and breaks the mapping to fds, so the turn ends after one
        // connection; pending accepts wait for the next turn.
        conns_.erase(conns_.begin() + static_cast<long>(i - 1));
        return std::nullopt;
      }
      if (!alive || state == HeadState::Unusable) {
        conns_.erase(conns_.begin() + static_cast<long>(i - 1));
        return std::nullopt;  // the poll set no longer matches the list
      }
    }
    // Accepting comes after the existing connections, so those are served first.
    if (fds[0].revents & POLLIN) return accept_pending();
    return std::nullopt;
  }

  std::optional<std::string> accept_pending() {
    for (;;) {
      // Accepts until the queue is empty; the accepted sockets are nonblocking, which read_some
      // and answer rely on.
      int fd = ::accept4(listener_.socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (is_transient_accept_error(errno)) return std::nullopt;
        return errno_text(errno);
      }
      if (conns_.size() >= kMaxPendingConnections) conns_.pop_front();  // the longest idle one goes
      conns_.push_back(Connection{platform::UniqueFd(fd), {}});
    }
  }

  void serve(Connection& conn, const std::string& target) {
    // Matching is a case-sensitive prefix test, so /callbackfoo/bar counts, while /CALLBACK and
    // /x/callback get a 404.
    if (target.size() >= kCallbackPrefix.size() && target.starts_with(kCallbackPrefix)) {
      finish(OidcOutcome("http://127.0.0.1:" + std::to_string(listener_.port) + target));
      done_ = true;
      answer(conn, "200 OK", "text/html; charset=utf-8", oidc_success_page());
      return;
    }
    answer(conn, "404 Not Found", "text/plain; charset=UTF-8", "Not found");
  }

  OidcListener listener_;
  std::promise<OidcOutcome>& result_;
  std::deque<Connection> conns_;
  bool done_ = false;
};

}  // namespace

// Built once on the first call, with the product name filled in three times; its script closes the
// tab 2000 ms after the page loads.
const std::string& oidc_success_page() {
  static const std::string page = [] {
    const std::string name(deployment::kProductName);
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
           "</title>\n<style>\n"
           "body{font-family:-apple-system,'Segoe UI',sans-serif;background:#0d1117;color:#e6edf3;margin:0;"
           "height:100vh;display:flex;align-items:center;justify-content:center}\n"
           ".card{text-align:center;padding:2.5rem;max-width:420px}\n"
           "h1{color:#00b4d8;font-size:1.5rem;margin:0 0 .5rem}\n"
           "p{color:#7d8590;margin:0.5rem 0}\n"
           "</style>\n</head>\n<body>\n<div class=\"card\">\n"
           "<h1>\xE2\x9C\x85 Login successful</h1>\n"
           "<p>You can close this tab and return to " + name + ".</p>\n"
           "<p>Du kan lukke denne fanen og g\xC3\xA5 tilbake til " + name + ".</p>\n"
           "</div>\n<script>window.addEventListener('load',function(){setTimeout(function(){window.close()},2000)})"
           "</script>\n</body>\n</html>\n";
  }();
  return page;
}

Result<OidcListener> bind_oidc_listener(uint16_t port) {
  // Nonblocking, so accept4 in the loop returns EAGAIN instead of blocking once the queue is
  // drained.
  platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return Error{errno_text(errno)};
  // Without this a second sign-in within the TIME_WAIT period cannot bind.
  int one = 1;
  if (setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) return Error{errno_text(errno)};
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  // Bound to the loopback address only, so only this machine can reach the callback.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return Error{errno_text(errno)};
  if (::listen(fd.get(), SOMAXCONN) != 0) return Error{errno_text(errno)};
  socklen_t len = sizeof addr;
  // With port 0 the kernel picks the port, which getsockname reads back; ntohs converts it from
  // network byte order.
  if (getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return Error{errno_text(errno)};
  return OidcListener{std::move(fd), ntohs(addr.sin_port)};
}

void run_oidc_listener(OidcListener listener, uint64_t timeout_secs, std::promise<OidcOutcome> result) {
  const auto deadline = deadline_after(timeout_secs);
  if (!deadline) return;  // the listener closes; the waiting side hears nothing
  // Runs on the calling thread until the loop finishes; the listener socket and any pending
  // connections close when the loop object is destroyed.
  ListenerLoop(std::move(listener), result).run(*deadline);
}

}  // namespace zsw::net
