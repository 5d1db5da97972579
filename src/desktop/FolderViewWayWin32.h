#pragma once

// The folder-view way to the desktop's icons: the shell's own folder view of the desktop
// (IFolderView), reached through the shell's window list (ShellWindows). Windows 10 and
// 11 keep a record of where the desktop's icons stand and put them back there at every
// refresh of the desktop; moves made through the folder view go into that record, moves
// sent to the list view do not. The calls cross into the shell's process by COM and are
// made on a thread of their own, each waited for no longer than a list-view request.
// Win32 only.

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/DesktopAccess.h"
#include "desktop/LabelConversionWin32.h"
#include "desktop/ShellCallThreadWin32.h"
#include "desktop/SystemPlatform.h"
#include "platform/ComWin32.h"
#include "platform/Services.h"

namespace pelmora {

// An item ID list that the shell handed over.
using UniqueItemIdList = UniqueCoTaskMem<ITEMIDLIST>;

// What the folder-view way holds, on its call thread only.
struct FolderViewObjects {
  Microsoft::WRL::ComPtr<IFolderView> view;
  Microsoft::WRL::ComPtr<IShellFolder> folder;
  // The items' IDs by item index: all of them from one enumeration after the count, or
  // asked for once each where the view cannot enumerate them; null: not asked for yet.
  std::vector<UniqueItemIdList> items;
};

// The most IDs that the folder view is ever asked for at once: one more than a slot's
// entry count can hold, so that a view that counts without end (or wrongly) costs no
// more than a full slot's worth of memory and calls.
inline constexpr std::size_t kMostItemIdsAsked = 0x10000;

// How TakeItemIds ended.
enum class ItemIds {
  // Exactly count IDs, and the enumeration ended there.
  All,
  // The enumeration ended before count: ids holds the IDs that it gave, at least one.
  EndedEarly,
  // The enumeration gave more IDs than count: ids is empty.
  MoreThanCounted,
  // The view refused the enumeration, failed in it, gave a null ID, gave nothing without
  // ending, or ended before giving a single ID of the count: ids is empty.
  NotEnumerated,
  // The shell's process went away meanwhile: ids is empty.
  NoAnswer,
};

// Takes the IDs of the first count items in the view's order, which is the list view's
// item order, from one enumeration (IFolderView::Items), with as few calls of the
// enumerator as it allows: at most count + 1 IDs, never more than kMostItemIdsAsked, in
// any one call. Makes calls across processes.
ItemIds TakeItemIds(IFolderView& view, std::uint16_t count, std::vector<UniqueItemIdList>& ids);

// How a folder-view call's result is taken: carried out; refused (the item is not there);
// unsupported (the view cannot do it at all); no answer (the shell's process went away,
// as good as a shell that does not answer).
Reply ReplyToResult(HRESULT result);

// One step of the road to the desktop's folder view, as it went: the call and its own
// result. A road ends at a step that failed, or at one whose call succeeded but handed
// out nothing (no view, no window).
struct RoadStep {
  const char* call = "";
  HRESULT result = S_OK;
};

// The road as far as it went, and the window of the view that it led to (null when it
// ended before the view's window was asked for).
struct RoadTaken {
  std::vector<RoadStep> steps;
  HWND viewWindow = nullptr;
};

// Where the road to the desktop's folder view ended.
enum class RoadEnd {
  // At the view whose window holds the desktop that was found.
  DesktopView,
  // At another view, or at none: every step succeeded.
  OtherView,
  // At a step that failed; road says which, with its result.
  StepFailed,
};

// Follows the shell's own road from its window list to the desktop's folder view and
// keeps the view and its folder in objects; the view counts as the desktop's when its
// window is viewWindow. Each step goes into road when one is given, so that a check can
// show where the road ended. Makes calls across processes: on the call thread only.
RoadEnd ReachDesktopView(FolderViewObjects& objects, HWND viewWindow, RoadTaken* road = nullptr);

class FolderViewWay final : public DesktopIcons {
 public:
  // Moves that one SelectAndPositionItems call carries.
  static constexpr std::size_t kMovesPerCall = 100;

  // Whether the view hands out its items in view order (SVGIO_FLAG_VIEWORDER, from
  // Windows 7 on); without it every ID is asked for by its index.
  enum class ViewOrder { Known, Unknown };

  // For the desktop whose list view the locator found; Reach connects. Names become
  // labels in codePage, the system code page.
  FolderViewWay(HWND listView, ViewOrder viewOrder, const CodePage& codePage);

  // Reaches the desktop's folder view. Done only when every step succeeded and the view's
  // window is the one that holds the located list view; Unsupported otherwise (another
  // shell, a view without a window, a system without the shell's window list); NoAnswer
  // when the shell did not answer in time.
  Reply Reach();
  // The road that the last Reach took; empty before the first or when it was not answered.
  const RoadTaken& Road() const { return road_; }

  // Refreshes the desktop as F5 does (IShellView::Refresh): the shell puts every icon
  // where its own record says. Waited for no longer than any other call.
  Reply Refresh();

  // Takes a folder view reached some other way (one in this process, as in the tests)
  // in place of Reach: the view and its folder.
  Reply TakeView(Microsoft::WRL::ComPtr<IFolderView> view);

  // The count as a slot holds it (CutItemCount), then the IDs of that many items: from
  // one enumeration where the view gives them in view order, by index from the first
  // otherwise. Where the enumeration ends early, its IDs are the desktop's items; where
  // it fails, or the view knows no view order, the IDs asked for by index up to the first
  // one refused are. A view whose first item is refused is refused as a whole.
  DesktopAnswer<std::int64_t> GetIconCount() override;
  // The folder view's own setting (GetAutoArrange).
  DesktopAnswer<bool> ArrangesAutomatically() override;

  DesktopAnswer<IconPoint> GetIconPosition(int index) override;
  // The item's display name (SHGDN_NORMAL) as the list view's 8-bit answer gives it.
  DesktopAnswer<std::string> GetIconLabel(int index) override;
  // The display name, once, in both forms.
  DesktopAnswer<IconLabel> GetIconLabelAndName(int index) override;

  std::size_t MovesPerRequest() const override { return kMovesPerCall; }
  // One SelectAndPositionItems call for all the moves.
  Reply MoveIcons(std::span<const IconMove> moves) override;

 private:
  // The IDs by index from the first, up to the first refused or counted.
  DesktopAnswer<std::int64_t> CountByIndex(std::uint16_t counted);

  HWND listView_;
  RoadTaken road_;
  bool viewOrderKnown_;
  const CodePage& codePage_;
  ShellCallThread<FolderViewObjects> calls_;
};

// The folder-view way to the desktop of listView, not yet reached, on a platform whose
// shell serves its desktop's folder view (the NT family from Windows Vista on); null on
// any other or without a window.
std::unique_ptr<FolderViewWay> FolderViewWayFor(HWND listView, const SystemPlatform& platform,
                                                const CodePage& codePage);

}  // namespace pelmora
