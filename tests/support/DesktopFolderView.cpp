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

std::string HresultText(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

HRESULT ReachDesktopFolderView(DesktopFolderView& reached, std::string& failedStep) {
  const auto fail = [&failedStep](const char* step, HRESULT result) {
    failedStep = step;
    return FAILED(result) ? result : E_FAIL;
  };
  ComPtr<IShellWindows> windows;
  HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&windows));
  if (FAILED(result)) {
    return fail("CoCreateInstance(CLSID_ShellWindows)", result);
  }
  VARIANT location;
  VariantInit(&location);
  location.vt = VT_I4;
  location.lVal = CSIDL_DESKTOP;
  VARIANT root;
  VariantInit(&root);
  LONG window = 0;
  ComPtr<IDispatch> dispatch;
  result = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &dispatch);
  if (result != S_OK || dispatch == nullptr) {
    return fail("FindWindowSW", result);
  }
  ComPtr<IServiceProvider> services;
  if (FAILED(result = dispatch.As(&services))) {
    return fail("IServiceProvider", result);
  }
  ComPtr<IShellBrowser> browser;
  if (FAILED(result = services->QueryService(SID_STopLevelBrowser, IID_PPV_ARGS(&browser)))) {
    return fail("QueryService(SID_STopLevelBrowser)", result);
  }
  if (FAILED(result = browser->QueryActiveShellView(&reached.view))) {
    return fail("QueryActiveShellView", result);
  }
  if (FAILED(result = reached.view->GetWindow(&reached.viewWindow))) {
    return fail("IShellView::GetWindow", result);
  }
  if (FAILED(result = reached.view.As(&reached.folderView))) {
    return fail("IFolderView", result);
  }
  if (FAILED(result = reached.folderView->GetFolder(IID_PPV_ARGS(&reached.folder)))) {
    return fail("GetFolder(IShellFolder)", result);
  }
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
