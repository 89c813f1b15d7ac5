#pragma once
#include <string>
#include <utility>
#include <variant>

namespace tavrune {

// The error half of a Result: the plain text the page or the log receives.
struct Error {
  std::string text;
};

// A value or the error text that stands in for it: what a host command, an
// argument taker or a database operation gives back. Errors travel as values
// so that none has to cross a thread or the IPC boundary as an exception.
template <typename T>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The error text; empty when ok().
  const std::string& error() const {
    static const std::string kNone;
    return ok() ? kNone : std::get<1>(v_).text;
  }

 private:
  std::variant<T, Error> v_;
};

// The value of a Result that carries none.
struct Nothing {};

}  // namespace tavrune
