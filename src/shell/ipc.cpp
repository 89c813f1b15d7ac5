#include "shell/ipc.h"

namespace tavrune::shell {

Json envelope_ok(Json value) {
  Json e = Json::object();
  e["ok"] = true;
  e["value"] = std::move(value);
  return e;
}

Json envelope_error(Json error) {
  Json e = Json::object();
  e["ok"] = false;
  e["error"] = std::move(error);
  return e;
}

Resolver::Resolver(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

Resolver::State::~State() {
  if (!done.exchange(true) && sink) sink(envelope_error("the call ended without an answer"));
}

void Resolver::resolve(Json value) const {
  if (!state_ || state_->done.exchange(true)) return;
  if (state_->sink) state_->sink(envelope_ok(std::move(value)));
}

void Resolver::reject(Json error) const {
  if (!state_ || state_->done.exchange(true)) return;
  if (state_->sink) state_->sink(envelope_error(std::move(error)));
}

bool Resolver::answered() const { return !state_ || state_->done.load(); }

}  // namespace tavrune::shell
