#include "app/WindowLayout.h"

#include <gtest/gtest.h>

namespace pelmora {

namespace {

// Controls of a made-up form, 300 x 200, one for each kind of anchoring: the window's own
// places are checked on the window itself (WindowTest.cpp); here only the arithmetic.
struct AnchorCase {
  layout::Rect initial;
  layout::Anchors anchors;
};
constexpr layout::Size kDesign{300, 200};
constexpr AnchorCase kTopLeft{{12, 6, 40, 20}, {true, true, false, false}};
constexpr AnchorCase kStretched{{5, 30, 290, 150}, {true, true, true, true}};
constexpr AnchorCase kBottomRight{{210, 176, 80, 18}, {false, false, true, true}};

TEST(AnchoredRect, KeepsTheDistancesToTheFollowedEdges) {
  struct Case {
    layout::Size client;
    layout::Rect topLeft;
    layout::Rect stretched;
    layout::Rect bottomRight;
  };
  const Case cases[] = {
      {kDesign, {12, 6, 40, 20}, {5, 30, 290, 150}, {210, 176, 80, 18}},
      // 100 wider and 60 higher: the stretched control grows, the other follows the corner.
      {{400, 260}, {12, 6, 40, 20}, {5, 30, 390, 210}, {310, 236, 80, 18}},
      // 40 narrower and 20 lower.
      {{260, 180}, {12, 6, 40, 20}, {5, 30, 250, 130}, {170, 156, 80, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "client " << c.client.width << " x " << c.client.height);
    EXPECT_EQ(layout::AnchoredRect(kTopLeft.initial, kTopLeft.anchors, kDesign, c.client), c.topLeft);
    EXPECT_EQ(layout::AnchoredRect(kStretched.initial, kStretched.anchors, kDesign, c.client), c.stretched);
    EXPECT_EQ(layout::AnchoredRect(kBottomRight.initial, kBottomRight.anchors, kDesign, c.client), c.bottomRight);
  }
}

TEST(AnchoredRect, AStretchedControlShrinksToNothingButNotBelow) {
  const layout::Rect stretched = layout::AnchoredRect(kStretched.initial, kStretched.anchors, kDesign, {0, 0});
  EXPECT_EQ(stretched, (layout::Rect{5, 30, 0, 0}));
  // A control that is not stretched keeps its size and goes off the top left.
  const layout::Rect corner = layout::AnchoredRect(kBottomRight.initial, kBottomRight.anchors, kDesign, {0, 0});
  EXPECT_EQ(corner, (layout::Rect{-90, -24, 80, 18}));
}

TEST(AnchoredRect, FollowsOnlyTheFarEdgesWhenAskedTo) {
  // Right only: moves sideways; bottom only: moves down; neither edge of an axis: stays.
  const layout::Rect initial{20, 30, 40, 50};
  const layout::Size grown{kDesign.width + 7, kDesign.height + 9};
  EXPECT_EQ(layout::AnchoredRect(initial, {false, true, true, false}, kDesign, grown), (layout::Rect{27, 30, 40, 50}));
  EXPECT_EQ(layout::AnchoredRect(initial, {true, false, false, true}, kDesign, grown), (layout::Rect{20, 39, 40, 50}));
  EXPECT_EQ(layout::AnchoredRect(initial, {false, false, false, false}, kDesign, grown), initial);
}

}  // namespace

}  // namespace pelmora
