#pragma once

#include <gtest/gtest.h>

#include <cstdint>

namespace test_support {

// For EXPECT_TRUE: whether an icon, a move or a remembered place (anything with x and y)
// stands at x, y; where not, the message says where it stands instead.
template <typename Placed>
testing::AssertionResult StandsAt(const Placed& placed, std::int64_t x, std::int64_t y) {
  if (placed.x == x && placed.y == y) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "stands at " << placed.x << ", " << placed.y << " instead of " << x << ", "
                                     << y;
}

}  // namespace test_support
