#pragma once

// A folder view in the test's own process, with its folder and the enumeration of its
// items, that answers as a case describes it and keeps count of what it was asked: the
// largest number of IDs asked of one Next call, the calls of Next and Item, and the
// largest index asked for. Its references are counted: a way's call thread may release
// it after the test has let the way go. Win32 only, header only.

#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <wrl/client.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>

namespace pelmora {

class FakeFolderView final : public IFolderView, public IEnumIDList, public IShellFolder {
 public:
  struct Behaviour {
    // ItemCount's answer.
    int count = 0;
    // Items' answer; a failure hands out nothing.
    HRESULT items = S_OK;
    // The items the view holds, by index and in the enumeration alike.
    int held = 0;
    // The most IDs one Next call gives.
    ULONG perCall = 0xFFFFFFFF;
    // Whether Next answers S_OK when it gave fewer than asked for while more are left, as
    // an enumeration that hands out a few at a time may.
    bool okWhileMoreLeft = false;
    // Next's answer instead of any IDs; S_OK: none.
    HRESULT nextFails = S_OK;
    // Item's answer for every index; S_OK: the item where it is held, E_INVALIDARG past.
    HRESULT itemFails = S_OK;
  };
  explicit FakeFolderView(const Behaviour& behaviour) : behaviour_(behaviour) {}

  // A view with its first reference, which the pointer holds; it goes with its last.
  static Microsoft::WRL::ComPtr<FakeFolderView> Make(const Behaviour& behaviour) {
    auto owned = std::make_unique<FakeFolderView>(behaviour);
    FakeFolderView* view = owned.get();
    view->self_ = std::move(owned);
    Microsoft::WRL::ComPtr<FakeFolderView> held;
    held.Attach(view);
    return held;
  }

  // Item n's label and position.
  static std::wstring NameOf(int n) { return L"Icon " + std::to_wstring(n); }
  static POINT PositionOf(int n) { return {10 * n, 20 * n + 5}; }

  UINT askedFlags = 0;
  IID askedInterface{};
  int nextCalls = 0;
  ULONG mostIdsAsked = 0;
  int itemCalls = 0;
  int largestIndexAsked = -1;

  // IUnknown, for all three interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (IsEqualIID(iid, IID_IEnumIDList)) {
      *object = static_cast<IEnumIDList*>(this);
    } else if (IsEqualIID(iid, IID_IShellFolder)) {
      *object = static_cast<IShellFolder*>(this);
    } else if (IsEqualIID(iid, IID_IFolderView) || IsEqualIID(iid, IID_IUnknown)) {
      *object = static_cast<IFolderView*>(this);
    }
    if (*object == nullptr) {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      const std::unique_ptr<FakeFolderView> gone = std::move(self_);
    }
    return left;
  }

  // IFolderView
  HRESULT STDMETHODCALLTYPE Items(UINT flags, REFIID iid, void** object) override {
    askedFlags = flags;
    askedInterface = iid;
    *object = nullptr;
    if (FAILED(behaviour_.items)) {
      return behaviour_.items;
    }
    return QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE GetCurrentViewMode(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCurrentViewMode(UINT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFolder(REFIID iid, void** object) override { return QueryInterface(iid, object); }
  HRESULT STDMETHODCALLTYPE Item(int index, PITEMID_CHILD* id) override {
    ++itemCalls;
    largestIndexAsked = std::max(largestIndexAsked, index);
    *id = nullptr;
    if (FAILED(behaviour_.itemFails)) {
      return behaviour_.itemFails;
    }
    if (index < 0 || index >= behaviour_.held) {
      return E_INVALIDARG;
    }
    *id = MakeId(index);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ItemCount(UINT, int* count) override {
    *count = behaviour_.count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSelectionMarkedItem(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFocusedItem(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetItemPosition(PCUITEMID_CHILD id, POINT* at) override {
    *at = PositionOf(NumberOf(id));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSpacing(POINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDefaultSpacing(POINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAutoArrange() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE SelectItem(int, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SelectAndPositionItems(UINT, PCUITEMID_CHILD_ARRAY, POINT*, DWORD) override {
    return E_NOTIMPL;
  }

  // IEnumIDList: ID n is one item of four bytes whose third byte is n's low byte.
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, PITEMID_CHILD* items, ULONG* fetched) override {
    ++nextCalls;
    mostIdsAsked = std::max(mostIdsAsked, wanted);
    *fetched = 0;
    if (FAILED(behaviour_.nextFails)) {
      return behaviour_.nextFails;
    }
    while (*fetched < wanted && *fetched < behaviour_.perCall && given_ < behaviour_.held) {
      items[(*fetched)++] = MakeId(given_++);
    }
    return *fetched == wanted || (behaviour_.okWhileMoreLeft && given_ < behaviour_.held) ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumIDList**) override { return E_NOTIMPL; }

  // IShellFolder: only the display names.
  HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*, ULONG*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD id, SHGDNF, STRRET* name) override {
    name->uType = STRRET_WSTR;
    return ::SHStrDupW(NameOf(NumberOf(id)).c_str(), &name->pOleStr);
  }
  HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override {
    return E_NOTIMPL;
  }

 private:
  static PITEMID_CHILD MakeId(int n) {
    auto* bytes = static_cast<unsigned char*>(CoTaskMemAlloc(6));
    const unsigned char id[6] = {4, 0, static_cast<unsigned char>(n), 0, 0, 0};
    std::memcpy(bytes, id, sizeof id);
    return reinterpret_cast<PITEMID_CHILD>(bytes);
  }
  static int NumberOf(PCUITEMID_CHILD id) { return reinterpret_cast<const unsigned char*>(id)[2]; }

  Behaviour behaviour_;
  int given_ = 0;
  std::atomic<ULONG> references_{1};
  std::unique_ptr<FakeFolderView> self_;
};

}  // namespace pelmora
