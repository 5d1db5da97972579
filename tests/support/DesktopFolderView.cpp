#include "support/DesktopFolderView.h"

#include <exdisp.h>
#include <servprov.h>
#include <shlguid.h>
#include <shlwapi.h>

#include <cstdio>
#include <stdexcept>

namespace test_support {

namespace {

using Microsoft::WRL::ComPtr;

void Check(HRESULT result, const char* call) {
  if (FAILED(result)) {
    throw std::runtime_error(std::string("the desktop's folder view failed at ") + call + ": HRESULT " +
                             HresultText(result));
  }
}

std::wstring NameOf(IShellFolder* folder, PCUITEMID_CHILD item, SHGDNF form, const char* call) {
  STRRET answer{};
  Check(folder->GetDisplayNameOf(item, form, &answer), call);
  // Takes over whatever the answer holds.
  PWSTR text = nullptr;
  Check(StrRetToStrW(&answer, item, &text), "StrRetToStrW");
  // StrRetToStrW allocates the text with the COM task allocator; this frees it once the return
  // value has copied it.
  const pelmora::UniqueCoTaskMem<wchar_t> owned(text);
  return text != nullptr ? std::wstring(text) : std::wstring();
}

// Notes a step of the road; where the road ends at it (a call that failed, or one that
// succeeded, with S_OK or any other success code, and handed out nothing: no view), or
// nothing where it goes on.
template <typename Handed>
std::optional<pelmora::RoadEnd> EndAt(pelmora::RoadTaken& road, const char* call, HRESULT result,
                                      const Handed& handed) {
  road.steps.push_back({call, result});
  if (FAILED(result)) {
    return pelmora::RoadEnd::StepFailed;
  }
  if (handed == nullptr) {
    return pelmora::RoadEnd::OtherView;
  }
  return std::nullopt;
}

}  // namespace

pelmora::RoadEnd ReachDesktopFolderView(DesktopFolderView& reached, pelmora::RoadTaken& road) {
  ComPtr<IShellWindows> windows;
  const HRESULT made = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&windows));
  if (const auto end = EndAt(road, "CoCreateInstance(CLSID_ShellWindows)", made, windows)) return *end;
  VARIANT location;
  VariantInit(&location);
  location.vt = VT_I4;
  location.lVal = CSIDL_DESKTOP;
  VARIANT root;
  VariantInit(&root);
  LONG window = 0;
  ComPtr<IDispatch> dispatch;
  const HRESULT found = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &dispatch);
  if (const auto end = EndAt(road, "FindWindowSW", found, dispatch)) return *end;
  ComPtr<IServiceProvider> services;
  if (const auto end = EndAt(road, "IServiceProvider", dispatch.As(&services), services)) return *end;
  ComPtr<IShellBrowser> browser;
  const HRESULT served = services->QueryService(SID_STopLevelBrowser, IID_PPV_ARGS(&browser));
  if (const auto end = EndAt(road, "QueryService(SID_STopLevelBrowser)", served, browser)) return *end;
  const HRESULT active = browser->QueryActiveShellView(&reached.view);
  if (const auto end = EndAt(road, "QueryActiveShellView", active, reached.view)) return *end;
  const HRESULT windowed = reached.view->GetWindow(&reached.viewWindow);
  road.viewWindow = reached.viewWindow;
  if (const auto end = EndAt(road, "IShellView::GetWindow", windowed, reached.viewWindow)) return *end;
  if (const auto end = EndAt(road, "IFolderView", reached.view.As(&reached.folderView), reached.folderView)) {
    return *end;
  }
  const HRESULT folder = reached.folderView->GetFolder(IID_PPV_ARGS(&reached.folder));
  if (const auto end = EndAt(road, "GetFolder(IShellFolder)", folder, reached.folder)) return *end;
  return pelmora::RoadEnd::DesktopView;
}

std::string RoadEndText(pelmora::RoadEnd end, const pelmora::RoadTaken& road) {
  if (road.steps.empty()) {
    return "no step taken";
  }
  const pelmora::RoadStep& last = road.steps.back();
  if (end == pelmora::RoadEnd::StepFailed) {
    return std::string(last.call) + " failed with HRESULT " + HresultText(last.result);
  }
  return std::string(last.call) + " succeeded (HRESULT " + HresultText(last.result) + ") and handed out nothing";
}

std::vector<ShownItem> ReadShownItems(const DesktopFolderView& reached) {
  int count = 0;
  Check(reached.folderView->ItemCount(SVGIO_ALLVIEW, &count), "ItemCount");
  std::vector<ShownItem> items;
  for (int i = 0; i < count; ++i) {
    ShownItem item;
    PITEMID_CHILD id = nullptr;
    Check(reached.folderView->Item(i, &id), "Item");
    // Owned before the calls below, which may throw. The raw pointer stays usable, as ownership
    // moves on only with the push_back.
    item.id.reset(id);
    item.parsingName = NameOf(reached.folder.Get(), id, SHGDN_FORPARSING, "GetDisplayNameOf(SHGDN_FORPARSING)");
    item.name = NameOf(reached.folder.Get(), id, SHGDN_NORMAL, "GetDisplayNameOf(SHGDN_NORMAL)");
    Check(reached.folderView->GetItemPosition(id, &item.position), "GetItemPosition");
    items.push_back(std::move(item));
  }
  return items;
}

// Compares ordinally and without regard to case, so "C:\Memo.lnk" finds "c:\memo.lnk". The first
// match wins. The pointer leads into the caller's vector and lasts only as long as that vector is
// neither changed nor destroyed.
const ShownItem* FindShownItem(const std::vector<ShownItem>& items, const std::wstring& parsingName) {
  for (const ShownItem& item : items) {
    if (CompareStringOrdinal(item.parsingName.c_str(), -1, parsingName.c_str(), -1, TRUE) == CSTR_EQUAL) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace test_support
