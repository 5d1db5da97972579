// How moves reach a desktop: in their order, as many in one request as its way carries,
// a batch sent as soon as it is full and the rest when the sender says so; each send's
// reply handed back as the desktop gave it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "desktop/DesktopAccess.h"

namespace pelmora {

bool operator==(const IconPoint& a, const IconPoint& b) { return a.x == b.x && a.y == b.y; }

void PrintTo(const IconPoint& point, std::ostream* out) { *out << "(" << point.x << "," << point.y << ")"; }

namespace {

// A desktop that keeps the indexes of every MoveIcons call's moves and their places, and
// answers each call with the next of its replies (Done once they run out).
class RecordingDesktop final : public DesktopIcons {
 public:
  RecordingDesktop(std::size_t perRequest, std::vector<Reply> replies)
      : perRequest_(perRequest), replies_(std::move(replies)) {}

  DesktopAnswer<std::int64_t> GetIconCount() override { return {Reply::Done, 0}; }
  DesktopAnswer<bool> ArrangesAutomatically() override { return {Reply::Done, false}; }
  DesktopAnswer<IconPoint> GetIconPosition(int) override { return {Reply::Refused}; }
  DesktopAnswer<std::string> GetIconLabel(int) override { return {Reply::Refused}; }
  std::size_t MovesPerRequest() const override { return perRequest_; }
  Reply MoveIcons(std::span<const IconMove> moves) override {
    std::vector<int> indexes;
    for (const IconMove& move : moves) {
      indexes.push_back(move.index);
      places.push_back({move.x, move.y});
    }
    requests.push_back(indexes);
    return requests.size() <= replies_.size() ? replies_[requests.size() - 1] : Reply::Done;
  }

  std::vector<std::vector<int>> requests;
  // Every move's place, in the order the moves arrived.
  std::vector<IconPoint> places;

 private:
  std::size_t perRequest_;
  std::vector<Reply> replies_;
};

struct BatchCase {
  const char* name;
  // What the way says one request carries (0 is taken as 1).
  std::size_t perRequest;
  int moves;
  std::vector<Reply> replies;
  // The moves' indexes of each request, and the replies that Add and the closing Send gave
  // that were not Done, in order.
  std::vector<std::vector<int>> requests;
  std::vector<Reply> notDone;
};

void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

class MovesInBatches : public ::testing::TestWithParam<BatchCase> {};

TEST_P(MovesInBatches, ReachTheDesktopInOrderAsManyAtATimeAsItsWayCarries) {
  const BatchCase& c = GetParam();
  RecordingDesktop desktop(c.perRequest, c.replies);
  MoveBatch batch(desktop);
  std::vector<Reply> notDone;
  for (int i = 0; i < c.moves; ++i) {
    if (const Reply reply = batch.Add({i, i * 10, -i}); reply != Reply::Done) {
      notDone.push_back(reply);
    }
  }
  if (const Reply reply = batch.Send(); reply != Reply::Done) {
    notDone.push_back(reply);
  }
  EXPECT_EQ(desktop.requests, c.requests);
  EXPECT_EQ(batch.Requests(), c.requests.size());
  EXPECT_EQ(notDone, c.notDone);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MovesInBatches,
    ::testing::Values(BatchCase{"OnePerRequest", 1, 3, {}, {{0}, {1}, {2}}, {}},
                      BatchCase{"NoneMoved", 100, 0, {}, {}, {}}, BatchCase{"ZeroTakenAsOne", 0, 2, {}, {{0}, {1}}, {}},
                      BatchCase{"FullBatchesThenTheRest", 3, 7, {}, {{0, 1, 2}, {3, 4, 5}, {6}}, {}},
                      BatchCase{"ExactlyFull", 3, 6, {}, {{0, 1, 2}, {3, 4, 5}}, {}},
                      BatchCase{"FewerThanOneRequest", 100, 4, {}, {{0, 1, 2, 3}}, {}},
                      // The sender decides what a reply means: the batch hands each one back.
                      BatchCase{"RepliesHandedBack",
                                2,
                                5,
                                {Reply::Unsupported, Reply::Done, Reply::NoAnswer},
                                {{0, 1}, {2, 3}, {4}},
                                {Reply::Unsupported, Reply::NoAnswer}}),
    [](const ::testing::TestParamInfo<BatchCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(MoveBatchPlaces, AreCarriedAsAdded) {
  RecordingDesktop desktop(2, {});
  MoveBatch batch(desktop);
  EXPECT_EQ(batch.Add({0, -1000, 20}), Reply::Done);
  EXPECT_EQ(batch.Add({4, 30, -40}), Reply::Done);
  EXPECT_EQ(batch.Add({7, 65535, 0}), Reply::Done);
  EXPECT_EQ(desktop.places, (std::vector<IconPoint>{{-1000, 20}, {30, -40}}));
  EXPECT_EQ(batch.Send(), Reply::Done);
  EXPECT_EQ(desktop.places, (std::vector<IconPoint>{{-1000, 20}, {30, -40}, {65535, 0}}));
  // Nothing left to send: no request.
  EXPECT_EQ(batch.Send(), Reply::Done);
  EXPECT_EQ(batch.Requests(), 2u);
}

}  // namespace
}  // namespace pelmora
