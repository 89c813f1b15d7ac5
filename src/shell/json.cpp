#include "shell/json.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrune::shell {

namespace {

// The members of an ordered object, as the vector they are kept in.
using MemberList = std::vector<std::pair<const std::string, Json>>;

MemberList& member_list(Json& object) { return static_cast<MemberList&>(object.get_ref<Json::object_t&>()); }

// Builds the value from the parser's events, refusing to open a container
// deeper than kMaxJsonDepth, so that the parse stops there and nothing
// deeper is ever built. nlohmann's own builder finds every new key of an
// ordered object by a linear search of its members, which makes a large
// object quadratic (seconds for 60,000 keys); here an object past a few
// members keeps a hash index of its keys while it is built.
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
    MemberList& list = member_list(*f.value);
    if (Json* found = f.find(k, list)) {
      f.slot = found;  // a repeated key: its first place, the last value
      return true;
    }
    if (!f.index.empty() || list.size() + 1 > kLinearMembers) {
      if (f.index.empty()) {
        for (std::size_t i = 0; i < list.size(); ++i) f.index.emplace(list[i].first, i);
      }
      f.index.emplace(k, list.size());
    }
    // Appended directly: the ordered map's own emplace would search the members again.
    list.emplace_back(std::move(k), Json());
    f.slot = &list.back().second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  bool too_deep() const { return too_deep_; }
  Json take() { return std::move(root_); }

 private:
  // Objects this small are searched member by member; an index costs more.
  static constexpr std::size_t kLinearMembers = 16;

  struct Frame {
    Json* value;
    Json* slot = nullptr;                                // the member the next value fills (objects)
    std::unordered_map<std::string, std::size_t> index;  // key -> place, once past kLinearMembers

    Json* find(const std::string& k, MemberList& list) {
      if (!index.empty()) {
        auto it = index.find(k);
        return it == index.end() ? nullptr : &list[it->second].second;
      }
      for (auto& [name, v] : list) {
        if (name == k) return &v;
      }
      return nullptr;
    }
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
    frames_.push_back(Frame{put(std::move(empty)), nullptr, {}});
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

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at `at`, or -1.
long escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    const int v = hex_value(text[k]);
    if (v < 0) return -1;
    unit = unit * 16 + v;
  }
  return unit;
}

// A page's text may hold a lone UTF-16 surrogate, which JSON.stringify
// writes as its escape ("\ud800") and which the parser refuses. Such an
// escape is turned into "\ufffd", as the web engine shows it, and the text
// otherwise left as it is; a well-formed pair stays a pair. Nothing is
// copied when the text holds no lone surrogate.
std::string_view mend_lone_surrogates(std::string_view text, std::string& mended) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      continue;
    }
    if (c == '"') {
      in_string = false;
      continue;
    }
    if (c != '\\') continue;
    const long unit = escaped_unit(text, i);
    if (unit < 0xD800 || unit > 0xDFFF) {
      ++i;  // any other escape: its second character is not looked at again
      continue;
    }
    if (unit <= 0xDBFF) {
      const long next = escaped_unit(text, i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        i += 11;  // a high and a low surrogate: one character
        continue;
      }
    }
    if (mended.empty()) mended.assign(text);
    mended.replace(i, 6, "\\ufffd");
    i += 5;
  }
  return mended.empty() ? text : std::string_view(mended);
}

}  // namespace

std::string too_deep_error(std::string_view what) {
  return std::string(what) + " is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

Result<Json> parse_json(std::string_view original, std::string_view what) {
  std::string mended;
  const std::string_view text = mend_lone_surrogates(original, mended);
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
