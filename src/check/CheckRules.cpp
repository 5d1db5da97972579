/*
 * Holds the decisions of the checks as functions without state: each takes reads or conditions and
 * returns a small result, calling nothing on the desktop. The comparing functions pair items by
 * index, so both reads must list the icons in the same order. When the lengths differ, only the
 * indexes that both have are compared. SamePlace is the one test of position that they share, and
 * it allows no tolerance.
 */
#include "check/CheckRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace pelmora::check {

namespace {

// Whether two points are closer than one spacing in both directions: one icon would
// cover part of the other.
bool Overlap(IconPoint a, IconPoint b, Spacing spacing) {
  // Widened to 64 bits first, because the difference of two 32-bit coordinates can overflow. With
  // a spacing of 75, icons 74 apart overlap in that direction and icons 75 apart do not.
  return std::abs(static_cast<std::int64_t>(a.x) - b.x) < spacing.x &&
         std::abs(static_cast<std::int64_t>(a.y) - b.y) < spacing.y;
}

}  // namespace

bool SamePlace(IconPoint a, IconPoint b) { return a.x == b.x && a.y == b.y; }

bool ExplorerOfVistaOrLater(const DesktopHolder& holder) {
  // The file's name after its folder, in any case, as Windows compares file names.
  const std::size_t slash = holder.program.find_last_of("\\/");
  // Without a slash the whole string is the name. "C:\Windows\Explorer.EXE" becomes "explorer.exe"
  // after the lowering below, which touches ASCII letters only.
  std::string name = holder.program.substr(slash == std::string::npos ? 0 : slash + 1);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return holder.majorVersion >= 6 && name == "explorer.exe";
}

bool NotBegunFails(const DesktopHolder& holder, bool testerChoseReadsOnly) {
  return ExplorerOfVistaOrLater(holder) && !testerChoseReadsOnly;
}

std::vector<Mismatch> CompareWays(const std::vector<ReadItem>& listView, const std::vector<ReadItem>& folderView) {
  std::vector<Mismatch> mismatches;
  // A different count is noted once, and the common indexes are still compared, so one result can
  // hold both kinds of mismatch.
  if (folderView.size() != listView.size()) {
    mismatches.push_back({Difference::Count, 0});
  }
  for (std::size_t i = 0; i < std::min(folderView.size(), listView.size()); ++i) {
    const ReadItem& listed = listView[i];
    const ReadItem& viewed = folderView[i];
    if (listed.there != viewed.there) {
      // An item missing from one read has nothing further to compare; one missing from both is no
      // mismatch. An item in both can add up to three entries.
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

std::vector<Mismatch> CompareWithStart(const std::vector<ReadItem>& now, const std::vector<ReadItem>& start) {
  std::vector<Mismatch> mismatches;
  if (now.size() != start.size()) {
    mismatches.push_back({Difference::Count, 0});
  }
  for (std::size_t i = 0; i < std::min(now.size(), start.size()); ++i) {
    // The place counts only when both reads have the icon; missing from both is agreement.
    if (now[i].there != start[i].there || (now[i].there && !SamePlace(now[i].at, start[i].at))) {
      mismatches.push_back({Difference::Place, i});
    }
  }
  return mismatches;
}

std::vector<Mismatch> CompareWithSaved(const std::vector<ReadItem>& now, const std::vector<ReadItem>& saved) {
  std::vector<Mismatch> mismatches;
  // Unlike CompareWithStart, a different count or an icon that is gone from one read is passed
  // over here.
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
  // Stops at the end of the shorter one: "abc" against "abcd" gives offset 3, the shorter size.
  const auto differ = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
  return {false, static_cast<std::size_t>(differ.first - first.begin())};
}

bool SamePlaces(const std::vector<ReadItem>& before, const std::vector<ReadItem>& after) {
  // Reads of different lengths are never equal. Labels are not compared, so a renamed icon still
  // counts as settled.
  return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                    [](const ReadItem& x, const ReadItem& y) { return x.there == y.there && SamePlace(x.at, y.at); });
}

MoveBlock WhyNotMove(const MoveConditions& conditions) {
  // The order matters, as the first hit is the reason given: a failed read may also leave the icon
  // count at 0, and must be told as NotRead, not NoIcon.
  if (conditions.readOnly) {
    return MoveBlock::ReadOnly;
  }
  if (conditions.shellSilent) {
    return MoveBlock::ShellSilent;
  }
  if (conditions.startRead != Reply::Done) {
    return MoveBlock::NotRead;
  }
  if (conditions.icons == 0) {
    return MoveBlock::NoIcon;
  }
  if (conditions.arrangesItself) {
    return MoveBlock::ArrangesItself;
  }
  return conditions.freePlace ? MoveBlock::None : MoveBlock::NoFreePlace;
}

std::optional<IconPoint> FreePlace(std::span<const IconPoint> icons, Area area, Spacing spacing) {
  // A spacing of zero would keep the loops below from ever advancing, and an area smaller than one
  // spacing holds no whole icon.
  if (spacing.x <= 0 || spacing.y <= 0 || area.width < spacing.x || area.height < spacing.y) {
    return std::nullopt;
  }
  // A place's icon reaches one spacing to the right and down: it must stay on the display.
  const std::int64_t right = static_cast<std::int64_t>(area.left) + area.width - spacing.x;
  // With top 0, height 600 and a vertical spacing of 100, the lowest place tried is 500, then 400,
  // down to 0.
  const std::int64_t bottom = static_cast<std::int64_t>(area.top) + area.height - spacing.y;
  // Goes column by column from the right, each from the bottom up. The 64-bit counters can step
  // below the area's edge without overflowing.
  for (std::int64_t x = right; x >= area.left; x -= spacing.x) {
    for (std::int64_t y = bottom; y >= area.top; y -= spacing.y) {
      const IconPoint place{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      if (std::none_of(icons.begin(), icons.end(),
                       [&](const IconPoint& icon) { return Overlap(icon, place, spacing); })) {
        return place;
      }
    }
  }
  return std::nullopt;
}

std::optional<Settling> SettlingAfter(const DesktopRead& before, const DesktopRead& after, unsigned elapsedMs) {
  // A failed read is judged first, since its items mean nothing; agreement comes before the time
  // limit, so icons that settle exactly at the limit still count as settled.
  if (after.reply != Reply::Done) {
    return Settling{SettleEnd::Unreadable, after.reply};
  }
  if (SamePlaces(before.items, after.items)) {
    return Settling{SettleEnd::Settled, Reply::Done};
  }
  if (elapsedMs >= kSettleLimitMs) {
    return Settling{SettleEnd::StillMoving, Reply::Done};
  }
  return std::nullopt;
}

Standing StandingOf(const std::optional<IconPoint>& now, IconPoint place) {
  if (!now) {
    return Standing::Unreadable;
  }
  return SamePlace(*now, place) ? Standing::At : Standing::Elsewhere;
}

bool RepeatsName(const std::vector<ReadItem>& items, std::size_t i) {
  const ReadItem& item = items[i];
  // Looks only at items before i, which must be a valid index. Both label forms must match: two
  // names that differ in UTF-16 but share their 8-bit label are not repeats.
  return std::any_of(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i), [&item](const ReadItem& earlier) {
    return earlier.there && earlier.bytes == item.bytes && earlier.utf16 == item.utf16;
  });
}

std::size_t TargetIcon(const std::vector<ReadItem>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].there && !RepeatsName(items, i)) {
      return i;
    }
  }
  // Also the answer for an empty list, where 0 is no valid index; callers must rule that out
  // first.
  return 0;
}

std::vector<IconMove> MovesBack(const std::vector<ReadItem>& now, const std::vector<ReadItem>& start) {
  std::vector<IconMove> moves;
  for (std::size_t i = 0; i < std::min(now.size(), start.size()); ++i) {
    if (now[i].there && start[i].there && !SamePlace(now[i].at, start[i].at)) {
      // The move names the icon by its index in the current read, and the target is the starting
      // place. Icons already there get no move, so an undisturbed desktop gives an empty list.
      moves.push_back({static_cast<int>(i), start[i].at.x, start[i].at.y});
    }
  }
  return moves;
}

}  // namespace pelmora::check
