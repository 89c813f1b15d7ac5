// The dialog facility without a window system: option checking, the form
// handed to the backend, and the file-type patterns.
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "shell/app.h"
#include "shell/facilities/dialog.h"

namespace tavrune::shell {
namespace {

// Grants exactly three dialog operations, so a call to another one, such as dialog|ask, falls
// outside the grant.
struct DialogHarness : test_support::FacilityHarness {
  DialogHarness()
      : FacilityHarness(std::make_unique<DialogFacility>(), {"dialog|open", "dialog|save", "dialog|message"}) {}
};

TEST(DialogOptions, ReadsEveryMemberOfOpenAndSave) {
  auto parsed = parse_file_dialog_options(
      Json::parse(R"({"title":"Importer","defaultPath":"/home/u/b.json","directory":false,"multiple":true,
                      "filters":[{"name":"JSON","extensions":["json",".JSON","*.bak"]}]})"),
      "open");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const auto& o = parsed.value();
  EXPECT_EQ(o.title, "Importer");
  EXPECT_EQ(o.default_path, "/home/u/b.json");
  EXPECT_TRUE(o.multiple);
  ASSERT_EQ(o.filters.size(), 1u);
  // A leading "." or "*." is stripped and the letter case is kept: ".JSON" becomes "JSON" and
  // "*.bak" becomes "bak". The backend therefore gets bare extensions whichever way the page wrote
  // them.
  EXPECT_EQ(o.filters[0].extensions, (std::vector<std::string>{"json", "JSON", "bak"}));
  // Written back as JSON (the form the test bridge logs) and read again, nothing changes.
  auto again = parse_file_dialog_options(to_json(o), "open");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(to_json(again.value()), to_json(o));
}

TEST(DialogOptions, MissingNullAndEmptyMeanDefaults) {
  // Three ways of giving nothing: no options at all, an empty object, and members that are null
  // or, for defaultPath, an empty string. An empty path has to count as absent, or the backend
  // would be handed a default path that names nothing.
  for (const char* text : {"null", "{}", R"({"title":null,"defaultPath":"","filters":null,"multiple":null})"}) {
    auto parsed = parse_file_dialog_options(Json::parse(text), "save");
    ASSERT_TRUE(parsed.ok()) << text;
    const auto& o = parsed.value();
    EXPECT_FALSE(o.title) << text;
    EXPECT_FALSE(o.default_path) << text;
    EXPECT_FALSE(o.directory || o.multiple) << text;
    EXPECT_TRUE(o.filters.empty()) << text;
  }
  // A save dialog chooses one file, whatever the page asked.
  auto save = parse_file_dialog_options(Json::parse(R"({"directory":true,"multiple":true})"), "save");
  // Both flags were true in the input and are dropped without an error, so a page may share one
  // options object between open and save.
  EXPECT_FALSE(save.value().directory || save.value().multiple);
}

TEST(DialogOptions, BadOptionsAreRefusedWithTheirReason) {
  struct Case {
    const char* options;
    const char* error;
  };
  const Case cases[] = {
      {R"("a.json")",
       "invalid args `options` for command `open`: invalid type: string \"a.json\", expected an object of dialog "
       "options"},
      {R"({"title":5})",
       "invalid args `options` for command `open`: invalid type: integer `5`, expected a string for title"},
      {R"({"multiple":"yes"})",
       "invalid args `options` for command `open`: invalid type: string \"yes\", expected a boolean for multiple"},
      {R"({"filters":{"name":"x"}})",
       "invalid args `options` for command `open`: invalid type: map, expected a list of filters"},
      {R"({"filters":[{"name":"JSON"}]})",
       "invalid args `options` for command `open`: the filter \"JSON\" needs a list of extensions"},
      {R"({"filters":[{"name":"JSON","extensions":[]}]})",
       "invalid args `options` for command `open`: the filter \"JSON\" needs a list of extensions"},
      {R"({"filters":[{"name":"x","extensions":["../*"]}]})",
       "invalid args `options` for command `open`: the filter extension \"../*\" is not a plain file extension"},
      {R"({"filters":[{"name":"x","extensions":[""]}]})",
       "invalid args `options` for command `open`: the filter extension \"\" is not a plain file extension"},
      {R"({"filters":[{"name":"x","extensions":[7]}]})",
       "invalid args `options` for command `open`: invalid type: integer `7`, expected a string for an extension"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_file_dialog_options(Json::parse(c.options), "open");
    // This has to be an ASSERT, since error() on the next line is only meaningful for a failed
    // result.
    ASSERT_FALSE(parsed.ok()) << c.options;
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST(DialogOptions, MessageOptionsDefaultsAndRefusals) {
  // The second argument is the title to use when the page gives none; kind and buttons fall back
  // to "info" and "Ok".
  auto ok = parse_message_dialog_options(Json::parse(R"({"message":"Quitter ?"})"), "Tavrune Manager");
  ASSERT_TRUE(ok.ok());
  const auto& m = ok.value();
  EXPECT_EQ(m.message, "Quitter ?");
  EXPECT_EQ(m.title, "Tavrune Manager");
  EXPECT_EQ(m.kind, "info");
  EXPECT_EQ(m.buttons, "Ok");

  struct Case {
    const char* args;
    const char* error;
  };
  // Only message is required. The defaults for kind and buttons stand in for absent members and do
  // not replace bad ones: "Maybe" and "fatal" are refused with the list of accepted words.
  const Case cases[] = {
      {R"({})", "invalid args `message` for command `message`: command message missing required key message"},
      {R"({"message":"x","buttons":"Maybe"})",
       "invalid args `buttons` for command `message`: unknown variant `Maybe`, expected `Ok`, `OkCancel` or `YesNo`"},
      {R"({"message":"x","kind":"fatal"})",
       "invalid args `kind` for command `message`: unknown variant `fatal`, expected `info`, `warning` or `error`"},
      {R"({"message":"x","kind":3})",
       "invalid args `kind` for command `message`: invalid type: integer `3`, expected a string"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_message_dialog_options(Json::parse(c.args), "T");
    ASSERT_FALSE(parsed.ok()) << c.args;
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST(DialogOptions, ExtensionPatternIgnoresLetterCase) {
  // Each letter turns into a bracket pair holding both cases, while digits and dots stay as they
  // are, so "7z" gives "*.7[zZ]". A lone "*" is passed through without the "*." prefix, which
  // would leave out files that have no extension.
  EXPECT_EQ(extension_pattern("json"), "*.[jJ][sS][oO][nN]");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(extension_pattern("7z"), "*.7[zZ]");
  EXPECT_EQ(extension_pattern("*"), "*");
}

TEST(DialogFacility, HandsCheckedOptionsToTheBackendAndItsAnswerToThePage) {
  DialogHarness h;
  // The fake backend resolves the reply inside the show call, so the answer has to be set before
  // the call is sent.
  h.backend.dialog_answer = "/home/u/export.json";
  Json env = h.call(
      "plugin:dialog|save",
      Json::parse(
          R"({"options":{"defaultPath":"ormatis-backup.json","filters":[{"name":"JSON","extensions":["json"]}]}})"));
  EXPECT_EQ(env, envelope_ok("/home/u/export.json"));
  ASSERT_EQ(h.backend.shown.size(), 1u);
  EXPECT_EQ(h.backend.shown[0].kind, "save");
  // A bare file name reaches the backend unchanged; it is not turned into an absolute path on the
  // way.
  EXPECT_EQ(h.backend.shown[0].options["defaultPath"], "ormatis-backup.json");

  h.backend.dialog_answer = true;
  env = h.call("plugin:dialog|message", Json::parse(R"({"message":"Sûr ?","buttons":"OkCancel","kind":"warning"})"));
  EXPECT_EQ(env, envelope_ok(true));
  // Index 1, because the save dialog above was recorded first. The page sent no title, so the one
  // seen here is the product name that the harness put in its config.
  EXPECT_EQ(h.backend.shown[1].options,
            Json::parse(R"({"message":"Sûr ?","title":"Tavrune Manager","kind":"warning","buttons":"OkCancel"})"));
}

TEST(DialogFacility, BadOptionsNeverReachTheBackend) {
  DialogHarness h;
  // The number 1 is not taken for true: a flag has to be a JSON boolean.
  Json env = h.call("plugin:dialog|open", Json::parse(R"({"options":{"multiple":1}})"));
  EXPECT_EQ(env["ok"], false);
  EXPECT_EQ(env["error"],
            "invalid args `options` for command `open`: invalid type: integer `1`, expected a boolean for multiple");
  env = h.call("plugin:dialog|message", Json::object());
  EXPECT_EQ(env["ok"], false);
  // Checked after two refused calls of different kinds, one with a wrong type and one without its
  // required message. Neither may leave a record, since a recorded dialog is one the user would
  // have seen.
  EXPECT_TRUE(h.backend.shown.empty());
  env = h.call("plugin:dialog|ask", Json::object());
  EXPECT_EQ(env["ok"], false);
}

}  // namespace
}  // namespace tavrune::shell
