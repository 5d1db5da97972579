#pragma once

// The desktop's folder view as a test reaches it from another process, by the road that
// leads to Explorer's desktop and to the stand-in's alike: ShellWindows,
// FindWindowSW(CSIDL_DESKTOP, SWC_DESKTOP), the top-level browser, its active view, the
// view's IFolderView and the folder's IShellFolder. The reads here are the tests' own,
// written apart from the program's, so that a test can hold the program's answer
// against them. COM must be initialised on the calling thread.

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <string>
#include <vector>

#include <wrl/client.h>

#include "desktop/FolderViewWayWin32.h"
#include "platform/ComWin32.h"

namespace test_support {

// An item ID that this process owns.
using OwnedItemId = pelmora::UniqueCoTaskMem<ITEMID_CHILD>;

struct DesktopFolderView {
  Microsoft::WRL::ComPtr<IShellView> view;
  Microsoft::WRL::ComPtr<IFolderView> folderView;
  Microsoft::WRL::ComPtr<IShellFolder> folder;
  HWND viewWindow = nullptr;
};

// Follows the road to the desktop's folder view, each step into road (its view window
// too, once asked for). DesktopView: reached holds the view, its folder and its window;
// OtherView: a step succeeded and handed out nothing; StepFailed: the last step of road
// failed, with its result.
pelmora::RoadEnd ReachDesktopFolderView(DesktopFolderView& reached, pelmora::RoadTaken& road);

// Where a road that did not reach the view ended, in a line: the call and its result.
std::string RoadEndText(pelmora::RoadEnd end, const pelmora::RoadTaken& road);

// One item as the view shows it.
struct ShownItem {
  OwnedItemId id;
  // SHGDN_FORPARSING: tells apart two items that show the same label (a file's whole path
  // on Explorer's desktop).
  std::wstring parsingName;
  // SHGDN_NORMAL: the label under the icon.
  std::wstring name;
  POINT position{};
};

// Every item of the view in view order (IFolderView::Item by index); throws
// std::runtime_error naming the call that failed.
std::vector<ShownItem> ReadShownItems(const DesktopFolderView& reached);

// The item of that parsing name in a read, or null.
const ShownItem* FindShownItem(const std::vector<ShownItem>& items, const std::wstring& parsingName);

using pelmora::HresultText;

}  // namespace test_support
