/*
 * Makes one process the primary for a name and forwards later launches' arguments to it. Each
 * launch takes an exclusive flock on a lock file in a per-user directory. The winner binds a Unix
 * socket and, once listen() is called, accepts connections on the GLib main loop. A loser
 * connects, sends its cwd and arguments, closes its write side and waits for a one-byte
 * acknowledgement. The primary reads until end of stream, acknowledges, decodes, and calls the
 * handler.
 */
#include "platform/single_instance/single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/os/files.h"
#include "platform/os/unique_fd.h"

namespace zsw::platform {
namespace {

// A connection that sends more than 1 MiB is dropped without acknowledgement.
constexpr size_t kMaxMessage = 1 << 20;

using Fd = UniqueFd;


// Each record is a 4-byte length in host byte order followed by the bytes. Both ends run on the
// same machine, so the byte order matches. For example, cwd "/h" with args {"x"} encodes to
// 4+2+4+1 = 11 bytes.
void put_record(std::string& out, const std::string& s) {
  uint32_t n = static_cast<uint32_t>(s.size());
  out.append(reinterpret_cast<const char*>(&n), 4);
  out += s;
}

// cwd, then the arguments.
std::string encode(const std::vector<std::string>& args) {
  std::string out;
  std::vector<char> cwd(4096);
  // If getcwd fails (for example, the path is longer than the buffer), an empty cwd record is
  // still sent, so the arguments keep their position.
  put_record(out, ::getcwd(cwd.data(), cwd.size()) ? std::string(cwd.data()) : std::string());
  for (const auto& a : args) put_record(out, a);
  return out;
}

// Returns false for a truncated length or body, or for an empty message, since at least the cwd
// record is required.
bool decode(const std::string& msg, std::vector<std::string>* args, std::string* cwd) {
  size_t off = 0;
  bool first = true;
  while (off < msg.size()) {
    if (msg.size() - off < 4) return false;
    uint32_t n;
    std::memcpy(&n, msg.data() + off, 4);
    off += 4;
    if (msg.size() - off < n) return false;
    std::string s = msg.substr(off, n);
    off += n;
    if (first) *cwd = std::move(s), first = false;
    else args->push_back(std::move(s));
  }
  return !first;
}

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for its terminating NUL inside sun_path.
  if (path.size() >= sizeof(addr.sun_path)) return Error{"socket path too long: " + path};
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

Status send_all(int fd, const std::string& data) {
  for (size_t off = 0; off < data.size();) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE. The loop
    // continues after partial sends.
    ssize_t w = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return Error{os_error_text(errno)};
    off += static_cast<size_t>(w);
  }
  return ok_status();
}

// One accepted connection, read on the main loop until the peer closes.
struct Connection {
  Fd fd;
  std::string data;
  SecondInstanceHandler* handler;
};

gboolean on_readable(gint fd, GIOCondition, gpointer user) {
  auto* c = static_cast<Connection*>(user);
  char buf[4096];
  ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
  // EAGAIN and EINTR keep the source alive for the next wakeup. Any other error, or an oversized
  // message, falls through to the delete without calling the handler.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
  if (n > 0) {
    c->data.append(buf, static_cast<size_t>(n));
    if (c->data.size() <= kMaxMessage) return G_SOURCE_CONTINUE;
  }
  if (n == 0) {
    std::vector<std::string> args;
    std::string cwd;
    ::send(fd, "k", 1, MSG_NOSIGNAL);  // the new start may end now
    if (decode(c->data, &args, &cwd)) (*c->handler)(std::move(args), std::move(cwd));
  }
  // Deleting the Connection closes its fd, and returning REMOVE drops the GLib source that used
  // it.
  delete c;
  return G_SOURCE_REMOVE;
}

class Primary : public SingleInstance {
 public:
  // lock_ keeps the flock for as long as it stays open, which is what makes later launches see
  // EWOULDBLOCK.
  Primary(Fd lock, Fd listener, std::string socket_path)
      : lock_(std::move(lock)), listener_(std::move(listener)), path_(std::move(socket_path)) {}
  ~Primary() override {
    if (source_) g_source_remove(source_);
    ::unlink(path_.c_str());
  }

  // Until this is called, connecting launches wait in the backlog for their acknowledgement.
  void listen(SecondInstanceHandler handler) override {
    handler_ = std::move(handler);
    source_ = g_unix_fd_add(listener_.get(), G_IO_IN, &Primary::on_accept, this);
  }

 private:
  static gboolean on_accept(gint fd, GIOCondition, gpointer user) {
    auto* self = static_cast<Primary*>(user);
    Fd client(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client) return G_SOURCE_CONTINUE;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    // Connections from another user are closed when client goes out of scope.
    if (::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid())
      return G_SOURCE_CONTINUE;  // not our user: not heard
    // The raw fd is taken before the move, because the Connection then owns it.
    int raw = client.get();
    auto* c = new Connection{std::move(client), {}, &self->handler_};
    g_unix_fd_add(raw, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_readable, c);
    return G_SOURCE_CONTINUE;
  }

  Fd lock_;  // held for the life of the process
  Fd listener_;
  std::string path_;
  SecondInstanceHandler handler_;
  guint source_ = 0;
};

// Hands the arguments to the running instance. Retries while it is between
// taking the lock and listening.
Status hand_over(const std::string& socket_path, const std::vector<std::string>& args) {
  auto addr = socket_address(socket_path);
  if (!addr) return Error{addr.error()};
  const std::string msg = encode(args);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return Error{os_error_text(errno)};
    // A successful connect means the primary is listening. Shutting down the write side is the
    // end-of-message signal that on_readable waits for.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_un)) == 0) {
      if (auto s = send_all(fd.get(), msg); !s) return s;
      ::shutdown(fd.get(), SHUT_WR);
      char ack;
      ssize_t n;
      do n = ::recv(fd.get(), &ack, 1, 0);
      while (n < 0 && errno == EINTR);
      // Zero bytes means the primary closed without acknowledging, for example after an oversized
      // message.
      if (n == 1) return ok_status();
      return Error{"the running instance closed the connection"};
    }
    int e = errno;
    // ENOENT (socket not bound yet) and ECONNREFUSED (not listening yet) are retried every 50 ms
    // for up to 10 seconds. Any other errno fails at once.
    if ((e != ENOENT && e != ECONNREFUSED) || std::chrono::steady_clock::now() > deadline)
      return Error{"cannot reach the running instance: " + os_error_text(e)};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

Result<std::string> instance_dir(const std::string& name) {
  // XDG_RUNTIME_DIR is used only if it is absolute, passes check_private_dir, and leaves room in
  // sun_path for '/', name, ".sock" and the NUL.
  if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && rt[0] == '/' && check_private_dir(rt).ok() &&
                                                        std::strlen(rt) + name.size() + 8 < sizeof(sockaddr_un::sun_path))
    return std::string(rt);
  std::string dir = "/tmp/" + name + "-" + std::to_string(::geteuid());
  // An existing directory is accepted here, but it must still pass check_private_dir.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Error{dir + ": " + os_error_text(errno)};
  if (auto s = check_private_dir(dir); !s) return Error{s.error()};
  return dir;
}

Result<InstanceOutcome> acquire_single_instance(const std::string& name, const std::vector<std::string>& args,
                                                const std::string& dir_arg) {
  std::string dir = dir_arg;
  if (dir.empty()) {
    auto d = instance_dir(name);
    if (!d) return Error{d.error()};
    dir = *d;
  }
  const std::string socket_path = dir + "/" + name + ".sock";
  const std::string lock_path = dir + "/" + name + ".lock";
  // O_NOFOLLOW refuses a lock path whose final component is a symlink.
  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return Error{lock_path + ": " + os_error_text(errno)};
  // EWOULDBLOCK means another process holds the lock, so this launch becomes the one that hands
  // over. Any other flock error is returned.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return Error{lock_path + ": " + os_error_text(errno)};
    if (auto s = hand_over(socket_path, args); !s) return Error{s.error()};
    InstanceOutcome out;
    out.handed_over = true;
    return out;
  }
  // We are the first: a socket left by a crashed instance is replaced.
  auto addr = socket_address(socket_path);
  if (!addr) return Error{addr.error()};
  ::unlink(socket_path.c_str());
  Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) return Error{os_error_text(errno)};
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_un)) != 0 ||
      ::listen(listener.get(), 16) != 0)
    return Error{socket_path + ": " + os_error_text(errno)};
  ::chmod(socket_path.c_str(), 0600);
  InstanceOutcome out;
  out.primary = std::make_unique<Primary>(std::move(lock), std::move(listener), socket_path);
  return out;
}

}  // namespace zsw::platform
