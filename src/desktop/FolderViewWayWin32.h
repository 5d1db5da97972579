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

// Takes the IDs of all count items in the view's order, which is the list view's item
// order, from one enumeration (IFolderView::Items), with as few calls of the enumerator
// as it allows. S_OK with exactly count IDs in ids; otherwise ids is empty and the result
// says why: the view's own failure, or S_FALSE when it gave another number of IDs than
// count. Makes calls across processes.
HRESULT TakeItemIds(IFolderView& view, int count, std::vector<UniqueItemIdList>& ids);

// How a folder-view call's result is taken: carried out; refused (the item is not there);
// unsupported (the view cannot do it at all); no answer (the shell's process went away,
// as good as a shell that does not answer).
Reply ReplyToResult(HRESULT result);

// One step of the road to the desktop's folder view, as it went: the call and its result.
// A step whose call succeeded but gave nothing (no view, no window) has S_FALSE.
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

  // For the desktop whose list view the locator found; Reach connects. viewOrderKnown:
  // whether the view hands out its items in view order (SVGIO_FLAG_VIEWORDER, from
  // Windows 7 on); without it every ID is asked for by its index. Names become labels in
  // codePage, the system code page.
  FolderViewWay(HWND listView, bool viewOrderKnown, const CodePage& codePage);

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

  // The count, then every item's ID in one enumeration where the view gives them in view
  // order; a view that cannot is asked for each ID by its index instead, without a word.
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
