/*
 * Wraps answers as envelope text and hands them to sinks kept in a state that copies of a Resolver
 * share. Each answering method swaps the done flag first, so one caller delivers and later ones
 * return without touching a sink. The destructor of the shared state makes the same swap to reject
 * a call left open.
 */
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

namespace {

// Invalid UTF-8 is written as U+FFFD; dump would throw on it by default.
std::string text_of(const Json& envelope) { return envelope.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// The value is spliced in unchecked: 42 gives {"ok":true,"value":42}.
std::string envelope_ok_text(std::string_view value_json) {
  static constexpr std::string_view kHead = R"({"ok":true,"value":)";
  std::string out;
  out.reserve(kHead.size() + value_json.size() + 1);
  out.append(kHead).append(value_json).push_back('}');
  return out;
}

Resolver::Resolver(Sink sink, TextSink text_sink) : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
  state_->text_sink = std::move(text_sink);
}

Resolver::State::~State() {
  if (!done.exchange(true) && sink) sink(text_of(envelope_error("the call ended without an answer")));
}

void Resolver::resolve(Json value) const {
  if (!state_ || state_->done.exchange(true)) return;
  if (state_->sink) state_->sink(text_of(envelope_ok(std::move(value))));
}

void Resolver::resolve_json_text(std::string_view value_json) const {
  if (!state_ || state_->done.exchange(true)) return;
  if (state_->sink) state_->sink(envelope_ok_text(value_json));
}

void Resolver::resolve_text(std::string text) const {
  if (!state_ || state_->done.exchange(true)) return;
  if (state_->text_sink) state_->text_sink(std::move(text));
  else if (state_->sink) state_->sink(text_of(envelope_ok(Json(std::move(text)))));
}

void Resolver::reject(Json error) const {
  if (!state_ || state_->done.exchange(true)) return;
  if (state_->sink) state_->sink(text_of(envelope_error(std::move(error))));
}

// A default-built Resolver has no state and counts as answered.
bool Resolver::answered() const { return !state_ || state_->done.load(); }

}  // namespace tavrune::shell
