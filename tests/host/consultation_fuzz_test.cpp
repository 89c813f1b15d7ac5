// The consultation service's request handling under the committed fuzzing
// corpus and a seeded loop of mutations of it: never an exception, and the
// rules of tests/fuzz/consultation_request.h hold for every input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/consultation_request.h"

namespace {

// Directory order is unspecified, so the inputs are sorted by content; otherwise the same seed
// would pick different inputs on another machine.
std::vector<std::string> corpus() {
  std::vector<std::string> out;
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(TAVRUNE_SOURCE_DIR) + "/tests/fuzz/corpus/consultation")) {
    std::ifstream in(e.path(), std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ConsultationFuzz, CorpusAndSeededMutationsKeepTheRules) {
  auto seeds = corpus();
  ASSERT_FALSE(seeds.empty());
  for (const auto& s : seeds) EXPECT_EQ(tavrune::fuzz::answer_one(s), "") << s;
  std::mt19937 rng(29);
  // Gives a number from 0 to n - 1, and 0 for n == 0, where n - 1 would wrap round to the largest
  // size_t.
  auto below = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  static const char kPieces[] = "%/?&= +\t\r\n0123456789aAfFzZ-";
  for (int i = 0; i < 20000; ++i) {
    std::string s = seeds[below(seeds.size())];
    for (std::size_t rounds = 1 + below(6); rounds > 0; --rounds) {
      // The position may equal s.size(), which insert and erase both accept; one past that would
      // make them throw.
      std::size_t at = below(s.size() + 1);
      switch (below(4)) {
        case 0:
          if (!s.empty()) s[below(s.size())] = static_cast<char>(below(256));
          break;
        // The - 1 leaves out the terminating NUL of kPieces.
        case 1: s.insert(at, 1, kPieces[below(sizeof kPieces - 1)]); break;
        // Removes up to 7 characters; erase stops at the end of the string by itself.
        case 2: s.erase(at, below(8)); break;
        default: s.insert(at, seeds[below(seeds.size())].substr(0, below(40))); break;
      }
    }
    // An empty answer means that no rule was broken.
    std::string broken = tavrune::fuzz::answer_one(s);
    ASSERT_EQ(broken, "") << s;
  }
}

}  // namespace
