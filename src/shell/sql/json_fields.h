#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavrune::shell::sql {

// Bytes in the engine's memory (sqlite3_malloc), so that they can be handed
// to it as a result without a copy. Never more than `limit` of them, and
// never more room taken than that: an append that would pass the limit is
// refused and leaves the bytes as they were.
class BoundedBuffer {
 public:
  explicit BoundedBuffer(std::size_t limit) : limit_(limit) {}
  ~BoundedBuffer() { sqlite3_free(data_); }
  BoundedBuffer(const BoundedBuffer&) = delete;
  BoundedBuffer& operator=(const BoundedBuffer&) = delete;

  // False when the bytes would pass the limit; std::bad_alloc when the
  // engine has no memory left for them.
  bool append(std::string_view bytes);
  bool push_back(char c) { return append(std::string_view(&c, 1)); }

  std::string_view view() const { return {data_, size_}; }
  std::size_t capacity() const { return capacity_; }

  // Gives the bytes away, to be freed with sqlite3_free, and starts empty.
  char* release();

 private:
  std::size_t limit_;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The named members of the objects of a JSON array, as the page would read
// them from the whole text: for each element that is an object, in order, a
// list of the members' values, each written exactly as it stands in the text
// (numbers keep their digits, strings their escapes) or null when the object
// has no such member; the last of two members of the same name wins. Names
// are compared as the page's parser compares them, by the characters they
// stand for once their escapes are read (a character past U+FFFF may be
// escaped as its two surrogates); a lone surrogate or a byte that is not
// UTF-8 reads as U+FFFD, as it does once the page's texts reach the host.
// Elements that are not objects are left out.
//   [{"a":1,"b":"x"},2,{"b":1.50}] with a, b  ->  [[1,"x"],[null,1.50]]
// Written into `out`; false, with `out` holding a part, when the text is not
// one array of strict JSON (RFC 8259, as the page's parser reads it) or when
// the result would pass `out`'s limit, which is found as soon as it is
// reached: the caller then reads the text itself.
bool json_fields(std::string_view text, const std::vector<std::string_view>& names, BoundedBuffer& out);

// Registers json_fields(text, name, ...) on the connection: the result above,
// NULL for a value that is not a text or when there is none, the limit being
// the connection's longest value (SQLITE_LIMIT_LENGTH) at the time of the
// call.
int register_json_fields(sqlite3* db);

}  // namespace tavrune::shell::sql
