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
  const pelmora::UniqueCoTaskMem<wchar_t> owned(text);
  return text != nullptr ? std::wstring(text) : std::wstring();
}

}  // namespace

pelmora::RoadEnd ReachDesktopFolderView(DesktopFolderView& reached, pelmora::RoadTaken& road) {
  using pelmora::RoadEnd;
  // Notes the step; whether the road goes on past it.
  const auto step = [&road](const char* call, HRESULT result) {
    road.steps.push_back({call, result});
    return SUCCEEDED(result);
  };
  ComPtr<IShellWindows> windows;
  if (!step("CoCreateInstance(CLSID_ShellWindows)",
            CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&windows)))) {
    return RoadEnd::StepFailed;
  }
  VARIANT location;
  VariantInit(&location);
  location.vt = VT_I4;
  location.lVal = CSIDL_DESKTOP;
  VARIANT root;
  VariantInit(&root);
  LONG window = 0;
  ComPtr<IDispatch> dispatch;
  if (!step("FindWindowSW",
            windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &dispatch))) {
    return RoadEnd::StepFailed;
  }
  // A step that succeeded (with S_OK or any other success code) and handed out nothing
  // found no view.
  if (dispatch == nullptr) {
    return RoadEnd::OtherView;
  }
  ComPtr<IServiceProvider> services;
  if (!step("IServiceProvider", dispatch.As(&services))) {
    return RoadEnd::StepFailed;
  }
  ComPtr<IShellBrowser> browser;
  if (!step("QueryService(SID_STopLevelBrowser)",
            services->QueryService(SID_STopLevelBrowser, IID_PPV_ARGS(&browser)))) {
    return RoadEnd::StepFailed;
  }
  if (browser == nullptr) {
    return RoadEnd::OtherView;
  }
  if (!step("QueryActiveShellView", browser->QueryActiveShellView(&reached.view))) {
    return RoadEnd::StepFailed;
  }
  if (reached.view == nullptr) {
    return RoadEnd::OtherView;
  }
  if (!step("IShellView::GetWindow", reached.view->GetWindow(&reached.viewWindow))) {
    return RoadEnd::StepFailed;
  }
  road.viewWindow = reached.viewWindow;
  if (!step("IFolderView", reached.view.As(&reached.folderView)) ||
      !step("GetFolder(IShellFolder)", reached.folderView->GetFolder(IID_PPV_ARGS(&reached.folder)))) {
    return RoadEnd::StepFailed;
  }
  return RoadEnd::DesktopView;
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
    item.id.reset(id);
    item.parsingName = NameOf(reached.folder.Get(), id, SHGDN_FORPARSING, "GetDisplayNameOf(SHGDN_FORPARSING)");
    item.name = NameOf(reached.folder.Get(), id, SHGDN_NORMAL, "GetDisplayNameOf(SHGDN_NORMAL)");
    Check(reached.folderView->GetItemPosition(id, &item.position), "GetItemPosition");
    items.push_back(std::move(item));
  }
  return items;
}

const ShownItem* FindShownItem(const std::vector<ShownItem>& items, const std::wstring& parsingName) {
  for (const ShownItem& item : items) {
    if (CompareStringOrdinal(item.parsingName.c_str(), -1, parsingName.c_str(), -1, TRUE) == CSTR_EQUAL) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace test_support
