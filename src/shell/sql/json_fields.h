#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune::shell::sql {

// The named members of the objects of a JSON array, as the page would read
// them from the whole text: for each element that is an object, in order, a
// list of the members' values, each written exactly as it stands in the text
// (numbers keep their digits, strings their escapes) or null when the object
// has no such member; the last of two members of the same name wins. Names
// are compared as the page's parser compares them, by the characters they
// stand for once their escapes are read (a character past U+FFFF may be
// escaped as its two surrogates); a lone surrogate or a byte that is not
// UTF-8 reads as U+FFFD, as it does once the page's texts reach the host.
// Elements that are not objects are left out. None when the text is not one
// array of strict JSON (RFC 8259, as the page's parser reads it): the caller
// then reads the text itself.
//   [{"a":1,"b":"x"},2,{"b":1.50}] with a, b  ->  [[1,"x"],[null,1.50]]
std::optional<std::string> json_fields(std::string_view text, const std::vector<std::string_view>& names);

// Registers json_fields(text, name, ...) on the connection: the result above,
// NULL for a value that is not a text or when the result is none.
int register_json_fields(sqlite3* db);

}  // namespace tavrune::shell::sql
