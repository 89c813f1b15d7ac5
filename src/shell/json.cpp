#include "shell/json.h"

#include <string>
#include <utility>
#include <vector>

namespace tavrune::shell {

namespace {

// Builds the value from the parser's events, refusing to open a container
// deeper than kMaxJsonDepth, so that the parse stops there and nothing
// deeper is ever built.
class Builder final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return value(Json(nullptr)); }
  bool boolean(bool v) override { return value(Json(v)); }
  bool number_integer(number_integer_t v) override { return value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
  bool string(string_t& v) override { return value(Json(std::move(v))); }
  bool binary(binary_t& v) override { return value(Json::binary(std::move(v))); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    Frame& f = frames_.back();
    f.slot = &(*f.value)[std::move(k)];
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  bool too_deep() const { return too_deep_; }
  Json take() { return std::move(root_); }

 private:
  struct Frame {
    Json* value;
    Json* slot = nullptr;  // the member the next value fills (objects)
  };

  // Places a finished value in the open container (or as the whole text);
  // where it went, for a container that is about to be filled.
  Json* put(Json v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.value->is_array()) {
      auto& items = f.value->get_ref<Json::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    *f.slot = std::move(v);
    return f.slot;
  }

  bool value(Json v) {
    put(std::move(v));
    return true;
  }

  // A parent never grows while its child is open, so the addresses kept in
  // the frames stay valid.
  bool open(Json empty) {
    if (frames_.size() >= kMaxJsonDepth) {
      too_deep_ = true;
      return false;
    }
    frames_.push_back(Frame{put(std::move(empty))});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Frame> frames_;
  bool too_deep_ = false;
};

}  // namespace

std::string too_deep_error(std::string_view what) {
  return std::string(what) + " is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

Result<Json> parse_json(std::string_view text, std::string_view what) {
  Builder builder;
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const std::exception&) {
    ok = false;  // allocation failure or a value the library refuses to build
  }
  if (builder.too_deep()) return Error{too_deep_error(what)};
  if (!ok) return Error{std::string(what) + " is not valid JSON"};
  return builder.take();
}

}  // namespace tavrune::shell
