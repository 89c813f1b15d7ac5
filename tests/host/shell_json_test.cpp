// Reading JSON texts from outside the host: bounded nesting, the same values
// and member order as the library's own reader for ordinary texts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "shell/json.h"

namespace tavrune::shell {
namespace {

std::string nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + "1" + std::string(depth, close);
}

TEST(ShellJson, ReadsOrdinaryTextsAsTheLibraryDoes) {
  const char* texts[] = {
      R"({"db":"sqlite:ormatis.db","query":"SELECT 1","values":[1,2.5,"x",null,true,false]})",
      R"({"zeta":1,"alpha":{"y":[],"b":{}},"mid":-9223372036854775808,"big":18446744073709551615})",
      R"({"k":1,"j":2,"k":3})",  // a repeated key keeps its first place and takes the last value
      R"({"k":{"a":1},"k":[2]})",
      R"("caf\u00e9 \ud83d\ude00")",
      R"(  [ 1e300 , -0.0 , 0 ]  )",
      "42",
      "null",
      "{}",
  };
  for (const char* text : texts) {
    auto parsed = parse_json(text, "the text");
    ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error();
    EXPECT_EQ(parsed->dump(), Json::parse(text).dump()) << text;
  }
}

TEST(ShellJson, RepeatedKeysInLargeObjectsActAsTheLibrarysOwn) {
  // Repeats before and after an object grows past the size at which its
  // keys get an index, and nested objects that repeat their parent's keys.
  std::string text = "{";
  for (int i = 0; i < 60; ++i) {
    int k = i % 3 == 0 ? i / 3 : i;  // every third member repeats an earlier key
    text += "\"k" + std::to_string(k) + "\":" + (i == 30 ? R"({"k1":1,"k0":2,"k1":3})" : std::to_string(i)) + ",";
  }
  text += R"("k0":"last"})";
  auto parsed = parse_json(text, "the text");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->dump(), Json::parse(text).dump());
}

TEST(ShellJson, AnObjectOfSixtyThousandKeysParsesQuickly) {
  std::string text = "{";
  for (int i = 0; i < 60'000; ++i) text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
  text += "}";
  auto start = std::chrono::steady_clock::now();
  auto parsed = parse_json(text, "the text");
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  ASSERT_EQ(parsed->size(), 60'000u);
  EXPECT_EQ(parsed->begin().key(), "key0");
  EXPECT_EQ((--parsed->end()).key(), "key59999");
  EXPECT_EQ(parsed->dump(), text);
  // Only a guard against going quadratic again (seconds); the parse itself
  // takes milliseconds.
  EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(ShellJson, RefusesInvalidTextsWithTheirName) {
  for (const char* text : {"", "{", R"({"a":})", "[1,]", "{'a':1}", "1 2", "[\"\xff\"]", "\"\xc3\"", "NaN", "1e999"}) {
    auto parsed = parse_json(text, "the request body");
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), "the request body is not valid JSON") << text;
  }
}

// A lone surrogate from the page reads as U+FFFD, as the web engine shows
// it; pairs, other escapes and texts outside strings are read as before.
TEST(ShellJson, LoneSurrogatesReadAsTheReplacementCharacter) {
  struct Case {
    const char* text;
    const char* value;  // the value read, as JSON text
  };
  const Case cases[] = {
      {R"(["\ud800"])", "[\"\xEF\xBF\xBD\"]"},
      {R"(["a\uDC00b"])",
       "[\"a\xEF\xBF\xBD"
       "b\"]"},
      {R"(["\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\"]"},
      {R"(["\ud83d\ud83d\ude00"])", "[\"\xEF\xBF\xBD\xF0\x9F\x98\x80\"]"},
      {R"(["\ude00\ud83d"])", "[\"\xEF\xBF\xBD\xEF\xBF\xBD\"]"},
      {R"(["\ud800\u0041"])",
       "[\"\xEF\xBF\xBD"
       "A\"]"},
      {R"({"\ud800":"x\\ud800"})", "{\"\xEF\xBF\xBD\":\"x\\\\ud800\"}"},
      {R"({"query":"SELECT $1","values":["\"\ud800\""]})",
       "{\"query\":\"SELECT $1\",\"values\":[\"\\\"\xEF\xBF\xBD\\\"\"]}"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_json(c.text, "the request body");
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->dump(), c.value) << c.text;
  }
  for (const char* bad : {R"(["\ud800)", R"([\ud800])", R"(["\ud8"])"}) {
    EXPECT_EQ(parse_json(bad, "the request body").error(), "the request body is not valid JSON") << bad;
  }
}

TEST(ShellJson, NestingIsBoundedAtParseTime) {
  EXPECT_EQ(kMaxJsonDepth, 512u);
  // At the bound: read in full, in arrays and in objects.
  std::string objects;
  for (std::size_t i = 1; i < kMaxJsonDepth; ++i) objects += "{\"a\":";
  objects += "{}" + std::string(kMaxJsonDepth - 1, '}');
  for (const auto& text : {nested(kMaxJsonDepth, '[', ']'), objects}) {
    auto at_bound = parse_json(text, "the call");
    ASSERT_TRUE(at_bound.ok()) << at_bound.error();
    EXPECT_EQ(at_bound->dump(), text);
  }
  // One level more, and far more (a few hundred kilobytes), in arrays, objects
  // and a mix, even when the rest of the text would not parse: refused with
  // the same error, and nothing deeper is built.
  std::string mixed;
  for (int i = 0; i < 50'000; ++i) mixed += "{\"a\":[";
  const std::string cases[] = {
      nested(kMaxJsonDepth + 1, '[', ']'),
      nested(100'000, '[', ']'),
      std::string(100'000, '['),
      R"({"name":"plugin:sql|select","payload":{"values":)" + nested(100'000, '[', ']') + "}}",
      mixed,
  };
  for (const auto& text : cases) {
    auto parsed = parse_json(text, "the call");
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), "the call is nested deeper than 512 levels");
    EXPECT_EQ(parsed.error(), too_deep_error("the call"));
  }
}

}  // namespace
}  // namespace tavrune::shell
