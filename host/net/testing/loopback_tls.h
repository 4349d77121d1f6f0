#pragma once
// Test fixtures for the network commands (header-only; used by *_test.cpp
// files only): a throw-away certificate authority with one server certificate,
// and cpp-httplib servers (plain or TLS) on ephemeral 127.0.0.1 ports.
//
// cpp-httplib comes as Debian's compiled library; its pkg-config flags turn
// on its TLS support for every test file.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zsw::net::fixture {

// The names and addresses a test server certificate covers by default: the
// compiled-in API hosts and a few public-looking names and addresses.
inline std::vector<std::string> default_subject_alt_names() {
  return {"DNS:orvane.example",     "DNS:www.orvane.example", "DNS:api.orvane.example",
          "DNS:api.openai.com",     "DNS:api.mistral.ai",     "DNS:api.anthropic.com",
          "DNS:generativelanguage.googleapis.com",            "DNS:public.example.net",
          "DNS:other.example.net",  "DNS:localhost",          "DNS:x.localhost",
          "IP:127.0.0.1",           "IP:93.184.216.34",       "IP:100.64.0.1"};
}

// A CA and a server certificate signed by it, both made when constructed.
class TestPki {
 public:
  explicit TestPki(const std::vector<std::string>& alt_names = default_subject_alt_names()) {
    ca_key_ = EVP_EC_gen("P-256");
    leaf_key_ = EVP_EC_gen("P-256");
    if (!ca_key_ || !leaf_key_) throw std::runtime_error("key generation failed");
    ca_ = make_cert(ca_key_, nullptr, nullptr, "Switchyard Test CA", 1,
                    {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign,cRLSign"},
                     {NID_subject_key_identifier, "hash"}});
    std::string san;
    for (const auto& n : alt_names) san += (san.empty() ? "" : ",") + n;
    leaf_ = make_cert(leaf_key_, ca_, ca_key_, "switchyard test server", 2,
                      {{NID_basic_constraints, "critical,CA:FALSE"},
                       {NID_key_usage, "critical,digitalSignature"},
                       {NID_ext_key_usage, "serverAuth"},
                       {NID_subject_alt_name, san}});
    dir_ = std::filesystem::temp_directory_path() / ("zsw-pki-" + std::to_string(getpid()) + "-" +
                                                     std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    ca_file_ = (dir_ / "ca.pem").string();
    FILE* f = std::fopen(ca_file_.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write the CA file");
    PEM_write_X509(f, ca_);
    std::fclose(f);
  }
  ~TestPki() {
    X509_free(leaf_);
    X509_free(ca_);
    EVP_PKEY_free(leaf_key_);
    EVP_PKEY_free(ca_key_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;

  const std::string& ca_file() const { return ca_file_; }
  X509* server_cert() const { return leaf_; }
  EVP_PKEY* server_key() const { return leaf_key_; }

 private:
  static X509* make_cert(EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, const char* cn, long serial,
                         const std::vector<std::pair<int, std::string>>& exts) {
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 7L * 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
    for (const auto& [nid, value] : exts) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
      if (!ext) throw std::runtime_error("bad certificate extension " + value);
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
    if (!X509_sign(x, issuer_key ? issuer_key : key, EVP_sha256())) throw std::runtime_error("signing failed");
    return x;
  }

  EVP_PKEY* ca_key_ = nullptr;
  EVP_PKEY* leaf_key_ = nullptr;
  X509* ca_ = nullptr;
  X509* leaf_ = nullptr;
  std::filesystem::path dir_;
  std::string ca_file_;
};

// A cpp-httplib server listening on an ephemeral loopback port in a thread of
// its own. Register handlers through server() before start().
template <class ServerT>
class LoopbackServer {
 public:
  template <class... A>
  explicit LoopbackServer(A&&... args) : server_(std::forward<A>(args)...) {}
  ~LoopbackServer() { stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  ServerT& server() { return server_; }

  int start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("bind failed");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
    return port_;
  }
  void stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }

 private:
  ServerT server_;
  std::thread thread_;
  int port_ = 0;
};

class TlsServer : public LoopbackServer<httplib::SSLServer> {
 public:
  explicit TlsServer(const TestPki& pki) : LoopbackServer(pki.server_cert(), pki.server_key()) {}
};
using PlainServer = LoopbackServer<httplib::Server>;

// Points the test build's seam at a server: every named host:port goes to the
// loopback port, and the test CA is trusted. Restores the environment when done.
class SeamEnv {
 public:
  SeamEnv(const TestPki& pki, const std::vector<std::pair<std::string, int>>& routes) {
    std::string entries;
    for (const auto& [host_port, port] : routes)
      entries += (entries.empty() ? "" : ",") + host_port + ":127.0.0.1:" + std::to_string(port);
    setenv("ZSW_TEST_CONNECT_TO", entries.c_str(), 1);
    setenv("ZSW_TEST_CA_FILE", pki.ca_file().c_str(), 1);
  }
  ~SeamEnv() {
    unsetenv("ZSW_TEST_CONNECT_TO");
    unsetenv("ZSW_TEST_CA_FILE");
  }
  SeamEnv(const SeamEnv&) = delete;
  SeamEnv& operator=(const SeamEnv&) = delete;
};

}  // namespace zsw::net::fixture

#include <netinet/in.h>
#include <sys/socket.h>

#include <functional>

namespace zsw::net::fixture {

// A bare TCP server on an ephemeral loopback port for the replies cpp-httplib
// will not make (odd heads, broken bodies, stalls) and for reading requests
// byte for byte. Each accepted connection is handed to `serve` on the server's
// thread; the request head (and a Content-Length body) is read first.
class RawServer {
 public:
  using Serve = std::function<void(int fd, const std::string& request)>;
  explicit RawServer(Serve serve) : serve_(std::move(serve)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("raw server: bind failed");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { loop(); });
  }
  ~RawServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  static void send_all(int fd, std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      data.remove_prefix(static_cast<size_t>(n));
    }
  }

 private:
  void loop() {
    while (!stopping_) {
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      serve_(c, read_request(c));
      ::close(c);
    }
  }
  static std::string read_request(int c) {
    std::string in;
    char buf[4096];
    size_t need = std::string::npos;
    while (need == std::string::npos || in.size() < need) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<size_t>(n));
      size_t end = in.find("\r\n\r\n");
      if (need == std::string::npos && end != std::string::npos) {
        size_t body = 0;
        std::string head = in.substr(0, end);
        for (auto& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        size_t cl = head.find("\r\ncontent-length:");
        if (cl != std::string::npos) body = std::stoul(head.substr(cl + 17));
        need = end + 4 + body;
      }
    }
    return in;
  }

  Serve serve_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace zsw::net::fixture
