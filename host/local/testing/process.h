#pragma once
// Test helpers: run a program with a changed environment and collect its
// output, or keep a service process running for the length of a test.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zsw::testing {

// Variables to set (a value) or remove (nullopt) in the child's environment.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

struct ProgramResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

namespace process_detail {

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GPtr = std::unique_ptr<T, Unref>;

inline GPtr<GSubprocess> spawn(const std::vector<std::string>& argv, const EnvChanges& env, GSubprocessFlags flags,
                               std::string* failure) {
  GPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(flags));
  for (const auto& [name, value] : env) {
    if (value) g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value->c_str(), TRUE);
    else g_subprocess_launcher_unsetenv(launcher.get(), name.c_str());
  }
  std::vector<const gchar*> args;
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* p = g_subprocess_launcher_spawnv(launcher.get(), args.data(), &error);
  if (!p) {
    *failure = error->message;
    g_error_free(error);
  }
  return GPtr<GSubprocess>(p);
}

inline std::string bytes_text(GBytes* b) {
  if (!b) return "";
  gsize n = 0;
  auto* d = static_cast<const char*>(g_bytes_get_data(b, &n));
  std::string s(d ? d : "", n);
  g_bytes_unref(b);
  return s;
}

}  // namespace process_detail

// Runs the program to its end, feeding it `input` on standard input.
inline ProgramResult run_program(const std::vector<std::string>& argv, const EnvChanges& env = {},
                            const std::string& input = "") {
  std::string failure;
  auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                             G_SUBPROCESS_FLAGS_STDERR_PIPE);
  auto p = process_detail::spawn(argv, env, flags, &failure);
  ProgramResult f;
  if (!p) {
    f.err = failure;
    return f;
  }
  GBytes* in = g_bytes_new(input.data(), input.size());
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  GError* error = nullptr;
  gboolean ok = g_subprocess_communicate(p.get(), in, nullptr, &out, &err, &error);
  g_bytes_unref(in);
  f.out = process_detail::bytes_text(out);
  f.err = process_detail::bytes_text(err);
  if (!ok) {
    f.err += error->message;
    g_error_free(error);
    return f;
  }
  if (g_subprocess_get_if_exited(p.get())) f.exit_code = g_subprocess_get_exit_status(p.get());
  return f;
}

// A program that runs until the object goes away (then it is terminated and
// reaped). It reads `input` on standard input. With `first_line`, the
// constructor waits for the first line it prints and keeps it: services print
// their address or display number there.
class ServiceProcess {
 public:
  explicit ServiceProcess(const std::vector<std::string>& argv, const EnvChanges& env = {}, const std::string& input = "",
                   bool first_line = true)
      : wants_line_(first_line) {
    std::string failure;
    auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    p_ = process_detail::spawn(argv, env, flags, &failure);
    if (!p_) {
      ADD_FAILURE() << "cannot start " << argv[0] << ": " << failure;
      return;
    }
    GOutputStream* in = g_subprocess_get_stdin_pipe(p_.get());
    g_output_stream_write_all(in, input.data(), input.size(), nullptr, nullptr, nullptr);
    g_output_stream_close(in, nullptr, nullptr);
    if (!wants_line_) return;
    process_detail::GPtr<GDataInputStream> lines(g_data_input_stream_new(g_subprocess_get_stdout_pipe(p_.get())));
    gchar* line = g_data_input_stream_read_line(lines.get(), nullptr, nullptr, nullptr);
    if (line) first_line_ = line;
    g_free(line);
    if (first_line_.empty()) ADD_FAILURE() << argv[0] << " printed nothing";
  }
  ~ServiceProcess() {
    if (!p_) return;
    g_subprocess_send_signal(p_.get(), SIGTERM);
    g_subprocess_wait(p_.get(), nullptr, nullptr);
  }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool running() const { return p_ && (!wants_line_ || !first_line_.empty()); }
  const std::string& first_line() const { return first_line_; }

 private:
  process_detail::GPtr<GSubprocess> p_;
  bool wants_line_;
  std::string first_line_;
};

}  // namespace zsw::testing
