/*
 * Checks that a layout's count follows its entry list, that clearing also releases the list's
 * memory, and that a label's text ends at its first zero byte or its last stored byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "SlotTestSupport.h"
#include "slots/IconLayout.h"

namespace pelmora {

TEST(ClearLayout, EmptiesTheListAndGivesItsMemoryBack) {
  IconLayout layout = Layout({Entry(std::string("Trash\0", 6), 20, -3), Entry(std::string("a\0", 2), 1, 2)});
  ClearLayout(layout);
  EXPECT_EQ(layout.count(), 0);
  EXPECT_TRUE(layout.entries.empty());
  // Vector's clear() alone would keep the capacity, so this check needs the storage itself to be
  // released.
  EXPECT_EQ(layout.entries.capacity(), 0u);

  // A second call on the empty list changes nothing.
  ClearLayout(layout);
  EXPECT_EQ(layout.count(), 0);
  EXPECT_TRUE(layout.entries.empty());
}

TEST(LabelText, StaysWithinTheStoredBytes) {
  struct Case {
    std::string stored;
    std::string expected;
    std::uint16_t labelLength;
  };
  // The length counts stored bytes, the text stops earlier: "ab\0cd" has length 5 but reads as
  // "ab".
  const Case cases[] = {
      {std::string("Trash\0", 6), "Trash", 6},
      // No zero byte: the label ends after its last stored byte.
      {"abc", "abc", 3},
      {"", "", 0},
      {std::string("ab\0cd", 5), "ab", 5},
      {std::string("\x83\x5C\0", 3), "\x83\x5C", 3},
  };
  for (const Case& c : cases) {
    const IconEntry entry = Entry(c.stored, 0, 0);
    EXPECT_EQ(LabelText(entry), c.expected) << "stored \"" << c.stored << "\"";
    EXPECT_EQ(entry.labelLength(), c.labelLength) << "stored \"" << c.stored << "\"";
  }
}

TEST(IconLayout, CountsTheEntriesItHolds) {
  IconLayout layout = Layout({Entry("a", 0, 0), Entry("b", 0, 0)});
  EXPECT_EQ(layout.count(), 2);
  layout.entries.pop_back();
  EXPECT_EQ(layout.count(), 1);
}

}  // namespace pelmora
