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

HRESULT ReachDesktopFolderView(DesktopFolderView& reached, std::string& failedStep) {
  // Names the step that failed.
  const auto step = [&failedStep](const char* call, HRESULT result) {
    if (FAILED(result)) {
      failedStep = call;
    }
    return result;
  };
  // A step that hands out an object: one that succeeded (with S_OK or any other success
  // code) without handing it out found nothing, and fails with E_FAIL.
  const auto handing = [&step](const char* call, HRESULT result, bool handed) {
    return step(call, SUCCEEDED(result) && !handed ? E_FAIL : result);
  };
  ComPtr<IShellWindows> windows;
  PELMORA_RETURN_IF_FAILED(step("CoCreateInstance(CLSID_ShellWindows)",
                                CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&windows))));
  VARIANT location;
  VariantInit(&location);
  location.vt = VT_I4;
  location.lVal = CSIDL_DESKTOP;
  VARIANT root;
  VariantInit(&root);
  LONG window = 0;
  ComPtr<IDispatch> dispatch;
  const HRESULT found = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &dispatch);
  PELMORA_RETURN_IF_FAILED(handing("FindWindowSW", found, dispatch != nullptr));
  ComPtr<IServiceProvider> services;
  PELMORA_RETURN_IF_FAILED(step("IServiceProvider", dispatch.As(&services)));
  ComPtr<IShellBrowser> browser;
  const HRESULT served = services->QueryService(SID_STopLevelBrowser, IID_PPV_ARGS(&browser));
  PELMORA_RETURN_IF_FAILED(handing("QueryService(SID_STopLevelBrowser)", served, browser != nullptr));
  const HRESULT active = browser->QueryActiveShellView(&reached.view);
  PELMORA_RETURN_IF_FAILED(handing("QueryActiveShellView", active, reached.view != nullptr));
  PELMORA_RETURN_IF_FAILED(step("IShellView::GetWindow", reached.view->GetWindow(&reached.viewWindow)));
  PELMORA_RETURN_IF_FAILED(step("IFolderView", reached.view.As(&reached.folderView)));
  PELMORA_RETURN_IF_FAILED(
      step("GetFolder(IShellFolder)", reached.folderView->GetFolder(IID_PPV_ARGS(&reached.folder))));
  return S_OK;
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
