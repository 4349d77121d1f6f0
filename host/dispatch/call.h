#pragma once
// One call of a program command, as the web-view layer (or zsw-invoke) hands it over.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "host/core/json.h"
#include "host/core/result.h"

namespace zsw {

// The one-shot answer channel back to the page. Implementations may be called
// from any thread; the web-view layer marshals answers onto the main loop in
// the same ordered channel that carries events, so a task's events arrive
// before its answer.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(Json value) = 0;
  virtual void reject(std::string error) = 0;
};

// Answers at most once; later answers are dropped.
class Reply {
 public:
  Reply() = default;
  explicit Reply(std::shared_ptr<Responder> r)
      : state_(std::make_shared<State>(std::move(r))) {}

  void operator()(CommandResult result) const {
    if (!state_ || state_->answered.exchange(true)) return;
    if (result.ok()) state_->responder->resolve(std::move(result).value());
    else state_->responder->reject(result.error());
  }

 private:
  struct State {
    explicit State(std::shared_ptr<Responder> r) : responder(std::move(r)) {}
    std::shared_ptr<Responder> responder;
    std::atomic<bool> answered{false};
  };
  std::shared_ptr<State> state_;
};

struct Call {
  std::string name;
  Json args = Json::object();
  std::string window_label;  // label of the calling window ("main", "quickchat", ...)
  std::shared_ptr<Responder> responder;
};

}  // namespace zsw
