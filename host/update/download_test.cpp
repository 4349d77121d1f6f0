/*
 * Runs download_update against a loopback HTTP server and checks the files it leaves, its exact
 * error texts, the refusal of bad versions and schemes, and that applying a pending update starts
 * the installer. Each test gets its own temporary home with XDG_CACHE_HOME inside it, so the
 * update directory starts absent.
 */
#include "host/update/download.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "host/testing/temp_dir.h"
#include "host/update/pending.h"
#include "host/update/update_commands.h"
#include "host/update/update_dir.h"

namespace zsw::update {
namespace {

using zsw::testing::ScopedEnv;
using zsw::testing::TempDir;

const std::string kBody = "installer bytes";

class Server {
 public:
  Server() {
    svr_.Get("/setup.exe", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kBody, "application/octet-stream");
    });
    svr_.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    svr_.Get("/odd", [](const httplib::Request&, httplib::Response& res) { res.status = 599; });
    svr_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/setup.exe"); });
    svr_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    // Binding to any free port avoids clashes between runs; the constructor then waits until the
    // listening thread runs so the first request is not refused.
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    while (!svr_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Server() {
    svr_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server svr_;
  int port_ = 0;
  std::thread thread_;
};

class DownloadTest : public ::testing::Test {
 protected:
  // Declaration order matters: the temporary directory exists before the environment points into
  // it and before the server starts, and all are torn down in reverse.
  TempDir home;
  ScopedEnv cache{"XDG_CACHE_HOME", home / "cache"};
  Server server;
  std::string dir() { return *update_dir_path(); }
  bool exists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
  }
};

TEST_F(DownloadTest, DigestMatchIgnoresCaseAndBlanksAndWritesInstallerAndMarker) {
  std::string digest = sha256_hex(kBody);
  std::string expected = " \n";
  for (char c : digest) expected += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  expected += "\t\n";
  // The redirect checks that redirects within http are followed; the upper-case digest wrapped in
  // blanks checks trimming and case-insensitive matching.
  auto r = download_update(server.url("/moved"), expected, "1.60.0");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->is_null());
  std::string installer = dir() + "/Zumi-ZSW-Update-1.60.0.exe";
  std::ifstream in(installer, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, kBody);
  struct stat st {};
  ::stat(installer.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto pending = read_pending_update();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->installer, installer);
  EXPECT_EQ(pending->version, "1.60.0");
}

TEST_F(DownloadTest, MismatchWritesNothing) {
  auto r = download_update(server.url("/setup.exe"), "", "1.60.0");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "SHA-256 mismatch — refusing update (expected , got " + sha256_hex(kBody) + ")");
  r = download_update(server.url("/setup.exe"), " ABC ", "1.60.0");
  EXPECT_EQ(r.error(), "SHA-256 mismatch — refusing update (expected ABC, got " + sha256_hex(kBody) + ")");
  // The mismatch is found before the update directory is created, so it does not exist.
  EXPECT_FALSE(exists(dir()));
}

TEST_F(DownloadTest, ErrorTexts) {
  EXPECT_EQ(download_update(server.url("/missing"), "x", "2.0").error(), "download failed: HTTP 404 Not Found");
  EXPECT_EQ(download_update(server.url("/odd"), "x", "2.0").error(), "download failed: HTTP 599 <unknown status code>");
  // A file URL fails the scheme check, a redirect to one fails the redirect policy, and nothing
  // listens on port 1, so all three are download failures.
  EXPECT_EQ(download_update("file:///etc/passwd", "x", "2.0").error().rfind("download failed: ", 0), 0u);
  EXPECT_EQ(download_update(server.url("/to-file"), "x", "2.0").error().rfind("download failed: ", 0), 0u);
  EXPECT_EQ(download_update("http://127.0.0.1:1/x", "x", "2.0").error().rfind("download failed: ", 0), 0u);
  EXPECT_FALSE(exists(dir()));
}

TEST_F(DownloadTest, UnusableVersionIsRefusedBeforeAnyRequest) {
  for (const char* v : {"../1.60", "1\\2", "c:x", "1.6\n"}) {
    auto r = download_update(server.url("/setup.exe"), sha256_hex(kBody), v);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("refusing update: ", 0), 0u) << r.error();
  }
}

TEST_F(DownloadTest, DirectoryOpenToOthersFailsTheWrite) {
  ASSERT_TRUE(ensure_update_dir().ok());
  ::chmod(dir().c_str(), 0777);
  auto r = download_update(server.url("/setup.exe"), sha256_hex(kBody), "2.0");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("write installer failed: ", 0), 0u) << r.error();
}

TEST_F(DownloadTest, ApplyPendingUpdateNowStartsTheInstallerWithItsArguments) {
  EXPECT_EQ(apply_pending_update_now().error(), "no pending update");
  // A stub installer that records its arguments.
  std::string record = home / "args.txt";
  // The stub writes to a temporary file and renames it, so the record appears only when complete
  // and the polling loop never reads half of it.
  std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".tmp' && mv '" + record + ".tmp' '" + record + "'\n";
  auto r = download_update(server.url("/setup.exe"), sha256_hex(kBody), "9.0");
  ASSERT_TRUE(r.ok()) << r.error();
  std::string installer = dir() + "/Zumi-ZSW-Update-9.0.exe";
  // The downloaded bytes are replaced by the stub under the same trusted file name, after the
  // marker was written.
  std::ofstream(installer, std::ios::binary | std::ios::trunc) << script;
  auto applied = apply_pending_update_now();
  ASSERT_TRUE(applied.ok()) << applied.error();
  EXPECT_FALSE(exists(dir() + "/" + kMarkerName));
  // The installer is not waited for; this polls up to 200 times 25 ms, five seconds.
  for (int i = 0; i < 200 && !exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::ifstream in(record);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, "/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n");
  // Applying removed the marker, so a second attempt finds nothing pending.
  EXPECT_EQ(apply_pending_update_now().error(), "no pending update");
}

}  // namespace
}  // namespace zsw::update
