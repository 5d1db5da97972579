// A transfer in steps: it goes on where a step moved only part of what was left, and
// stops at the first step that moves nothing.

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/Transfer.h"

namespace pelmora {

namespace {

// Where each step began and how much was left then.
using Steps = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(TransferInSteps, GoesOnAfterPartialStepsUntilAllIsMoved) {
  Steps steps;
  const std::size_t moved = TransferInSteps(10, [&steps](std::size_t done, std::size_t left) {
    steps.emplace_back(done, left);
    return left < 3 ? left : std::size_t{3};
  });
  EXPECT_EQ(moved, 10u);
  EXPECT_EQ(steps, (Steps{{0, 10}, {3, 7}, {6, 4}, {9, 1}}));
}

TEST(TransferInSteps, StopsAtTheFirstStepThatMovesNothing) {
  Steps steps;
  const std::size_t moved = TransferInSteps(10, [&steps](std::size_t done, std::size_t left) {
    steps.emplace_back(done, left);
    return done == 0 ? std::size_t{4} : std::size_t{0};
  });
  EXPECT_EQ(moved, 4u);
  EXPECT_EQ(steps, (Steps{{0, 10}, {4, 6}}));
}

TEST(TransferInSteps, MakesNoStepForNothing) {
  int steps = 0;
  EXPECT_EQ(TransferInSteps(0, [&steps](std::size_t, std::size_t) { return ++steps, std::size_t{1}; }), 0u);
  EXPECT_EQ(steps, 0);
}

}  // namespace

}  // namespace pelmora
