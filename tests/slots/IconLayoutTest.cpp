#include <gtest/gtest.h>

#include <string>

#include "SlotTestSupport.h"
#include "slots/IconLayout.h"

namespace pelmora {

TEST(ClearLayout, EmptiesTheListAndGivesItsMemoryBack) {
  IconLayout layout = Layout({Entry(std::string("Trash\0", 6), 20, -3), Entry(std::string("a\0", 2), 1, 2)});
  ClearLayout(layout);
  EXPECT_EQ(layout.count, 0);
  EXPECT_TRUE(layout.entries.empty());
  EXPECT_EQ(layout.entries.capacity(), 0u);

  // A second call on the empty list changes nothing.
  ClearLayout(layout);
  EXPECT_EQ(layout.count, 0);
  EXPECT_TRUE(layout.entries.empty());
}

TEST(LabelText, StaysWithinTheStoredBytes) {
  struct Case {
    std::string stored;
    int labelLength;  // -1: the number of stored bytes
    std::string expected;
  };
  const Case cases[] = {
      {std::string("Trash\0", 6), -1, "Trash"},
      // No zero byte: the label ends after its last stored byte.
      {"abc", -1, "abc"},
      {"", -1, ""},
      {std::string("ab\0cd", 5), -1, "ab"},
      // A length shorter than the bytes held, or longer: only bytes both counted and held.
      {"abcdef", 3, "abc"},
      {"ab", 5, "ab"},
      {std::string("\x83\x5C\0", 3), -1, "\x83\x5C"},
  };
  for (const Case& c : cases) {
    IconEntry entry = Entry(c.stored, 0, 0);
    if (c.labelLength >= 0) {
      entry.labelLength = static_cast<std::uint16_t>(c.labelLength);
    }
    EXPECT_EQ(LabelText(entry), c.expected) << "stored \"" << c.stored << "\"";
  }
}

}  // namespace pelmora
