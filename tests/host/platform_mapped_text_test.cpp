// Text held in pages of its own: appends across page and growth boundaries
// keep every byte, and moving hands the pages over.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/mapped_text.h"

using tavrune::platform::MappedText;

TEST(MappedText, KeepsEveryByteAcrossGrowth) {
  MappedText empty;
  EXPECT_EQ(empty.view(), "");
  EXPECT_EQ(empty.capacity(), 0u);
  empty.append("");
  EXPECT_EQ(empty.capacity(), 0u);  // nothing mapped for nothing

  // Pieces of every size up to past several doublings, NULs included, the
  // same written into a std::string beside it.
  MappedText text;
  std::string expected;
  for (std::size_t i = 0; expected.size() < 700 * 1024; ++i) {
    std::string piece(i % 5000, static_cast<char>('a' + i % 26));
    if (i % 7 == 0) piece += std::string("\0x", 2);
    text.append(piece);
    expected += piece;
    if (i % 3 == 0) {
      text.append(',');
      expected += ',';
    }
  }
  text.append(std::string(3 * 1024 * 1024, 'z'));  // one piece larger than twice what is mapped
  expected += std::string(3 * 1024 * 1024, 'z');
  ASSERT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text.view() == expected);
  EXPECT_GE(text.capacity(), text.size());
  EXPECT_EQ(text.capacity() % 4096, 0u);

  MappedText moved(std::move(text));
  EXPECT_TRUE(moved.view() == expected);
  EXPECT_EQ(text.size(), 0u);  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(text.capacity(), 0u);
  MappedText assigned;
  assigned.append("old");
  assigned = std::move(moved);
  EXPECT_TRUE(assigned.view() == expected);
  moved.append("again");  // NOLINT(bugprone-use-after-move): usable after a move
  EXPECT_EQ(moved.view(), "again");
}
