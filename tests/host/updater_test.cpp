// The updater: signature verification, versions and manifests, package
// reading, replacing the executable, and the whole check-download-install
// path against a loopback HTTPS server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "fake_backend.h"
#include "platform/atomic_file.h"
#include "shell/app.h"
#include "shell/facilities/update_manifest.h"
#include "shell/facilities/update_package.h"
#include "shell/facilities/update_signature.h"
#include "shell/facilities/updater.h"
#include "update_test_support.h"

namespace tavrune::shell {
namespace {

using test_support::base64;
using test_support::make_package;
using test_support::SigningKey;
using test_support::TempDir;

// The key goes through its configured text and the parser, not straight from the raw bytes.
UpdatePublicKey key_of(const SigningKey& k) {
  auto parsed = parse_update_public_key(k.configured_public_key());
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  return parsed.value();
}

// Replaces one line of a signature file.
std::string with_line(const std::string& file, int index, const std::string& line) {
  std::istringstream in(file);
  std::string out, l;
  // Lines count from 0: 1 is the signature, 2 the trusted comment, 3 the signature over both. The
  // rest is copied, and an index past the last line changes nothing.
  for (int i = 0; std::getline(in, l); ++i) out += (i == index ? line : l) + "\n";
  return out;
}

TEST(UpdateSignature, VerificationTable) {
  const SigningKey key = SigningKey::generate();
  const SigningKey other = SigningKey::generate();
  const std::string data = make_package({{"tavrune-manager", "#!/bin/sh\necho new\n"}});
  std::string flipped = data;
  // Flips one bit and keeps the length, so only a check of the content can notice.
  flipped[flipped.size() / 2] ^= 0x01;
  const std::string signed_ed = key.sign(data, "ED");

  struct Case {
    const char* what;
    std::string signature;
    std::string data;
    bool ok;
  };
  // Carries the configured key's secret with the other key's id. Its signatures are mathematically
  // right, so a refusal has to come from comparing the ids.
  SigningKey same_key_other_id = key;
  same_key_other_id.key_id = other.key_id;
  // A whole signature line decodes to 74 bytes: 2 of tag, 8 of key id and 64 of signature. The
  // truncated line stops after 10, while the one with the unknown tag keeps the full length and
  // the right id.
  const Case cases[] = {
      {"ED (hashed) valid", signed_ed, data, true},
      {"Ed (whole file) valid", key.sign(data, "Ed"), data, true},
      {"one byte flipped", signed_ed, flipped, false},
      {"Ed, one byte flipped", key.sign(data, "Ed"), flipped, false},
      {"trusted comment edited", with_line(signed_ed, 2, "trusted comment: timestamp:1\tfile:evil"), data, false},
      {"signed by another key", other.sign(data), data, false},
      {"another key id", same_key_other_id.sign(data), data, false},
      {"bad base64", with_line(signed_ed, 1, "RUQ*not-base64*"), data, false},
      {"truncated signature line", with_line(signed_ed, 1, base64("ED" + key.key_id)), data, false},
      {"unknown algorithm", with_line(signed_ed, 1, base64("XX" + key.key_id + std::string(64, 'a'))), data, false},
      {"empty signature", "", data, false},
      {"only the comment", "untrusted comment: x\n", data, false},
  };
  const UpdatePublicKey pub = key_of(key);
  for (const auto& c : cases) {
    // The verifier returns the reason for a refusal and nothing when it accepts, hence the
    // negation. The last argument is the comment that sign() writes by default, so the valid rows
    // pass that check as well.
    auto why = verify_update_signature(pub, c.signature, c.data, "tavrune-manager 1.0.17");
    EXPECT_EQ(!why.has_value(), c.ok) << c.what << ": " << why.value_or("accepted");
  }
  EXPECT_EQ(*verify_update_signature(pub, other.sign(data), data, "tavrune-manager 1.0.17"),
            "the package was signed with another key than the configured one");
}

// A validly signed package is accepted only for the release its trusted
// comment names, so an older package cannot be offered as a newer version.
TEST(UpdateSignature, TrustedCommentMustNameTheOfferedRelease) {
  const SigningKey key = SigningKey::generate();
  const std::string data = make_package({{"tavrune-manager", "program"}});
  struct Case {
    const char* what;
    std::string comment;  // what the maintainer signed
    bool ok;
  };
  // Each comment is signed properly with the configured key, so both signatures hold and only the
  // wording can lead to a refusal. "1.0.170" begins with the expected text and would pass a prefix
  // comparison; the extra blanks and the capital would pass a lenient one.
  const Case cases[] = {
      {"exact", "tavrune-manager 1.0.17", true},
      {"another version", "tavrune-manager 1.0.15", false},
      {"a longer version", "tavrune-manager 1.0.170", false},
      {"another name", "tavrune-desk 1.0.17", false},
      {"the tool's default comment", "timestamp:1765972800\tfile:tavrune-manager-1.0.17.tar.gz", false},
      {"missing", "", false},
      {"the version alone", "1.0.17", false},
      {"a trailing blank", "tavrune-manager 1.0.17 ", false},
      {"two blanks", "tavrune-manager  1.0.17", false},
      {"capitalised", "Tavrune-manager 1.0.17", false},
  };
  const UpdatePublicKey pub = key_of(key);
  EXPECT_EQ(release_trusted_comment("1.0.17"), "tavrune-manager 1.0.17");
  for (const auto& c : cases) {
    auto why = verify_update_signature(pub, key.sign(data, "ED", c.comment), data, release_trusted_comment("1.0.17"));
    EXPECT_EQ(!why.has_value(), c.ok) << c.what << ": " << why.value_or("accepted");
    // A wrongly accepted case has no reason to read, so the optional is tested before it is
    // dereferenced.
    if (!c.ok && why) {
      EXPECT_EQ(*why, "the signature is not for this release: its trusted comment is not \"tavrune-manager 1.0.17\"")
          << c.what;
    }
  }
}

TEST(UpdateSignature, ReadsTheConfiguredKeyForms) {
  const SigningKey key = SigningKey::generate();
  auto from_base64 = parse_update_public_key(key.configured_public_key());
  auto from_file = parse_update_public_key(key.public_key_file());
  ASSERT_TRUE(from_base64.ok() && from_file.ok());
  EXPECT_EQ(std::string(from_base64->key.begin(), from_base64->key.end()), key.pub);
  EXPECT_EQ(from_file->key, from_base64->key);
  for (const char* bad : {"", "not base64!", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldR"}) {
    EXPECT_FALSE(parse_update_public_key(bad).ok()) << bad;
  }
  // The key the program ships with is well formed.
  std::ifstream in(std::string(TAVRUNE_SOURCE_DIR) + "/config/updater-pubkey.txt");
  // A missing file leaves this empty, and an empty key is refused above, so the test fails then
  // too.
  std::string shipped;
  std::getline(in, shipped);
  EXPECT_TRUE(parse_update_public_key(shipped).ok());
}

TEST(UpdateSignature, Base64IsStrict) {
  EXPECT_EQ(*base64_decode("aGk="), "hi");
  EXPECT_EQ(*base64_decode("aGVsbG8="), "hello");
  EXPECT_EQ(*base64_decode(""), "");
  // Text must come in groups of four with padding only at the end: "aGk" lacks its padding, "a==="
  // holds six bits where a byte needs eight, and a newline or a blank is not skipped.
  for (const char* bad : {"aGk", "aG=k", "a===", "aGk=\n", "aGk =", "aGk=aGk="}) {
    EXPECT_FALSE(base64_decode(bad)) << bad;
  }
}

// Signatures made by Debian's minisign, when it is installed.
TEST(UpdateSignature, AcceptsWhatMinisignSigns) {
  if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
  TempDir dir;
  const std::string pub = dir / "key.pub", sec = dir / "key.sec", file = dir / "pkg.tar.gz";
  ASSERT_FALSE(platform::write_file_atomic(file, make_package({{"tavrune-manager", "program"}})));
  // -W makes a key without a password; otherwise the tool would ask for one.
  ASSERT_EQ(std::system(("minisign -G -W -p " + pub + " -s " + sec + " >/dev/null").c_str()), 0);
  auto pub_text = platform::read_file(pub);
  ASSERT_TRUE(pub_text);
  auto key = parse_update_public_key(*pub_text);
  ASSERT_TRUE(key.ok()) << key.error();
  auto data = platform::read_file(file);
  const std::string release = release_trusted_comment("1.0.17");
  for (const char* flags : {"", " -l"}) {  // prehashed "ED", then the legacy "Ed"
    // As the README's release recipe signs.
    ASSERT_EQ(std::system(("minisign -S" + std::string(flags) + " -s " + sec + " -m " + file +
                           " -t 'tavrune-manager 1.0.17' >/dev/null")
                              .c_str()),
              0);
    // The tool writes the signature beside the file under this name, and each round of the loop
    // replaces the one before.
    auto sig = platform::read_file(file + ".minisig");
    ASSERT_TRUE(sig);
    EXPECT_FALSE(verify_update_signature(*key, *sig, *data, release)) << flags;
    // True means refused here, because the optional then holds a reason. The signature itself is
    // right; only the release differs.
    EXPECT_TRUE(verify_update_signature(*key, *sig, *data, release_trusted_comment("1.0.18"))) << flags;
    std::string changed = *data;
    changed.back() ^= 0x20;
    EXPECT_TRUE(verify_update_signature(*key, *sig, changed, release)) << flags;
  }
  // Without -t the tool writes its own comment (a timestamp and the file name).
  ASSERT_EQ(std::system(("minisign -S -s " + sec + " -m " + file + " >/dev/null").c_str()), 0);
  auto sig = platform::read_file(file + ".minisig");
  ASSERT_TRUE(sig);
  // Rightly signed, but the tool's own comment does not name the release in the required form.
  EXPECT_TRUE(verify_update_signature(*key, *sig, *data, release));
}

TEST(UpdateVersion, ComparesReleaseVersions) {
  struct Case {
    const char* offered;
    const char* running;
    bool newer;
  };
  // The parts compare as numbers, so 1.0.10 is newer than 1.0.9, and an earlier part decides
  // first, so 2.0.0 beats 1.9.99. An offer must be three numbers with at most a lowercase v before
  // them; the malformed ones here, such as 1.0.17-beta or the empty text, count as not newer and
  // not as an error.
  const Case cases[] = {
      {"1.0.17", "1.0.16", true},       {"v1.0.17", "1.0.16", true},
      {"1.1.0", "1.0.16", true},        {"2.0.0", "1.9.99", true},
      {"1.0.10", "1.0.9", true},        {"1.0.16", "1.0.16", false},
      {"v1.0.16", "1.0.16", false},     {"1.0.15", "1.0.16", false},
      {"0.9.99", "1.0.16", false},      {"1.0", "1.0.16", false},
      {"1.0.17-beta", "1.0.16", false}, {"V1.0.17", "1.0.16", false},
      {"1.0.17.1", "1.0.16", false},    {"", "1.0.16", false},
      {"1..17", "1.0.16", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_newer_release(c.offered, c.running), c.newer) << c.offered;
}

TEST(UpdateManifestParse, ManifestTable) {
  const std::string entry = R"({"url":"https://u.example/p.tar.gz","signature":"c2ln"})";
  struct Case {
    std::string body;
    std::string error;  // empty: accepted
  };
  // Several bodies hold two faults, such as the version "soon" together with an empty platforms
  // object. The expected text then also fixes which check comes first: the version, then the
  // notes, and the platform entry after them.
  const Case cases[] = {
      {R"({"version":"1.0.17","notes":"a\nb","pub_date":"2026-12-01T10:00:00Z","platforms":{"linux-x86_64":)" + entry +
           "}}",
       ""},
      {R"({"version":"v1.0.17","platforms":{"linux-x86_64":)" + entry + "}}", ""},
      {R"({"version":"1.0.17","notes":null,"pub_date":null,"platforms":{"linux-x86_64":)" + entry + "}}", ""},
      {"{not json", "the update manifest is not valid JSON"},
      {"[]", "the update manifest is not a JSON object"},
      {R"({"platforms":{}})", "the update manifest has no \"version\""},
      {R"({"version":17,"platforms":{}})", "the update manifest's \"version\" is not a text"},
      {R"({"version":"soon","platforms":{}})", "the update manifest's version \"soon\" is not valid"},
      {R"({"version":"1.0.17","notes":5,"platforms":{}})", "the update manifest's \"notes\" is not a text"},
      {R"({"version":"1.0.17"})", "the update manifest has no \"platforms\" object"},
      {R"({"version":"1.0.17","platforms":{"windows-x86_64":)" + entry + "}}",
       "the update manifest offers nothing for linux-x86_64"},
      {R"({"version":"1.0.17","platforms":{"linux-x86_64":{"url":"http://u.example/p","signature":"c2ln"}}})",
       "the update package's address is not an HTTPS address"},
      {R"({"version":"1.0.17","platforms":{"linux-x86_64":{"url":"https://u.example/p"}}})",
       "the linux-x86_64 entry has no \"signature\""},
      {R"({"version":"1.0.17","platforms":{"linux-x86_64":{"url":"https://u.example/p","signature":[]}}})",
       "the linux-x86_64 entry's \"signature\" is not a text"},
  };
  for (const auto& c : cases) {
    auto m = parse_update_manifest(c.body);
    EXPECT_EQ(m.ok() ? std::string() : m.error(), c.error) << c.body;
  }
  auto m = parse_update_manifest(cases[0].body);
  ASSERT_TRUE(m.ok());
  // In the raw string the backslash and n are a JSON escape; the parsed notes hold a real line
  // break.
  EXPECT_EQ(m->notes, "a\nb");
  EXPECT_EQ(*m->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(m->url, "https://u.example/p.tar.gz");
  // A null date is read as no date.
  EXPECT_FALSE(parse_update_manifest(cases[2].body)->pub_date);
}

TEST(UpdatePackage, HoldsExactlyTheProgram) {
  // The literal is split because E is a hex digit and would be taken into the escape before it.
  const std::string program =
      "\x7f"
      "ELF fake program";
  auto ok = unpack_update_package(make_package({{"tavrune-manager", program}}), 1 << 20);
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(*ok, program);

  struct Case {
    const char* what;
    std::string package;
  };
  // '2' and '5' are the tar types for a symbolic link and a folder, 'x' an extended header that
  // can give the next entry another name. The last package compresses far below the 1024 bytes
  // allowed, so it is the unpacked size that exceeds the cap.
  const Case refused[] = {
      {"two files", make_package({{"tavrune-manager", program}, {"README", "x"}})},
      {"another name", make_package({{"tavrune", program}})},
      {"a path", make_package({{"bin/tavrune-manager", program}})},
      {"a parent path", make_package({{"../tavrune-manager", program}})},
      {"a symbolic link", make_package({{"tavrune-manager", "", '2'}})},
      {"a folder", make_package({{"tavrune-manager", "", '5'}})},
      {"an extended header first",
       make_package({{"PaxHeader", "30 path=tavrune-manager\n", 'x'}, {"tavrune-manager", program}})},
      {"empty archive", make_package({})},
      {"not gzip", "plain bytes"},
      {"truncated", make_package({{"tavrune-manager", program}}).substr(0, 20)},
      {"over the size cap", make_package({{"tavrune-manager", std::string(4096, 'a')}})},
  };
  for (const auto& c : refused) EXPECT_FALSE(unpack_update_package(c.package, 1024).ok()) << c.what;
}

// A file that cannot be read gives "<missing>", so it is not confused with an empty one.
std::string file_text(const std::string& path) { return platform::read_file(path).value_or("<missing>"); }

mode_t mode_of(const std::string& path) {
  // Zeroed first, so a failed stat gives mode 0. The mask drops the file type and keeps the
  // permission and special bits.
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(UpdateInstall, ReplacesTheProgramInAWritableFolder) {
  TempDir dir;
  const std::string exe = dir / "tavrune-manager";
  ASSERT_FALSE(platform::write_file_atomic(exe, "old program", 0755));
  ASSERT_FALSE(replace_executable(exe, "new program"));
  EXPECT_EQ(file_text(exe), "new program");
  EXPECT_EQ(mode_of(exe), 0755u);
  // ls -A also lists names that begin with a dot, so a count of one leaves just the program.
  EXPECT_EQ(std::system(("test $(ls -A " + dir.path() + " | wc -l) -eq 1").c_str()), 0) << "no temporary file left";
}

// Runs replace_executable in a child process that cannot write `folder`: the
// folder is made read-only, and a child of root also drops to "nobody", since
// root writes into read-only folders. Gives the error text, or "" on success.
std::string replace_without_write_access(const std::string& folder, const std::string& exe) {
  ::chmod(folder.c_str(), 0555);
  // The child shares no memory with the parent, so the error text comes back through a pipe.
  // Dropping root in a child also leaves the rights of the test's own process as they were.
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The group goes first: once the user is no longer root, setgid is refused. _exit skips the
    // exit handlers and buffered output copied from the parent. Code 2 means the rights could not
    // be dropped, 3 that the text was not fully written.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    auto err = replace_executable(exe, "new program");
    std::string out = err.value_or("");
    ssize_t written = ::write(fds[1], out.data(), out.size());
    ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 3);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  // The read ends when the last write end is closed, which is why the parent has closed its own.
  // Reading comes before waitpid, so a child with more text than the pipe holds cannot block both
  // processes.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::chmod(folder.c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

TEST(UpdateInstall, LeavesTheProgramWholeInAFolderItCannotWrite) {
  // The child may run as "nobody", who must pass through this outer folder to reach bin; hence the
  // mode set next.
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string bin = dir / "bin";
  ::mkdir(bin.c_str(), 0755);
  const std::string exe = bin + "/tavrune-manager";
  ASSERT_FALSE(platform::write_file_atomic(exe, "old program", 0755));
  std::string err = replace_without_write_access(bin, exe);
  EXPECT_NE(err.find("the program's folder " + bin + " cannot be written"), std::string::npos) << err;
  EXPECT_EQ(file_text(exe), "old program");
  EXPECT_EQ(mode_of(exe), 0755u);
  EXPECT_EQ(std::system(("test $(ls -A " + bin + " | wc -l) -eq 1").c_str()), 0) << "no temporary file left";
}

// The facility in an application whose version is 1.0.16, against a loopback
// HTTPS server that serves the manifest and the packages.
struct UpdaterHarness {
  // The order of the members matters. The server writes its certificate into dir, so dir is made
  // first. Destruction runs backwards: the app goes before the backend and the server, and the
  // folder last.
  TempDir dir;
  test_support::TestHttpsServer server{dir.path()};
  SigningKey key = SigningKey::generate();
  test_support::FakeBackend backend;
  std::unique_ptr<App> app;
  // Borrowed from app, which owns the facility; valid as long as app is.
  UpdaterFacility* facility = nullptr;
  std::string exe = dir / "install/tavrune-manager";

  explicit UpdaterHarness(std::size_t max_package = 1 << 20, bool restart = false,
                          const std::function<void(UpdaterOptions&)>& adjust = {}) {
    ::mkdir((dir / "install").c_str(), 0755);
    EXPECT_FALSE(platform::write_file_atomic(exe, "old program", 0755));
    UpdaterOptions options;
    options.endpoint = server.url("/updates/latest.json");
    options.ca_file = server.ca_file();
    options.pubkey = key.configured_public_key();
    options.install_target = exe;
    options.restart = restart;
    options.max_package_size = max_package;
    // Runs after the defaults are in place, so a test can override them.
    if (adjust) adjust(options);
    AppConfig config;
    config.package.version = "1.0.16";
    WindowConfig w;
    w.label = "main";
    config.windows.push_back(w);
    // download and install are granted although the shell does not support them, so a test gets
    // that answer and not a refusal for lack of permission.
    config.grant = Grant({"main"}, {"updater|check", "updater|download", "updater|install",
                                    "updater|download_and_install", "event|listen"});
    Builder b;
    auto f = std::make_unique<UpdaterFacility>(std::move(options));
    facility = f.get();
    b.plugin(std::move(f));
    app = b.build(std::move(config), backend);
    app->on_ready();
    // The listener is registered before any test step, since progress() reads the events that
    // reached the page.
    call("plugin:event|listen", {{"event", kUpdaterProgressEvent}, {"handler", 1}});
  }

  Json call(const std::string& name, Json args) {
    test_support::CallProbe p;
    app->handle_call(p.make(name, std::move(args)));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The answer need not be there when handle_call returns, so this loop plays the part of the
    // page's event loop until it is delivered. After 20 seconds it gives up and returns null, on
    // which the caller's checks fail.
    while (p.envelope->is_null() && std::chrono::steady_clock::now() < until) {
      backend.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Delivers what was queued while the answer came in.
    backend.drain();
    return *p.envelope;
  }

  void publish(const std::string& package, const std::string& signature_file, bool content_length = true) {
    // The signature file goes in as the base64 of its whole text, which keeps its line breaks out
    // of the JSON. content_length applies to the package alone; the manifest keeps its length
    // header.
    Json manifest = {
        {"version", "1.0.17"},
        {"notes", "Corrections.\nNouveau rapport."},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms", {{"linux-x86_64", {{"url", server.url("/pkg.tar.gz")}, {"signature", base64(signature_file)}}}}}};
    server.set("/updates/latest.json", {200, manifest.dump()});
    server.set("/pkg.tar.gz", {200, package, content_length});
  }

  // The progress events the page received, as "Started:<len>", "Progress", "Finished".
  std::vector<Json> progress() const {
    // Gives the payloads as JSON objects, in the order of arrival, and leaves out other events.
    std::vector<Json> out;
    for (const auto& [window, message] : backend.events) {
      if (message["event"] == kUpdaterProgressEvent) out.push_back(message["payload"]);
    }
    return out;
  }
};

TEST(UpdaterFacility, ChecksTheManifest) {
  UpdaterHarness h;
  const std::string pkg = make_package({{"tavrune-manager", "new program"}});
  h.publish(pkg, h.key.sign(pkg));
  Json found = h.call("plugin:updater|check", Json::object());
  ASSERT_TRUE(found["ok"].get<bool>()) << found.dump();
  // The page gets other names than the manifest uses: pub_date becomes date and notes becomes
  // body. currentVersion is the running version.
  EXPECT_EQ(found["value"], Json::parse(R"({"version":"1.0.17","date":"2026-12-01T10:00:00Z",
      "body":"Corrections.\nNouveau rapport.","currentVersion":"1.0.16"})"));

  struct Case {
    const char* what;
    test_support::TestHttpsServer::Route route;
    std::string expect;  // "null" for nothing newer, else a part of the rejection
  };
  // One harness serves all rows, each replacing the manifest's route. Nothing newer is a success
  // with a null value, whether the server says 204 or offers the same or an older version. v1.0.2
  // is older than 1.0.16 because 2 is less than 16, though as text it would sort after it.
  const Case cases[] = {
      {"no content", {204, ""}, "null"},
      {"same version",
       {200, R"({"version":"1.0.16","platforms":{"linux-x86_64":{"url":"https://x/p","signature":"c2ln"}}})"},
       "null"},
      {"older version",
       {200, R"({"version":"v1.0.2","platforms":{"linux-x86_64":{"url":"https://x/p","signature":"c2ln"}}})"},
       "null"},
      {"bad JSON", {200, "{\"version\":"}, "the update manifest is not valid JSON"},
      {"no platform entry", {200, R"({"version":"1.0.17","platforms":{}})"}, "offers nothing for linux-x86_64"},
      {"server error", {500, "oops"}, "the update server answered HTTP 500"},
      {"redirect to plain HTTP", {302, "", true, {"Location: http://localhost:1/updates/latest.json"}}, "failed"},
      {"manifest over the cap", {200, std::string(2 * 1024 * 1024, ' ')}, "larger than allowed"},
  };
  for (const auto& c : cases) {
    h.server.set("/updates/latest.json", c.route);
    Json got = h.call("plugin:updater|check", Json::object());
    if (c.expect == "null") {
      EXPECT_EQ(got, envelope_ok(Json())) << c.what;
    } else {
      ASSERT_FALSE(got["ok"].get<bool>()) << c.what;
      EXPECT_NE(got["error"].get<std::string>().find(c.expect), std::string::npos) << c.what << ": " << got;
    }
  }
  EXPECT_EQ(file_text(h.exe), "old program");
}

TEST(UpdaterFacility, RefusesAServerWithAnUntrustedCertificate) {
  UpdaterHarness h;
  TempDir other;
  // Has its own key and certificate, and its own folder, so its test-ca.pem does not overwrite the
  // first server's. Both certificates name localhost, so the names give no reason to refuse.
  test_support::TestHttpsServer stranger(other.path());
  UpdaterOptions options;
  options.endpoint = stranger.url("/updates/latest.json");
  options.ca_file = h.server.ca_file();  // trusts the first server's certificate only
  options.pubkey = h.key.configured_public_key();
  auto f = fetch_https(*options.endpoint, options.ca_file, 1024);
  ASSERT_FALSE(f.ok());
  EXPECT_FALSE(fetch_https("http://localhost:1/", std::nullopt, 1024).ok());
}

TEST(UpdaterFacility, DownloadsVerifiesAndInstallsWithProgressEvents) {
  for (bool content_length : {true, false}) {
    UpdaterHarness h;
    const std::string program(300 * 1024, 'p');
    const std::string pkg = make_package({{"tavrune-manager", program}});
    h.publish(pkg, h.key.sign(pkg), content_length);
    ASSERT_TRUE(h.call("plugin:updater|check", Json::object())["ok"].get<bool>());
    Json done = h.call("plugin:updater|download_and_install", {{"channel", 7}});
    EXPECT_EQ(done, envelope_ok(Json())) << content_length;
    EXPECT_EQ(file_text(h.exe), program);
    EXPECT_EQ(mode_of(h.exe), 0755u);

    auto events = h.progress();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["event"], "Started");
    // A length the server does not state is left out of the event, not sent as 0 or null.
    if (content_length) EXPECT_EQ(events.front()["data"]["contentLength"], pkg.size());
    else EXPECT_FALSE(events.front()["data"].contains("contentLength"));
    EXPECT_EQ(events.back()["event"], "Finished");
    std::size_t sum = 0;
    // Everything between the first and the last event is a piece. The lengths add up to the
    // compressed package as it was downloaded, not to the 300 KiB program.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["event"], "Progress");
      sum += events[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(sum, pkg.size());
    for (const auto& e : events) EXPECT_EQ(e["channel"], 7);
  }
}

TEST(UpdaterFacility, EveryRefusalLeavesTheProgramUntouched) {
  const std::string pkg = make_package({{"tavrune-manager", "new program"}});
  std::string flipped = pkg;
  flipped[flipped.size() / 2] ^= 0x01;
  struct Case {
    const char* what;
    // Takes the harness because each case signs with the key of its own new one.
    std::function<void(UpdaterHarness&)> publish;
    const char* error;
  };
  const Case cases[] = {
      {"one byte flipped after signing", [&](UpdaterHarness& h) { h.publish(flipped, h.key.sign(pkg)); },
       "the update package was refused: the package's signature does not match its content"},
      {"signed by another key", [&](UpdaterHarness& h) { h.publish(pkg, SigningKey::generate().sign(pkg)); },
       "the update package was refused: the package was signed with another key than the configured one"},
      {"an older release's package offered as 1.0.17",
       [&](UpdaterHarness& h) { h.publish(pkg, h.key.sign(pkg, "ED", "tavrune-manager 1.0.15")); },
       "the update package was refused: the signature is not for this release"},
      {"signed with the tool's default comment",
       [&](UpdaterHarness& h) { h.publish(pkg, h.key.sign(pkg, "ED", "timestamp:1765972800\tfile:pkg.tar.gz")); },
       "the update package was refused: the signature is not for this release"},
      {"empty signature", [&](UpdaterHarness& h) { h.publish(pkg, ""); },
       "the update package was refused: the signature is malformed"},
      {"over the size cap",
       [&](UpdaterHarness& h) {
         std::string big = make_package({{"tavrune-manager", std::string(3 << 20, 'x')}});
         // 3 MiB of one letter pack to a few KB, so raw bytes are appended to pass the harness's 1
         // MiB cap. They are added before signing, which leaves the signature valid and the size
         // as the reason for the refusal.
         big += std::string(2 << 20, 'y');  // keeps it over the cap after compression
         h.publish(big, h.key.sign(big));
       },
       "larger than allowed"},
      {"a signed package holding something else",
       [&](UpdaterHarness& h) {
         std::string odd = make_package({{"tavrune-manager", "new"}, {"extra", "x"}});
         h.publish(odd, h.key.sign(odd));
       },
       "the update package was refused: the update package holds more than the program"},
  };
  for (const auto& c : cases) {
    UpdaterHarness h;
    c.publish(h);
    // The check succeeds for each of these rows, since their manifests are well formed and newer;
    // the refusal comes with the installation.
    ASSERT_TRUE(h.call("plugin:updater|check", Json::object())["ok"].get<bool>()) << c.what;
    Json got = h.call("plugin:updater|download_and_install", {{"channel", 1}});
    ASSERT_FALSE(got["ok"].get<bool>()) << c.what;
    EXPECT_NE(got["error"].get<std::string>().find(c.error), std::string::npos) << c.what << ": " << got;
    EXPECT_EQ(file_text(h.exe), "old program") << c.what;
    // The install folder must hold just the program, so neither a download nor a half-written
    // replacement may stay there.
    EXPECT_EQ(std::system(("test $(ls -A " + h.dir.path() + "/install | wc -l) -eq 1").c_str()), 0) << c.what;
  }
}

// A server that trickles the package, or sends it steadily but too long,
// ends the installation with an error within the download's limits (made
// small here) and leaves the program whole.
TEST(UpdaterFacility, ASlowDownloadIsGivenUpWithinItsLimits) {
  struct Case {
    const char* what;
    std::size_t drip_bytes;
    int drip_pause_ms;
    long deadline_seconds;
    long low_speed_bytes;
    long low_speed_seconds;
    const char* error;  // what the download's error says
  };
  // The first row sends about 20 bytes a second against a floor of 1000, with the deadline far off
  // at 600 seconds. The second sends 2048 bytes every 20 ms: the 900 KiB need 450 pieces and at
  // least 9 seconds, well over the one-second deadline, while the floor of 1 byte a second is
  // easily kept.
  const Case cases[] = {
      {"2 bytes a tenth of a second, under the low speed", 2, 100, 600, 1000, 1, "too slow"},
      {"steady but longer than the deadline", 2048, 20, 1, 1, 60, "timed out"},
  };
  for (const auto& c : cases) {
    UpdaterHarness h(1 << 20, false, [&](UpdaterOptions& o) {
      o.download_deadline_seconds = c.deadline_seconds;
      o.low_speed_bytes = c.low_speed_bytes;
      o.low_speed_seconds = c.low_speed_seconds;
    });
    const std::string pkg(900 * 1024, 'p');  // never complete: its content does not matter
    h.publish(pkg, h.key.sign(pkg));
    test_support::TestHttpsServer::Route slow{200, pkg};
    slow.drip_bytes = c.drip_bytes;
    slow.drip_pause_ms = c.drip_pause_ms;
    // publish() has set a fast route for the package; this one, with the same body, replaces it
    // before the download starts.
    h.server.set("/pkg.tar.gz", slow);
    ASSERT_TRUE(h.call("plugin:updater|check", Json::object())["ok"].get<bool>()) << c.what;
    Json got = h.call("plugin:updater|download_and_install", {{"channel", 1}});
    ASSERT_FALSE(got["ok"].get<bool>()) << c.what;
    const std::string error = got["error"].get<std::string>();
    // rfind from position 0 can match only at the very start, so the message must begin with this
    // text.
    EXPECT_EQ(error.rfind("the request to " + h.server.url("/pkg.tar.gz") + " failed: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(file_text(h.exe), "old program") << c.what;
  }
}

TEST(UpdaterFacility, AfterInstallingClosesTheWindowAndNamesTheProgramToStart) {
  UpdaterHarness h(1 << 20, /*restart=*/true);
  const std::string pkg = make_package({{"tavrune-manager", "new program"}});
  h.publish(pkg, h.key.sign(pkg));
  ASSERT_TRUE(h.call("plugin:updater|check", Json::object())["ok"].get<bool>());
  EXPECT_EQ(h.call("plugin:updater|download_and_install", {{"channel", 1}}), envelope_ok(Json()));
  // The page has its answer first; the window goes once the worker is done.
  h.app->shutdown();
  // Runs what is still queued after the shutdown, the closing of the window included.
  h.backend.drain();
  EXPECT_EQ(h.backend.destroyed, std::vector<std::string>{"main"});
  EXPECT_EQ(h.facility->restart_path(), h.exe);
  EXPECT_EQ(file_text(h.exe), "new program");
}

TEST(UpdaterFacility, InstallsOnlyWhatItsOwnCheckFound) {
  UpdaterHarness h;
  // No check has run in this harness yet, so no offer is held.
  Json got = h.call("plugin:updater|download_and_install", {{"channel", 1}});
  EXPECT_EQ(got, envelope_error("no update is waiting to be installed: check for updates first"));
  EXPECT_EQ(h.call("plugin:updater|download", Json::object()),
            envelope_error("updater.download is not supported by this shell"));
  EXPECT_EQ(h.call("plugin:updater|install", Json::object()),
            envelope_error("updater.install is not supported by this shell"));
  // A check that finds nothing newer withdraws the earlier offer.
  const std::string pkg = make_package({{"tavrune-manager", "new program"}});
  h.publish(pkg, h.key.sign(pkg));
  ASSERT_TRUE(h.call("plugin:updater|check", Json::object())["ok"].get<bool>());
  h.server.set("/updates/latest.json", {204, ""});
  ASSERT_EQ(h.call("plugin:updater|check", Json::object()), envelope_ok(Json()));
  EXPECT_FALSE(h.call("plugin:updater|download_and_install", {{"channel", 1}})["ok"].get<bool>());
  EXPECT_EQ(file_text(h.exe), "old program");
  // With nothing installed there is no program to start again.
  EXPECT_FALSE(h.facility->restart_path());
}

}  // namespace
}  // namespace tavrune::shell
