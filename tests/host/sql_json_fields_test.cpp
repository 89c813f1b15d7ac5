// json_fields: the named members of a JSON array's objects, read as the
// page's JSON parser reads the whole text, and none where that is not sure.
#include <gtest/gtest.h>

#include "shell/sql/json_fields.h"
#include "shell/sql/sqlite.h"
#include "sql_test_support.h"

namespace tavrune::shell::sql {
namespace {

using testing_support::TempDataHome;

// Runs json_fields with a buffer whose limit can't be reached, so a nullopt here means the text
// itself was refused, not that the result ran out of room. A refusal stays distinct from "[]", the
// answer for an array that holds no objects.
std::optional<std::string> fields_of(std::string_view text, const std::vector<std::string_view>& names) {
  BoundedBuffer out(SIZE_MAX);
  if (!json_fields(text, names, out)) return std::nullopt;
  return std::string(out.view());
}

// The order matters: values come out in the order of these names, not in the order the object has
// them, with null where a name is missing.
const std::vector<std::string_view> kFields = {"quantity", "unit_price", "article_purchase_price"};

// One text and its expected result, where nullopt stands for a refused text. The text is a
// std::string so that it can carry a NUL byte: "[1]\0"s is four bytes long, while a plain literal
// would end at the NUL and test "[1]" instead.
struct Case {
  const char* name;
  std::string text;
  std::optional<std::string> fields;
};

class JsonFieldsCases : public testing::TestWithParam<Case> {};

// The comparison is by bytes, not by JSON value, so 1E2 turned into 100, or "[ 5 ]" into "[5]",
// would fail.
TEST_P(JsonFieldsCases, ReadsTheMembersAsTheWholeTextReads) {
  const Case& c = GetParam();
  EXPECT_EQ(fields_of(c.text, kFields), c.fields) << c.text;
}

using namespace std::string_literals;

// Objects give one inner array apiece; other elements give nothing, not even a row of nulls, while
// {} does give one. Hence 100,000 nested brackets read as "[]": the outer array's only element is
// an array. That case also needs a reader that doesn't use up the stack by recursing once per
// bracket. The vertical tab's literal is split in two because "\x0B1" would be read as one longer
// hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonFieldsCases,
    testing::Values(
        Case{"plain", R"([{"description":"Thé","quantity":2,"unit_price":20,"article_purchase_price":12}])",
             R"([[2,20,12]])"},
        Case{"missing and null members", R"([{"quantity":1},{"quantity":3,"article_purchase_price":null}])",
             R"([[1,null,null],[3,null,null]])"},
        Case{"numbers keep their digits",
             R"([{"quantity":1E2,"unit_price":12.345678901234567,"article_purchase_price":-0}])",
             R"([[1E2,12.345678901234567,-0]])"},
        Case{"past a double's range", R"([{"quantity":1e400,"unit_price":12345678901234567890}])",
             R"([[1e400,12345678901234567890,null]])"},
        Case{"strings, arrays and objects as written",
             R"([{"quantity":"2","unit_price":[ 5 ],"article_purchase_price":{"a":1,"a":"\u00e9\"\ud800"}}])",
             R"([["2",[ 5 ],{"a":1,"a":"\u00e9\"\ud800"}]])"},
        Case{"the last of two members wins", R"([{"quantity":1,"quantity":2}])", R"([[2,null,null]])"},
        Case{"names compared once read", R"([{"quan\u0074ity":3,"Quantity":4,"quantity ":5}])", R"([[3,null,null]])"},
        Case{"nested members are not the object's", R"([{"x":{"quantity":9},"quantity":1}])", R"([[1,null,null]])"},
        Case{"elements that are no object are left out", R"([null,1,"x",[{"quantity":7}],{},true])",
             R"([[null,null,null]])"},
        Case{"white space", " \t\n\r[ { \"quantity\" : 1 } , {\"quantity\":2}\n]\r\n",
             R"([[1,null,null],[2,null,null]])"},
        Case{"empty array", "[]", "[]"}, Case{"empty text", "", std::nullopt},
        Case{"not an array", R"({"quantity":1})", std::nullopt}, Case{"a number", "5", std::nullopt},
        Case{"cut short", R"([{"quantity":1})", std::nullopt}, Case{"trailing comma", "[1,]", std::nullopt},
        Case{"text after the array", "[] x", std::nullopt}, Case{"two arrays", "[][]", std::nullopt},
        Case{"leading zero", "[01]", std::nullopt}, Case{"bare fraction", "[.5]", std::nullopt},
        Case{"plus sign", "[+1]", std::nullopt}, Case{"dot without digits", "[1.]", std::nullopt},
        Case{"exponent without digits", "[1e]", std::nullopt}, Case{"hexadecimal", "[0x10]", std::nullopt},
        Case{"Infinity", "[Infinity]", std::nullopt}, Case{"single quotes", "['a']", std::nullopt},
        Case{"unquoted name", "[{quantity:1}]", std::nullopt}, Case{"comment", "[/*x*/1]", std::nullopt},
        Case{"capital literal", "[TRUE]", std::nullopt},
        Case{"control character in a string", "[\"a\x01\"]", std::nullopt},
        Case{"tab in a string", "[\"a\tb\"]", std::nullopt}, Case{"unknown escape", R"(["\x41"])", std::nullopt},
        Case{"short unicode escape", R"(["\u00"])", std::nullopt}, Case{"NUL after the array", "[1]\0"s, std::nullopt},
        Case{"NUL in a string", "[\"a\0b\"]"s, std::nullopt}, Case{"byte order mark", "\xEF\xBB\xBF[1]", std::nullopt},
        Case{"no-break space", "[1]\xC2\xA0", std::nullopt},
        Case{"vertical tab",
             "[\x0B"
             "1]",
             std::nullopt},
        Case{"bytes past ASCII in a string stay", "[{\"quantity\":\"\xC3\xA9\xFF\"}]",
             "[[\"\xC3\xA9\xFF\",null,null]]"},
        Case{"deep nesting", std::string(100000, '[') + std::string(100000, ']'), "[]"},
        Case{"deep nesting cut short", std::string(100000, '['), std::nullopt},
        Case{"missing colon", R"([{"quantity" 1}])", std::nullopt},
        Case{"missing member", R"([{"quantity":1,}])", std::nullopt}),
    [](const testing::TestParamInfo<Case>& info) {
      // GoogleTest takes only letters, digits and underscores in a test name and wants names
      // without duplicates, so "past a double's range" becomes "past_a_double_s_range". Two case
      // names that differ only in spaces or punctuation would collide.
      std::string name;
      // The cast below is needed because std::isalnum is undefined for a negative char, which a
      // byte past ASCII can be.
      for (char ch : std::string(info.param.name))
        name.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
      return name;
    });

// Names are compared as the page's parser compares them: by the characters
// they stand for, written raw or escaped, a character past the first 65,536
// escaped as its two surrogates; a lone surrogate or a byte that is not UTF-8
// reads as U+FFFD, as the page's texts do once they reach the host.
struct NameCase {
  const char* name;
  std::string text;
  // The single name asked for, as raw UTF-8, so an object's row in the result holds exactly one
  // value.
  std::string wanted;
  std::optional<std::string> fields;
  // GoogleTest finds this through argument-dependent lookup and prints the case's name where it
  // would otherwise dump the struct's bytes.
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class JsonFieldsNames : public testing::TestWithParam<NameCase> {};

TEST_P(JsonFieldsNames, MatchAsTheParserReadsThem) {
  const NameCase& c = GetParam();
  // The one-element list holds a view of c.wanted, which outlives the call.
  EXPECT_EQ(fields_of(c.text, {c.wanted}), c.fields) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Names, JsonFieldsNames,
    testing::Values(
        NameCase{"letters written raw", R"([{"prénom":"Ali"}])", "prénom", R"([["Ali"]])"},
        NameCase{"letters escaped", R"([{"pr\u00e9nom":"Ali"},{"PR\u00C9NOM":1,"pr\u00E9nom":2}])", "prénom",
                 R"([["Ali"],[2]])"},
        NameCase{"raw and escaped are one name", R"([{"prénom":1,"pr\u00e9nom":2},{"pr\u00e9nom":3,"prénom":4}])",
                 "prénom", R"([[2],[4]])"},
        NameCase{"Arabic", R"([{"\u0627\u0644\u0643\u0645\u064a\u0629":5},{"الكمية":6}])", "الكمية", R"([[5],[6]])"},
        NameCase{"past the first plane", R"([{"😀":1},{"\ud83d\ude00":2},{"\uD83D\uDE00":3}])", "😀", R"([[1],[2],[3]])"},
        NameCase{"no other spelling of a letter matches", R"([{"pre\u0301nom":1,"PRÉNOM":2,"prenom":3}])", "prénom",
                 R"([[null]])"},
        NameCase{"surrogates the wrong way round", R"([{"\ude00\ud83d":1},{"\ud83d":2}])", "😀", R"([[null],[null]])"},
        NameCase{"a lone surrogate", R"([{"\ud83d":1},{"\ude00":2},{"\ud83d\u0041":3}])", "\uFFFD",
                 R"([[1],[2],[null]])"},
        NameCase{"an escape after a lone surrogate is read", R"([{"\ud83d\u0041":3}])", "\uFFFDA", R"([[3]])"},
        NameCase{"a byte that is not UTF-8", "[{\"\xFF\":1,\"\xC3\":2}]", "\uFFFD", R"([[2]])"},
        NameCase{"a bad escape after a high surrogate", R"([{"\ud83d\u00zz":1}])", "x", std::nullopt}),
    [](const testing::TestParamInfo<NameCase>& info) {
      std::string name;
      for (char ch : std::string(info.param.name))
        name.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
      return name;
    });

// Eight names, as many as a report asks for: each empty object reads as
// eight nulls, 41 bytes.
const char kEightNames[] = "'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'";
// Eight times four letters, seven commas and two brackets make the 41 bytes that the sizes in the
// tests below build on.
const std::string kEightNulls = "[null,null,null,null,null,null,null,null]";

// Gives 3n + 1 bytes for n of at least 1, so 200 objects take 601 bytes, far less than the 8,401
// of their result.
std::string empty_objects(int n) {
  std::string text = "[";
  for (int k = 0; k < n; ++k) text += k == 0 ? "{}" : ",{}";
  return text + "]";
}

// The expected result for empty_objects(n): 41n bytes of rows, n - 1 commas and two brackets, or
// 42n + 1 in total. That is 43 for one object, 841 for 20 and 883 for 21.
std::string eight_nulls_each(int n) {
  std::string fields = "[";
  for (int k = 0; k < n; ++k) fields += (k == 0 ? "" : ",") + kEightNulls;
  return fields + "]";
}

// The inputs are at most 811 bytes, below the smallest limit tried, so only a result can pass it.
// The 800-letter value reads as 3 + 800 + 1 + 35 + 2 = 841 bytes and the one with an extra x as
// 842, which puts them on either side of the 841 limit. An empty expected text marks an input that
// is refused at any limit; no real result is empty, the shortest being "[]".
TEST(JsonFields, ARowWhoseResultWouldPassTheValueLimitIsNullAlone) {
  TempDataHome home;
  auto db = Database::open(home.root() + "/t.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(db.ok()) << db.error();
  ASSERT_EQ(set_up_connection(db.value()), std::nullopt);
  ASSERT_EQ(db->exec("CREATE TABLE lines(t TEXT)"), std::nullopt);
  const std::string long_value(800, 'x');
  // Each text, with its whole result; 20 empty objects read as 841 bytes.
  const std::pair<std::string, std::string> rows[] = {
      {empty_objects(1), eight_nulls_each(1)},
      {empty_objects(20), eight_nulls_each(20)},
      {empty_objects(21), eight_nulls_each(21)},
      {empty_objects(200), eight_nulls_each(200)},
      {R"([{"a":")" + long_value + R"("}])", R"([[")" + long_value + R"(",null,null,null,null,null,null,null]])"},
      {R"([{"a":")" + long_value + R"(x"}])", R"([[")" + long_value + R"(x",null,null,null,null,null,null,null]])"},
      {"[1,]", ""},
  };
  // The rows go in before the limit is lowered, and in the order in which the query below reads
  // them back by rowid.
  for (const auto& [text, fields] : rows) {
    auto insert = db->prepare("INSERT INTO lines(t) VALUES (?1)");
    ASSERT_TRUE(insert.ok()) << insert.error();
    sqlite3_bind_text64(insert->get(), 1, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    ASSERT_EQ(sqlite3_step(insert->get()), SQLITE_DONE) << db->message();
  }
  // The limit is the connection's at the time of the call, whatever it was
  // when the function was registered.
  for (const int limit : {841, 840, 1 << 20}) {
    sqlite3_limit(db->get(), SQLITE_LIMIT_LENGTH, limit);
    auto select = db->prepare("SELECT json_fields(t, " + std::string(kEightNames) + ") FROM lines ORDER BY rowid");
    ASSERT_TRUE(select.ok()) << select.error();
    for (const auto& [text, fields] : rows) {
      // A result that is too long must not end the query: the step still yields a row, and the
      // rows after it are still checked.
      ASSERT_EQ(sqlite3_step(select->get()), SQLITE_ROW) << limit << ": " << db->message();
      const auto* got = reinterpret_cast<const char*>(sqlite3_column_text(select->get(), 0));
      if (fields.empty() || fields.size() > static_cast<std::size_t>(limit)) {
        EXPECT_EQ(got, nullptr) << limit << ": " << text.substr(0, 40);
      } else {
        // The null check comes first because building a std::string from a null pointer is
        // undefined. The copy is made before the next step, which invalidates SQLite's pointer.
        EXPECT_EQ(got != nullptr ? std::string(got) : "NULL", fields) << limit;
      }
    }
    EXPECT_EQ(sqlite3_step(select->get()), SQLITE_DONE);
  }
}

// The whole results are 8,401 and 5,083 bytes, so the pairs 8400/8401 and 5082/5083 test the exact
// edge: a result as long as the limit fits, one byte more doesn't. The smaller limits stop the
// writing at the start or part of the way through, and the 5,000-letter value makes the buffer
// grow by a large step at once.
TEST(JsonFields, TheResultNeverTakesMoreRoomThanTheLimit) {
  const std::vector<std::string_view> names = {"a", "b", "c", "d", "e", "f", "g", "h"};
  const std::string long_value(5000, 'x');
  const std::pair<std::string, std::string> texts[] = {
      {empty_objects(200), eight_nulls_each(200)},
      {R"([{"a":")" + long_value + R"("},{}])",
       R"([[")" + long_value + R"(",null,null,null,null,null,null,null],)" + kEightNulls + "]"},
  };
  for (const auto& [text, whole] : texts) {
    for (const std::size_t limit : {0, 1, 42, 43, 300, 4200, 5082, 5083, 8400, 8401, 1 << 20}) {
      BoundedBuffer out(limit);
      const bool fits = json_fields(text, names, out);
      EXPECT_EQ(fits, whole.size() <= limit) << limit << ": " << whole.size();
      // Capacity is checked, not length, and after a failure too: a buffer that simply doubled
      // could stay short enough in content and still reserve more than the limit.
      EXPECT_LE(out.capacity(), limit);
      if (fits) {
        EXPECT_EQ(out.view(), whole);
      }
    }
  }
}

TEST(JsonFields, EveryConnectionHasItAsAnSqlFunction) {
  TempDataHome home;
  auto opened = Database::open(home.root() + "/t.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(opened.ok()) << opened.error();
  ASSERT_EQ(set_up_connection(opened.value()), std::nullopt);
  // The element 2 is skipped and 1.50 keeps its last zero. The blob x'5b5d' holds the bytes of
  // "[]", which would be a valid array as text, so its NULL shows that the argument's type counts
  // and not just its bytes.
  auto stmt = opened->prepare(
      "SELECT json_fields('[{\"a\":1,\"b\":\"x\"},2,{\"b\":1.50}]', 'a', 'b'), json_fields('[1,]', 'a'), "
      "json_fields(5, 'a'), json_fields(NULL, 'a'), json_fields(x'5b5d', 'a')");
  ASSERT_TRUE(stmt.ok()) << stmt.error();
  ASSERT_EQ(sqlite3_step(stmt->get()), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0))),
            R"([[1,"x"],[null,1.50]])");
  for (int col = 1; col < 5; ++col) EXPECT_EQ(sqlite3_column_type(stmt->get(), col), SQLITE_NULL) << col;
  // A name that isn't text is an error, unlike an unreadable first argument, which gives NULL. The
  // statement still prepares; the error appears only when it is stepped.
  auto wrong = opened->prepare("SELECT json_fields('[]', 1)");
  ASSERT_TRUE(wrong.ok()) << wrong.error();
  EXPECT_EQ(sqlite3_step(wrong->get()), SQLITE_ERROR);
}

}  // namespace
}  // namespace tavrune::shell::sql
