#include "check/CheckRules.h"

#include <algorithm>
#include <cstddef>

namespace pelmora::check {

bool SamePlace(IconPoint a, IconPoint b) { return a.x == b.x && a.y == b.y; }

std::vector<Mismatch> CompareWays(const std::vector<Item>& listView, const std::vector<Item>& folderView) {
  std::vector<Mismatch> mismatches;
  if (folderView.size() != listView.size()) {
    mismatches.push_back({Difference::Count, 0});
  }
  for (std::size_t i = 0; i < std::min(folderView.size(), listView.size()); ++i) {
    const Item& listed = listView[i];
    const Item& viewed = folderView[i];
    if (listed.there != viewed.there) {
      mismatches.push_back({listed.there ? Difference::GoneFromSecond : Difference::GoneFromFirst, i});
      continue;
    }
    if (!listed.there) {
      continue;
    }
    if (listed.bytes != viewed.bytes) {
      mismatches.push_back({Difference::Label, i});
    }
    if (listed.utf16 != viewed.utf16) {
      mismatches.push_back({Difference::Name, i});
    }
    if (!SamePlace(listed.at, viewed.at)) {
      mismatches.push_back({Difference::Place, i});
    }
  }
  return mismatches;
}

std::vector<Mismatch> CompareWithStart(const std::vector<Item>& now, const std::vector<Item>& start) {
  std::vector<Mismatch> mismatches;
  if (now.size() != start.size()) {
    mismatches.push_back({Difference::Count, 0});
  }
  for (std::size_t i = 0; i < std::min(now.size(), start.size()); ++i) {
    if (now[i].there != start[i].there || (now[i].there && !SamePlace(now[i].at, start[i].at))) {
      mismatches.push_back({Difference::Place, i});
    }
  }
  return mismatches;
}

std::vector<Mismatch> CompareWithSaved(const std::vector<Item>& now, const std::vector<Item>& saved) {
  std::vector<Mismatch> mismatches;
  for (std::size_t i = 0; i < std::min(now.size(), saved.size()); ++i) {
    if (now[i].there && saved[i].there && !SamePlace(now[i].at, saved[i].at)) {
      mismatches.push_back({Difference::Place, i});
    }
  }
  return mismatches;
}

SlotsCompared CompareSlots(std::string_view first, std::string_view second) {
  if (first == second) {
    return {};
  }
  const auto differ = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
  return {false, static_cast<std::size_t>(differ.first - first.begin())};
}

bool SamePlaces(const std::vector<Item>& before, const std::vector<Item>& after) {
  return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                    [](const Item& x, const Item& y) { return x.there == y.there && SamePlace(x.at, y.at); });
}

Standing StandingOf(const std::optional<IconPoint>& now, IconPoint place) {
  if (!now) {
    return Standing::Unreadable;
  }
  return SamePlace(*now, place) ? Standing::At : Standing::Elsewhere;
}

bool RepeatsName(const std::vector<Item>& items, std::size_t i) {
  const Item& item = items[i];
  return std::any_of(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i), [&item](const Item& earlier) {
    return earlier.there && earlier.bytes == item.bytes && earlier.utf16 == item.utf16;
  });
}

std::size_t TargetIcon(const std::vector<Item>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].there && !RepeatsName(items, i)) {
      return i;
    }
  }
  return 0;
}

std::vector<IconMove> MovesBack(const std::vector<Item>& now, const std::vector<Item>& start) {
  std::vector<IconMove> moves;
  for (std::size_t i = 0; i < std::min(now.size(), start.size()); ++i) {
    if (now[i].there && start[i].there && !SamePlace(now[i].at, start[i].at)) {
      moves.push_back({static_cast<int>(i), start[i].at.x, start[i].at.y});
    }
  }
  return moves;
}

}  // namespace pelmora::check
