// The IPC decoding under random and mutated inputs: the committed fuzzing
// corpus replayed, then a seeded loop of mutations of it (deep nesting, huge
// key counts, invalid UTF-8, truncated texts). Never a crash, and the rules
// of tests/fuzz/ipc_decode.h hold for every input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/ipc_decode.h"

namespace {

using tavrune::fuzz::decode_one;

const std::string kCorpus = std::string(TAVRUNE_SOURCE_DIR) + "/tests/fuzz/corpus/ipc_decode";

std::vector<std::pair<std::string, std::string>> corpus() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : std::filesystem::directory_iterator(kCorpus)) {
    std::ifstream in(e.path(), std::ios::binary);
    out.emplace_back(e.path().filename().string(),
                     std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// What an input looks like in a failure message: printable, and short.
std::string shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 200)) {
    if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    else out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
  }
  return text.size() > 200 ? out + "... (" + std::to_string(text.size()) + " bytes)" : out;
}

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : rng_(seed) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  std::string mutate(std::string s, const std::vector<std::string>& others) {
    static const char kPieces[] = "[]{}\",:\\0123456789.eE-+ tfnu";
    for (std::size_t rounds = 1 + below(4); rounds > 0; --rounds) {
      std::size_t at = below(s.size() + 1);
      switch (below(8)) {
        case 0:  // a byte replaced by any byte
          if (!s.empty()) s[below(s.size())] = static_cast<char>(below(256));
          break;
        case 1:  // a piece of JSON syntax inserted
          s.insert(at, 1, kPieces[below(sizeof kPieces - 1)]);
          break;
        case 2:  // bytes that are not UTF-8: lone continuation, truncated sequence, overlong form
          s.insert(at,
                   std::vector<std::string>{"\x80", "\xc3", "\xe2\x82", "\xc0\xaf", "\xff", "\xed\xa0\x80"}[below(6)]);
          break;
        case 3:  // truncated
          s.resize(at);
          break;
        case 4: {  // a slice removed
          std::size_t n = below(s.size() - std::min(at, s.size()) + 1);
          s.erase(std::min(at, s.size()), n);
          break;
        }
        case 5: {  // a slice repeated
          if (s.empty()) break;
          std::size_t from = below(s.size());
          std::string slice = s.substr(from, 1 + below(32));
          s.insert(at, slice);
          break;
        }
        case 6: {  // spliced with another input
          const std::string& other = others[below(others.size())];
          std::size_t from = below(other.size() + 1);
          s = s.substr(0, at) + other.substr(from, 20'000);
          break;
        }
        case 7: {  // wrapped in many levels, of one kind or mixed, closed or not
          std::size_t depth = std::vector<std::size_t>{400, 511, 512, 513, 5'000, 100'000}[below(6)];
          std::string open, close;
          for (std::size_t i = 0; i < depth; ++i) {
            bool array = below(2) == 0;
            open += array ? "[" : "{\"a\":";
            close += array ? "]" : "}";
          }
          std::reverse(close.begin(), close.end());
          s = open + s + (below(4) == 0 ? "" : close);
          break;
        }
      }
    }
    return s;
  }

 private:
  std::mt19937 rng_;
};

TEST(IpcDecodingFuzz, TheCommittedCorpusKeepsTheRules) {
  auto inputs = corpus();
  ASSERT_GE(inputs.size(), 5u) << kCorpus;
  for (const auto& [name, text] : inputs) EXPECT_EQ(decode_one(text), "") << name;
}

TEST(IpcDecodingFuzz, SeededMutationsNeverBreakTheRules) {
  std::vector<std::string> seeds;
  for (auto& [name, text] : corpus()) seeds.push_back(std::move(text));
  // Shapes a probe of the host used: a huge object, a deep array, a message
  // around each.
  std::string keys = "{";
  for (int i = 0; i < 60'000; ++i)
    keys += (i ? ",\"k" : "\"k") + std::to_string(i % 50'000) + "\":" + std::to_string(i);
  keys += "}";
  seeds.push_back(keys);
  seeds.push_back(R"({"name":"plugin:sql|select","payload":{"values":)" + keys + "}}");
  seeds.push_back(std::string(100'000, '[') + std::string(100'000, ']'));
  for (const auto& s : std::vector<std::string>(seeds)) EXPECT_EQ(decode_one(s), "") << shown(s);

  constexpr std::uint32_t kSeed = 15;
  Mutator m(kSeed);
  for (int i = 0; i < 4'000; ++i) {
    const std::string& base = seeds[m.below(seeds.size())];
    // The large seeds are mutated from a slice, which keeps the loop quick.
    std::string input =
        m.mutate(base.size() > 20'000 ? base.substr(m.below(base.size() - 20'000), 20'000) : base, seeds);
    std::string broken = decode_one(input);
    ASSERT_EQ(broken, "") << "iteration " << i << " of seed " << kSeed << ": " << shown(input);
  }
  // Random bytes, too.
  for (int i = 0; i < 1'000; ++i) {
    std::string input(m.below(64), '\0');
    for (auto& c : input) c = static_cast<char>(m.below(256));
    ASSERT_EQ(decode_one(input), "") << shown(input);
  }
}

}  // namespace
