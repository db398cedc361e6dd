#include "script/words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "script/vm.h"

namespace tova {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// New words come zeroed from the system, but the words past a vector's end may hold what it held
// before it shrank: each way of shrinking, then growing again within the capacity, reads zeros
// where those words were.
TEST(Words, GrowingAgainReadsZerosWhereWordsWere) {
  const Words two{7, 7};
  const struct {
    const char* how;
    void (*shrink)(Words&, const Words&);
    u32 kept;
  } kShrinks[] = {
      {"resize", [](Words& words, const Words&) { words.resize(2); }, 9},
      {"pop_back",
       [](Words& words, const Words&) {
         while (words.size() > 2) words.pop_back();
       },
       9},
      {"erase", [](Words& words, const Words&) { words.erase(words.begin() + 2, words.end()); }, 9},
      {"assign", [](Words& words, const Words&) { words.assign(2, 7); }, 7},
      {"copy", [](Words& words, const Words& smaller) { words = smaller; }, 7},
      {"clear then push",
       [](Words& words, const Words&) { words.clear(), words.push_back(7), words.push_back(7); },
       7},
  };
  for (const auto& [how, shrink, kept] : kShrinks) {
    SCOPED_TRACE(how);
    Words words(8, 9);
    shrink(words, two);
    words.resize(8);
    ASSERT_EQ(words.capacity(), 8U);
    EXPECT_THAT(words, ElementsAre(kept, kept, 0, 0, 0, 0, 0, 0));
  }
}

TEST(Words, NewWordsReadZero) {
  Words words(3);
  EXPECT_THAT(words, Each(0U));
  words.push_back(5);
  words.resize(100000);
  EXPECT_EQ(words[3], 5U);
  EXPECT_EQ(std::count(words.begin(), words.end(), 0U), 100000 - 1);
  const Vm vm;
  for (const Words* memory : {&vm.user_mem, &vm.system_mem, &vm.temp_mem}) {
    EXPECT_EQ(memory->size(), kBankWords);
    EXPECT_THAT(*memory, Each(0U));
  }
}

}  // namespace
}  // namespace tova
