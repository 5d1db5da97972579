#pragma once

// What the checks decide, apart from what the report says of it: whether both ways see
// the same icons, where two slots first differ, whether the moving checks can begin and
// where the moved icon goes, whether an icon stands where it was put, when the icons have
// settled after a refresh, whether a load put the icons back at their saved places, and
// which icons stand elsewhere than at the start. Portable: plain reads in, small named
// results out; the words for them are CheckWords'.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/DesktopAccess.h"
#include "desktop/DesktopRead.h"

namespace pelmora::check {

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
std::vector<Mismatch> CompareWays(const std::vector<ReadItem>& listView, const std::vector<ReadItem>& folderView);

// The icons now against the start, index by index: an icon that is there in one read
// only, or that stands elsewhere, is a Place mismatch.
std::vector<Mismatch> CompareWithStart(const std::vector<ReadItem>& now, const std::vector<ReadItem>& start);

// The icons after a load against the read right after the save, index by index: every
// icon that both reads have stands at its saved place, also one whose name others share,
// since a load puts each of them back at its own place.
std::vector<Mismatch> CompareWithSaved(const std::vector<ReadItem>& now, const std::vector<ReadItem>& saved);

// Two slot files' bytes: the same, or the offset of the first byte that differs (the
// shorter one's size where one begins the other).
struct SlotsCompared {
  bool same = true;
  std::size_t firstDifference = 0;
};
SlotsCompared CompareSlots(std::string_view first, std::string_view second);

// Whether two reads put every item in the same state and place: the icons have settled.
bool SamePlaces(const std::vector<ReadItem>& before, const std::vector<ReadItem>& after);

// Where an icon stands against a place: at it, elsewhere, or not readable.
enum class Standing { At, Elsewhere, Unreadable };
Standing StandingOf(const std::optional<IconPoint>& now, IconPoint place);

// Why the moving checks cannot begin: the tester asked for reads only, the shell stopped
// answering, the icons could not be read at the start, there is none, the desktop
// arranges its icons itself, or no free place is left to move one to; None: they can.
enum class MoveBlock { None, ReadOnly, ShellSilent, NotRead, NoIcon, ArrangesItself, NoFreePlace };

// Who holds the desktop, as the checks met it: the system's major version (6 from Windows
// Vista on) and the file of the program that owns the desktop's list view, as the system
// names it (empty when it would not tell).
struct DesktopHolder {
  std::uint32_t majorVersion = 0;
  std::string program;
};

// Whether Explorer of Windows Vista or later holds the desktop: its desktop serves the
// folder view and lets its icons be moved.
bool ExplorerOfVistaOrLater(const DesktopHolder& holder);

// Whether a folder-view or moving check that could not begin failed. On Explorer's desktop
// of Windows Vista or later what it went without is there to be had, so going without it
// is a fault, unless the tester chose reads only; anywhere else (before Vista, another
// shell, the tests' stand-in desktop) the check is skipped, saying why.
bool NotBegunFails(const DesktopHolder& holder, bool testerChoseReadsOnly);

// What the moving checks need, as the checks found it.
struct MoveConditions {
  bool readOnly = false;
  bool shellSilent = false;
  // How the read of every icon at the start ended, and how many icons it gave.
  Reply startRead = Reply::Done;
  std::size_t icons = 0;
  bool arrangesItself = false;
  // Whether a free place was found for the icon that the checks move (FreePlace).
  bool freePlace = false;
};

// The first reason, in MoveBlock's order, why the moving checks cannot begin; None when
// there is none.
MoveBlock WhyNotMove(const MoveConditions& conditions);

// An area of the desktop, in the list view's coordinates.
struct Area {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The distances that the desktop keeps between icons.
struct Spacing {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// A place in area where a whole icon fits and that is at least one spacing away from
// every icon, in x or in y; empty when the icons leave no such place. Tried from the
// bottom right, away from where desktops usually fill their first columns.
std::optional<IconPoint> FreePlace(std::span<const IconPoint> icons, Area area, Spacing spacing);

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

// What the wait for the icons to settle does after one more read: ends, as Settled when
// it agrees with the read before it, as Unreadable when it could not be read, as
// StillMoving once elapsedMs since the first read reach kSettleLimitMs; or reads again
// kSettleReadGapMs later (empty).
std::optional<Settling> SettlingAfter(const DesktopRead& before, const DesktopRead& after, unsigned elapsedMs);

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
bool RepeatsName(const std::vector<ReadItem>& items, std::size_t i);

// The icon that the moving checks move: the first one that is there and whose name no
// earlier icon has; the first icon when there is none.
std::size_t TargetIcon(const std::vector<ReadItem>& items);

// The moves that put every icon that is there in both reads back where it stood at the
// start, in item order.
std::vector<IconMove> MovesBack(const std::vector<ReadItem>& now, const std::vector<ReadItem>& start);

}  // namespace pelmora::check
