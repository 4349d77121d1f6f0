// zsw-invoke COMMAND [JSON-ARGS]: runs one call through the program's
// dispatcher without a window. JSON-ARGS defaults to {}; "@FILE" reads the
// arguments from a file and "-" from standard input. Each event a task emits
// is printed as "event NAME PAYLOAD", then the answer: the JSON value (exit 0)
// or "error: TEXT" (exit 1).
#include <gtk/gtk.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "host/dispatch/command_table.h"
#include "host/dispatch/dispatcher.h"
#include "host/events/emitter.h"
#include "host/runtime/tasks.h"

namespace {

// Guards stdout so event lines printed from other threads never interleave with each other or with
// the final answer line.
std::mutex g_out_mu;

void print_line(const std::string& line) {
  std::lock_guard lk(g_out_mu);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Flushing after every line lets a process reading through a pipe see each event as soon as it
  // is printed.
  std::fflush(stdout);
}

class PrintingSink : public zsw::events::Sink {
 public:
  // The first argument is ignored, so events are printed the same way whatever it holds.
  void emit(const std::string&, const std::string& event, const zsw::Json& payload) override {
    print_line("event " + event + " " + zsw::dump_compact(payload));
  }
};

class WaitingResponder : public zsw::Responder {
 public:
  // Either call may come from another thread; set stores the outcome under the mutex and wakes
  // wait.
  void resolve(zsw::Json value) override { set("", std::move(value), false); }
  void reject(std::string error) override { set(std::move(error), nullptr, true); }

  // Blocks until the call is answered; returns the line to print and the exit code.
  std::pair<std::string, int> wait() {
    std::unique_lock lk(mu_);
    // The predicate covers an answer that arrives before wait is entered, and spurious wakeups.
    cv_.wait(lk, [&] { return done_; });
    if (failed_) return {"error: " + error_, 1};
    return {zsw::dump_compact(value_), 0};
  }

 private:
  void set(std::string error, zsw::Json value, bool failed) {
    std::lock_guard lk(mu_);
    error_ = std::move(error);
    value_ = std::move(value);
    failed_ = failed;
    done_ = true;
    cv_.notify_all();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
  zsw::Json value_;
};

std::optional<std::string> read_all(std::istream& in) {
  std::ostringstream ss;
  ss << in.rdbuf();
  // Only a stream error counts as failure; an empty stream gives an empty string.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  // Usage errors exit with 2, and every other failure exits with 1.
  if (argc < 2 || argc > 3) {
    print_line("usage: zsw-invoke COMMAND [JSON-ARGS | @FILE | -]");
    return 2;
  }
  std::string name = argv[1];
  std::string args_text = argc == 3 ? argv[2] : "{}";
  if (args_text == "-") {
    auto t = read_all(std::cin);
    if (!t) {
      print_line("error: cannot read standard input");
      return 1;
    }
    args_text = *t;
  } else if (!args_text.empty() && args_text[0] == '@') {
    std::ifstream f(args_text.substr(1), std::ios::binary);
    auto t = f ? read_all(f) : std::nullopt;
    if (!t) {
      print_line("error: cannot read " + args_text.substr(1));
      return 1;
    }
    args_text = *t;
  }
  zsw::Json args;
  try {
    args = zsw::Json::parse(args_text);
  } catch (const std::exception& e) {
    print_line(std::string("error: JSON-ARGS is not valid JSON: ") + e.what());
    return 1;
  }

  const zsw::CommandEntry* entry = zsw::find_command(name);
  // GTK is initialised only for a known command that needs a display.
  if (entry && entry->needs_display && !gtk_init_check(nullptr, nullptr)) {
    print_line("error: this command needs a display, and none could be opened");
    return 1;
  }

  // Static storage keeps the sink pointer given to set_sink valid until the program ends.
  static PrintingSink sink;
  zsw::events::set_sink(&sink);

  auto responder = std::make_shared<WaitingResponder>();
  zsw::Call call{name, std::move(args), "main", responder};
  // A false return prints the not-found text, and wait is never reached.
  if (!zsw::invoke_handler(std::move(call))) {
    print_line("error: " + zsw::command_not_found_text(name));
    return 1;
  }
  auto [line, code] = responder->wait();
  // The answer line is printed only after wait_idle returns, so event lines printed before then
  // come first.
  zsw::runtime::wait_idle();
  print_line(line);
  return code;
}
