#pragma once

// What the checks decide, apart from what the report says of it: whether both ways see
// the same icons, where two slots first differ, whether an icon stands where it was put,
// whether a load put the icons back at their saved places, and which icons stand
// elsewhere than at the start. Portable: plain reads in, small named results out; the
// words for them are CheckWords'.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/DesktopAccess.h"

namespace pelmora::check {

// One item as a way gave it; there is false when the way refused it (the item went away).
struct Item {
  bool there = false;
  IconPoint at;
  std::string bytes;
  std::optional<std::u16string> utf16;
};

// Every item of one read, or how the read ended.
struct Items {
  Reply reply = Reply::Done;
  std::vector<Item> items;
};

bool SamePlace(IconPoint a, IconPoint b);

// How two reads of the same icons differ, in the order a line lists it: the count first,
// then item by item.
enum class Difference {
  // The reads hold different numbers of items.
  Count,
  // The item is there in the first read only, or in the second only.
  GoneFromSecond,
  GoneFromFirst,
  // The 8-bit labels, the UTF-16 names, or the places differ.
  Label,
  Name,
  Place,
};

struct Mismatch {
  Difference difference = Difference::Count;
  // The item's index; 0 for Count.
  std::size_t index = 0;
};

// The list view's read against the folder view's, index by index: whether each item is
// there on both, and then its 8-bit label, its UTF-16 name and its place.
std::vector<Mismatch> CompareWays(const std::vector<Item>& listView, const std::vector<Item>& folderView);

// The icons now against the start, index by index: an icon that is there in one read
// only, or that stands elsewhere, is a Place mismatch.
std::vector<Mismatch> CompareWithStart(const std::vector<Item>& now, const std::vector<Item>& start);

// The icons after a load against the read right after the save, index by index: every
// icon that both reads have stands at its saved place, also one whose name others share,
// since a load puts each of them back at its own place.
std::vector<Mismatch> CompareWithSaved(const std::vector<Item>& now, const std::vector<Item>& saved);

// Two slot files' bytes: the same, or the offset of the first byte that differs (the
// shorter one's size where one begins the other).
struct SlotsCompared {
  bool same = true;
  std::size_t firstDifference = 0;
};
SlotsCompared CompareSlots(std::string_view first, std::string_view second);

// Whether two reads put every item in the same state and place: the icons have settled.
bool SamePlaces(const std::vector<Item>& before, const std::vector<Item>& after);

// Where an icon stands against a place: at it, elsewhere, or not readable.
enum class Standing { At, Elsewhere, Unreadable };
Standing StandingOf(const std::optional<IconPoint>& now, IconPoint place);

// Why the moving checks cannot begin: the tester asked for reads only, the shell stopped
// answering, the icons could not be read at the start, there is none, the desktop
// arranges its icons itself, or no free place is left to move one to; None: they can.
enum class MoveBlock { None, ReadOnly, ShellSilent, NotRead, NoIcon, ArrangesItself, NoFreePlace };

// After a refresh the icons are read until two reads this far apart agree (SamePlaces),
// for no longer than kSettleLimitMs.
inline constexpr unsigned kSettleReadGapMs = 200;
inline constexpr unsigned kSettleLimitMs = 3000;

// How a refresh and the wait for the icons to settle ended, with the reply of the request
// that ended it where one did.
enum class SettleEnd { Settled, NoFolderView, RefreshFailed, Unreadable, StillMoving };
struct Settling {
  SettleEnd end = SettleEnd::Settled;
  Reply reply = Reply::Done;
};

// How a move of the target icon went: it left its place for the one it now stands at, the
// move was not carried out (reply), the icon could not be read after it, or it stayed.
enum class MoveEnd { Moved, NotCarriedOut, Unreadable, Stayed };
struct MoveTaken {
  MoveEnd end = MoveEnd::Moved;
  Reply reply = Reply::Done;
  // Where it stands after the move (Moved, Stayed).
  IconPoint at;
};

// Whether an earlier item that is there has the same label and name as item i.
bool RepeatsName(const std::vector<Item>& items, std::size_t i);

// The icon that the moving checks move: the first one that is there and whose name no
// earlier icon has; the first icon when there is none.
std::size_t TargetIcon(const std::vector<Item>& items);

// The moves that put every icon that is there in both reads back where it stood at the
// start, in item order.
std::vector<IconMove> MovesBack(const std::vector<Item>& now, const std::vector<Item>& start);

}  // namespace pelmora::check
