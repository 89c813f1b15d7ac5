#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.h"

namespace tavrune::shell {

// What the page sent with a call: normally a JSON value (an object of
// arguments), or raw bytes.
struct Payload {
  bool is_bytes = false;
  Json json = Json::object();
  std::vector<std::uint8_t> bytes;

  static Payload of(Json j) { return Payload{false, std::move(j), {}}; }
  static Payload of_bytes(std::vector<std::uint8_t> b) { return Payload{true, Json(), std::move(b)}; }
};

// The envelopes every reply travels in: {"ok":true,"value":v} or {"ok":false,"error":e}.
Json envelope_ok(Json value);
Json envelope_error(Json error);

// The text of an envelope around a value that is already JSON text.
std::string envelope_ok_text(std::string_view value_json);

// Answers one call exactly once. Copies share the answer; the first answer
// wins and later ones are ignored. If every copy is dropped unanswered the
// call is rejected, so a page promise never waits forever. Answering is safe
// from any thread: the sink given by the backend takes care of reaching the page.
// The sink receives the envelope as JSON text, the form every backend sends.
class Resolver {
 public:
  using Sink = std::function<void(std::string envelope_json)>;
  // Where a backend can carry a text answer as the text itself (valid
  // UTF-8), it gives this second sink: the text then reaches the page
  // without being escaped into an envelope and read back out of it, which
  // for a file of tens of megabytes costs more than reading the file.
  using TextSink = std::function<void(std::string text)>;
  explicit Resolver(Sink sink, TextSink text_sink = {});
  Resolver() = default;

  void resolve(Json value) const;
  // Resolves with a text (valid UTF-8): through the text sink when the
  // backend gave one, else as resolve(Json(text)) would.
  void resolve_text(std::string text) const;
  // Resolves with a value given as well-formed JSON text (a large result
  // written straight from its source, never built as a document first).
  void resolve_json_text(std::string_view value_json) const;
  void reject(Json error) const;
  bool answered() const;

 private:
  struct State {
    Sink sink;
    TextSink text_sink;
    std::atomic<bool> done{false};
    ~State();
  };
  std::shared_ptr<State> state_;
};

// One call from a page.
struct Call {
  std::string window;  // the calling window's label
  std::string origin;  // the calling page's origin, e.g. "app://localhost"
  std::string name;    // "plugin:<facility>|<op>" or a command name
  Payload payload;
  Resolver reply;
  // Which page of the window sent it, where a window serves several pages
  // at once (the bridge); empty for the window's one page.
  std::string page;
};

}  // namespace tavrune::shell
