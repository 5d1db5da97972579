/*
 * Serves a desktop's items to other processes through the shell's COM interfaces, backed by a list
 * view and a FolderViewHost. A client creates the shell windows object, finds the desktop in it,
 * asks the returned browser for its active view, and from the view gets the folder, item IDs and
 * positions. Each object in that chain holds a counted reference to the next. The host is held by
 * plain reference and must outlive them, clients' references included. Item IDs carry the host's
 * id for an item, not its list view index, so the index is looked up anew for each call that names
 * an item.
 */
#include "standin-desktop/FolderViewServer.h"

#include <commctrl.h>
#include <exdisp.h>
#include <servprov.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Bytes.h"
#include "standin/StandInProtocol.h"

namespace {

using Microsoft::WRL::ComPtr;
using pelmora::ReadLittleEndian;
using pelmora::WriteLittleEndian;

// An interface that is, or derives from, IDispatch, on an object with nothing to automate:
// IDispatch is only the way in to its other interfaces.
template <typename Interface>
class NothingToAutomate : public Interface {
 public:
  // A count of 0 with S_OK tells an automation client that there is no type information to ask
  // for, which agrees with the E_NOTIMPL of the methods below.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) {
      *info = nullptr;
    }
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};

// The interface ID that QueryInterface answers for one of an object's listed interfaces.
template <typename Interface>
struct InterfaceId {
  static const IID& Get() { return __uuidof(Interface); }
};
// The wrapper template has no uuid of its own, so it borrows that of the interface it wraps: an
// object that lists the wrapped IShellWindows answers to the ID of IShellWindows itself.
template <typename Interface>
struct InterfaceId<NothingToAutomate<Interface>> : InterfaceId<Interface> {};

// A COM object of the stand-in: it counts its references and answers QueryInterface for
// the interfaces it lists, and for IUnknown. Derived classes are final and made by Make,
// which hands out the first reference; from then on the object owns itself, and its last
// Release ends it.
template <typename Derived, typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  template <typename... Arguments>
  static ComPtr<Derived> Make(Arguments&&... arguments) {
    // The count starts at 1 in the constructor, so the new object is attached and not assigned. An
    // assignment would add a second reference that nobody releases, and the object would never
    // end.
    ComPtr<Derived> object;
    try {
      object.Attach(std::make_unique<Derived>(std::forward<Arguments>(arguments)...).release());
    } catch (const std::bad_alloc&) {
      // Null, as COM reports memory that is short.
    }
    return object;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    // The listed interfaces are tried from left to right, and the first match ends the search. The
    // cast to the matching interface matters: with several bases, each has its own address inside
    // the object, and a pointer to another base would call through the wrong method table.
    void* found = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      // Each listed interface has an IUnknown of its own, so a direct cast is ambiguous when there
      // are several. Going through the first one gives the same pointer on each request, which COM
      // needs, since clients compare IUnknown pointers to tell whether two interfaces belong to
      // one object.
      found = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      (void)((IsEqualIID(iid, InterfaceId<Interfaces>::Get()) && (found = static_cast<Interfaces*>(this)) != nullptr) ||
             ...);
    }
    if (found == nullptr) {
      // The call goes through the derived type, so a BaseInterface declared there hides the
      // default one below without being virtual.
      found = static_cast<Derived*>(this)->BaseInterface(iid);
    }
    *object = found;
    // The caller's pointer is already written here, so a refused request leaves it null and not
    // stale.
    if (found == nullptr) {
      return E_NOINTERFACE;
    }
    // This reference belongs to the caller. The methods that pass their result on from
    // QueryInterface rely on it and add none themselves.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because the object may be gone by the return statement; no
    // member may be read after the last reference is dropped.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      const std::unique_ptr<Derived> last(static_cast<Derived*>(this));
    }
    return static_cast<ULONG>(left);
  }

  // An interface that one of the listed ones derives from (IOleWindow, IDispatch), which
  // QueryInterface cannot find by the list alone; null: none.
  void* BaseInterface(REFIID) { return nullptr; }

 protected:
  ComObject() = default;
  // Protected, and not virtual: an object is deleted only as its derived type, which Release casts
  // to, so that members such as ids_ or folder_ are destroyed too.
  ~ComObject() = default;

 private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  // Starts at 1 for the reference that Make attaches to its result.
  LONG references_ = 1;
};

// Marks one call of the folder view's item interfaces, for the host to count, and to
// hold where it is told to hang.
class FolderViewCall {
 public:
  // Declared first in a method, the object brackets the whole body: the host hears of the call
  // before any argument is checked, and of its end on every return path, early errors included.
  explicit FolderViewCall(FolderViewHost& host) : host_(host) { host_.BeforeFolderViewCall(); }
  ~FolderViewCall() { host_.AfterFolderViewCall(); }
  // A copy would report the end of one call twice.
  FolderViewCall(const FolderViewCall&) = delete;
  FolderViewCall& operator=(const FolderViewCall&) = delete;

 private:
  FolderViewHost& host_;
};

// A call that the stand-in does not serve: counted and answered as the shell's own
// answer to what it does not implement.
HRESULT NotServed(FolderViewHost& host) {
  // The local lives until the return, so even a call that does nothing gives the host its before
  // and after.
  const FolderViewCall call(host);
  return E_NOTIMPL;
}

// A child item ID of the stand-in's format, which the caller frees with CoTaskMemFree;
// null when memory is short.
PITEMID_CHILD MakeItemId(std::uint32_t id) {
  // The two extra bytes hold the zero length that ends the list; the item's own length does not
  // include them.
  auto* memory = static_cast<std::byte*>(CoTaskMemAlloc(kStandInItemIdBytes + sizeof(USHORT)));
  if (memory == nullptr) {
    return nullptr;
  }
  const std::span<std::byte> bytes(memory, kStandInItemIdBytes + sizeof(USHORT));
  // The layout is the length in bytes 0 and 1, the magic number in 2 to 5 and the id in 6 to 9,
  // all little-endian. ReadItemId reads the same offsets, so the two must change together.
  WriteLittleEndian(bytes.subspan(0, 2), kStandInItemIdBytes);
  WriteLittleEndian(bytes.subspan(2, 4), kStandInItemIdMagic);
  WriteLittleEndian(bytes.subspan(6, 4), id);
  // The zero length that ends the list.
  WriteLittleEndian(bytes.subspan(kStandInItemIdBytes, 2), 0);
  return reinterpret_cast<PITEMID_CHILD>(memory);
}

// The item's id when the list is one item of the stand-in's own format. A foreign list's
// first length is read before anything else, so that no byte past its end is touched.
std::optional<std::uint32_t> ReadItemId(const void* list) {
  if (list == nullptr) {
    return std::nullopt;
  }
  const auto* bytes = static_cast<const std::byte*>(list);
  // Reads without any bounds check, since the list carries no size besides its own length fields.
  // The order of the tests below is what keeps the reads in bounds.
  const auto number = [bytes](std::size_t offset, std::size_t size) {
    return ReadLittleEndian(std::span<const std::byte>(bytes + offset, size));
  };
  if (number(0, 2) != kStandInItemIdBytes || number(2, 4) != kStandInItemIdMagic ||
      number(kStandInItemIdBytes, 2) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(number(6, 4));
}

// The item's index now, or -1 for a list that names none of the desktop's items.
int IndexOf(const FolderViewHost& host, const void* list) {
  const std::optional<std::uint32_t> id = ReadItemId(list);
  return id ? host.IndexOfItemId(*id) : -1;
}

LRESULT SendToListView(const FolderViewHost& host, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a list view the answer is 0, which callers see as no items, nothing selected or a
  // failed request. Some messages carry pointers to this process's memory, and Windows does not
  // translate those for list view messages, so the list view has to live in this process.
  HWND listView = host.ListView();
  return listView != nullptr ? SendMessageW(listView, message, wParam, lParam) : 0;
}

// The folder behind the view. Its one working method is GetDisplayNameOf; the others are reported
// to the host and refused, with output pointers for objects, lists and enumerators set to null
// first so that a client that ignores the error finds nothing to release.
class FolderObject final : public ComObject<FolderObject, IShellFolder> {
 public:
  explicit FolderObject(FolderViewHost& host) : host_(host) {}

  HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE* list, ULONG*) override {
    const FolderViewCall call(host_);
    if (list != nullptr) {
      *list = nullptr;
    }
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList** items) override {
    const FolderViewCall call(host_);
    if (items != nullptr) {
      *items = nullptr;
    }
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** object) override {
    const FolderViewCall call(host_);
    return NoObject(object);
  }
  HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** object) override {
    const FolderViewCall call(host_);
    return NoObject(object);
  }
  HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override {
    return NotServed(host_);
  }
  HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void** object) override {
    const FolderViewCall call(host_);
    return NoObject(object);
  }
  HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void** object) override {
    const FolderViewCall call(host_);
    return NoObject(object);
  }
  // The item's label as the list view holds it, in every form but the parsing one: the
  // stand-in's items are names, not files. Their parsing names tell apart items of one
  // label, as the paths of files do: "standin:" and the item's id.
  HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD item, SHGDNF form, STRRET* name) override {
    const FolderViewCall call(host_);
    if (name == nullptr) {
      return E_POINTER;
    }
    // The result is made a valid empty string before the item is looked at, so a caller that
    // converts it despite an error reads no stray pointer.
    name->uType = STRRET_CSTR;
    name->cStr[0] = '\0';
    const int index = IndexOf(host_, item);
    if (index < 0) {
      return E_INVALIDARG;
    }
    // The second ReadItemId is sure to hold a value, because IndexOf gives -1 for a list it cannot
    // read. An item with id 7 has the parsing name "standin:7" whatever its label is.
    const std::wstring text =
        (form & SHGDN_FORPARSING) != 0 ? L"standin:" + std::to_wstring(*ReadItemId(item)) : host_.ItemText(index);
    // The size counts the terminating zero: "standin:7" has 9 characters, so 10 of 2 bytes each
    // make 20 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (copy == nullptr) {
      return E_OUTOFMEMORY;
    }
    std::memcpy(copy, text.c_str(), bytes);
    // The type changes only once the copy exists, so the structure never claims a string pointer
    // it does not have. The caller then owns the copy and frees it with CoTaskMemFree.
    name->uType = STRRET_WSTR;
    name->pOleStr = copy;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD* renamed) override {
    const FolderViewCall call(host_);
    if (renamed != nullptr) {
      *renamed = nullptr;
    }
    return E_NOTIMPL;
  }

 private:
  // Shared by the methods that would hand out another object: the caller's pointer is cleared when
  // there is one, and the call is refused.
  static HRESULT NoObject(void** object) {
    if (object != nullptr) {
      *object = nullptr;
    }
    return E_NOTIMPL;
  }

  FolderViewHost& host_;
};

// An enumeration of item IDs, taken when it was made: the items' ids in the order asked
// for, and how far the caller got.
class ItemEnumerator final : public ComObject<ItemEnumerator, IEnumIDList> {
 public:
  // The position must not be beyond the end of the ids, since Skip subtracts it from their number
  // without a check. Clone passes on its own position, which keeps to that.
  ItemEnumerator(FolderViewHost& host, std::vector<std::uint32_t> ids, std::size_t next = 0)
      : host_(host), ids_(std::move(ids)), next_(next) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, PITEMID_CHILD* items, ULONG* fetched) override {
    const FolderViewCall call(host_);
    host_.CountIdRequest(&StandInIdRequests::next);
    if (fetched != nullptr) {
      *fetched = 0;
    }
    // The count may be left out only when a single item is asked for, because the return value
    // alone then tells whether it came. For any other number the caller could not know how many
    // entries were filled.
    if (items == nullptr || (wanted != 1 && fetched == nullptr)) {
      return items == nullptr ? E_POINTER : E_INVALIDARG;
    }
    ULONG given = 0;
    // The position is kept between calls. With five ids, a first request for three gives three and
    // S_OK, a second one gives the remaining two and S_FALSE, and a third gives none and S_FALSE.
    while (given < wanted && next_ < ids_.size()) {
      items[given] = MakeItemId(ids_[next_]);
      if (items[given] == nullptr) {
        // What was handed out so far is taken back: a failed call gives nothing.
        while (given > 0) {
          CoTaskMemFree(items[--given]);
          items[given] = nullptr;
        }
        return E_OUTOFMEMORY;
      }
      ++given;
      ++next_;
    }
    if (fetched != nullptr) {
      *fetched = given;
    }
    return given == wanted ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const FolderViewCall call(host_);
    // Skipping stops at the end. With five ids, a position of 3 and a count of 4, only 2 are
    // skipped, the position becomes 5 and the answer is S_FALSE.
    const std::size_t skipped = std::min<std::size_t>(count, ids_.size() - next_);
    next_ += skipped;
    return skipped == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    const FolderViewCall call(host_);
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumIDList** copy) override {
    const FolderViewCall call(host_);
    // The copy gets its own ids and starts at this one's position; after that the two advance
    // separately. Detach passes the copy's only reference to the caller.
    if (copy == nullptr) {
      return E_POINTER;
    }
    *copy = Make(host_, ids_, next_).Detach();
    return *copy != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  FolderViewHost& host_;
  std::vector<std::uint32_t> ids_;
  std::size_t next_;
};

// The view of the desktop, with two faces on one object: IShellView, mostly refused, and
// IFolderView2, where items are listed, selected and moved. Only the folder view methods report
// their calls to the host; those of IOleWindow and IShellView do not.
class ViewObject final : public ComObject<ViewObject, IShellView, IFolderView2> {
 public:
  ViewObject(FolderViewHost& host, ComPtr<FolderObject> folder) : host_(host), folder_(std::move(folder)) {}

  // IShellView derives from IOleWindow and IFolderView2 from IFolderView, so both bases are part
  // of this object, though the list does not name them. A client that asks only for the older
  // IFolderView is served through here.
  void* BaseInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IOleWindow)) {
      return static_cast<IOleWindow*>(static_cast<IShellView*>(this));
    }
    return IsEqualIID(iid, IID_IFolderView) ? static_cast<IFolderView*>(this) : nullptr;
  }

  // IOleWindow: the view's window, the one that holds the list view.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) {
      return E_POINTER;
    }
    *window = host_.ViewWindow();
    return *window != nullptr ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IShellView
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UIActivate(UINT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Refresh() override {
    host_.RestoreRecordedPositions();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateViewWindow(IShellView*, LPCFOLDERSETTINGS, IShellBrowser*, RECT*,
                                             HWND* window) override {
    if (window != nullptr) {
      *window = nullptr;
    }
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DestroyViewWindow() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentInfo(LPFOLDERSETTINGS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddPropertySheetPages(DWORD, LPFNSVADDPROPSHEETPAGE, LPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveViewState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SelectItem(PCUITEMID_CHILD, SVSIF) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetItemObject(UINT, REFIID, void** object) override {
    if (object != nullptr) {
      *object = nullptr;
    }
    return E_NOTIMPL;
  }

  // IFolderView
  HRESULT STDMETHODCALLTYPE GetCurrentViewMode(UINT*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE SetCurrentViewMode(UINT) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetFolder(REFIID iid, void** object) override {
    const FolderViewCall call(host_);
    if (object == nullptr) {
      return E_POINTER;
    }
    // The folder object is the same one for each call; QueryInterface adds the caller's reference,
    // and clears the pointer when the interface is not there.
    return folder_->QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE Item(int index, PITEMID_CHILD* item) override {
    const FolderViewCall call(host_);
    if (item == nullptr) {
      return E_POINTER;
    }
    *item = nullptr;
    host_.CountIdRequest(&StandInIdRequests::item);
    // An index that the host has no item for comes back without a value, which becomes
    // E_INVALIDARG; the request has been counted by then all the same.
    const std::optional<std::uint32_t> id = host_.ItemIdAt(index);
    if (!id) {
      return E_INVALIDARG;
    }
    *item = MakeItemId(*id);
    return *item != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE ItemCount(UINT flags, int* count) override {
    const FolderViewCall call(host_);
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 0;
    // The mask drops modifiers such as SVGIO_FLAG_VIEWORDER, so SVGIO_ALLVIEW counts the same with
    // or without them. Types other than these two are refused with the count left at 0.
    switch (flags & SVGIO_TYPE_MASK) {
      case SVGIO_ALLVIEW: *count = static_cast<int>(SendToListView(host_, LVM_GETITEMCOUNT, 0, 0)); return S_OK;
      case SVGIO_SELECTION: *count = static_cast<int>(SendToListView(host_, LVM_GETSELECTEDCOUNT, 0, 0)); return S_OK;
      default: return E_INVALIDARG;
    }
  }
  // Every item, or the selected ones: in view order (the list view's item order) with
  // SVGIO_FLAG_VIEWORDER, otherwise in the folder's own order, which for the stand-in's
  // names, as for a folder of files, is the order of the names.
  HRESULT STDMETHODCALLTYPE Items(UINT flags, REFIID iid, void** object) override {
    const FolderViewCall call(host_);
    host_.CountIdRequest(&StandInIdRequests::items);
    if (object == nullptr) {
      return E_POINTER;
    }
    *object = nullptr;
    if (host_.FolderViewRefusesItems()) {
      return E_NOTIMPL;
    }
    if (!IsEqualIID(iid, IID_IEnumIDList)) {
      return E_NOINTERFACE;
    }
    // Only the type is compared here; the view order flag is kept in flags and looked at after the
    // items are collected.
    const UINT type = flags & SVGIO_TYPE_MASK;
    if (type != SVGIO_ALLVIEW && type != SVGIO_SELECTION) {
      return E_INVALIDARG;
    }
    // With no list view the count is 0, and the caller gets an empty enumeration and not an error.
    const int count = static_cast<int>(SendToListView(host_, LVM_GETITEMCOUNT, 0, 0));
    std::vector<int> indexes;
    for (int i = 0; i < count; ++i) {
      if (type == SVGIO_ALLVIEW ||
          SendToListView(host_, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) != 0) {
        indexes.push_back(i);
      }
    }
    // The indexes are gathered in view order, so that order needs no work. For the other, labels
    // "b", "a", "a" at indexes 0, 1, 2 come out as 1, 2, 0: the index settles equal labels, which
    // std::sort alone would leave in any order.
    if ((flags & SVGIO_FLAG_VIEWORDER) == 0) {
      // By label; items of one label keep their view order.
      std::sort(indexes.begin(), indexes.end(), [this](int left, int right) {
        return std::pair(host_.ItemText(left), left) < std::pair(host_.ItemText(right), right);
      });
    }
    // Ids are stored in place of indexes because an index may name another item by the time the
    // caller uses it. An index without an id is left out, so the enumeration can be shorter than
    // the list of indexes.
    std::vector<std::uint32_t> ids;
    for (const int index : indexes) {
      if (const std::optional<std::uint32_t> id = host_.ItemIdAt(index)) {
        ids.push_back(*id);
      }
    }
    ComPtr<ItemEnumerator> enumerator = ItemEnumerator::Make(host_, std::move(ids));
    // Make gives null only when memory is short. Otherwise Detach below passes the one reference
    // on without changing the count.
    if (enumerator == nullptr) {
      return E_OUTOFMEMORY;
    }
    *object = static_cast<IEnumIDList*>(enumerator.Detach());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSelectionMarkedItem(int*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetFocusedItem(int*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetItemPosition(PCUITEMID_CHILD item, POINT* point) override {
    const FolderViewCall call(host_);
    if (point == nullptr) {
      return E_POINTER;
    }
    *point = {};
    // The point is cleared before the lookup, so a caller that overlooks an error reads 0, 0.
    const int index = IndexOf(host_, item);
    if (index < 0) {
      return E_INVALIDARG;
    }
    return SendToListView(host_, LVM_GETITEMPOSITION, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(point))
               ? S_OK
               : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE GetSpacing(POINT*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetDefaultSpacing(POINT*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetAutoArrange() override {
    const FolderViewCall call(host_);
    // S_OK and S_FALSE are yes and no here. Both count as success, so a client has to compare with
    // S_OK and cannot use SUCCEEDED.
    return ArrangesItself() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE SelectItem(int, DWORD) override { return NotServed(host_); }
  // Every item is checked before anything changes: one item the desktop does not know
  // makes the whole call fail with nothing moved.
  HRESULT STDMETHODCALLTYPE SelectAndPositionItems(UINT count, PCUITEMID_CHILD_ARRAY items, POINT* points,
                                                   DWORD flags) override {
    const FolderViewCall call(host_);
    if (host_.FolderViewRefusesMoves()) {
      return E_NOTIMPL;
    }
    if (count > 0 && items == nullptr) {
      return E_INVALIDARG;
    }
    // Points are required only when items are to be positioned; a call that just selects may pass
    // null for them.
    const bool position = (flags & SVSI_POSITIONITEM) != 0;
    if (position && count > 0 && points == nullptr) {
      return E_INVALIDARG;
    }
    // The indexes found in this first pass are kept for the second, which changes the list view
    // only after the last item has been checked.
    std::vector<int> indexes;
    for (UINT i = 0; i < count; ++i) {
      const int index = IndexOf(host_, items[i]);
      if (index < 0) {
        return E_INVALIDARG;
      }
      indexes.push_back(index);
    }
    // This has to come before the loop, or it would clear the selection just made there. With a
    // count of 0 it still runs, and so clears the whole selection.
    if ((flags & SVSI_DESELECTOTHERS) != 0) {
      SetState(-1, 0, LVIS_SELECTED);
    }
    // The move stands on the left of the && below, so it is tried for each item even after one has
    // failed. If the second of three moves fails, the third still happens and the call answers
    // E_FAIL; moves already made are not undone.
    bool moved = true;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      if ((flags & SVSI_SELECT) != 0) {
        SetState(indexes[i], LVIS_SELECTED, LVIS_SELECTED);
      }
      // A list view has one focused item at a time, so with several items the last one ends up
      // with the focus.
      if ((flags & SVSI_FOCUSED) != 0) {
        SetState(indexes[i], LVIS_FOCUSED, LVIS_FOCUSED);
      }
      if (position) {
        moved = host_.MoveItemThroughFolderView(indexes[i], points[i]) && moved;
      }
    }
    return moved ? S_OK : E_FAIL;
  }

  // IFolderView2: of the folder flags, the desktop's own and automatic arrangement, which
  // is the list view's LVS_AUTOARRANGE, as the desktop's View menu turns it on and off.
  HRESULT STDMETHODCALLTYPE GetCurrentFolderFlags(DWORD* flags) override {
    const FolderViewCall call(host_);
    if (flags == nullptr) {
      return E_POINTER;
    }
    *flags = FWF_DESKTOP | FWF_NOCLIENTEDGE | FWF_NOSCROLL;
    // Read from the window style on each call and not remembered, so a change made outside this
    // interface shows up too.
    if (ArrangesItself()) {
      *flags |= FWF_AUTOARRANGE;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCurrentFolderFlags(DWORD mask, DWORD flags) override {
    const FolderViewCall call(host_);
    HWND listView = host_.ListView();
    // The mask says which flags to change and the other argument their new values. Mask
    // FWF_AUTOARRANGE with flags 0 turns arrangement off; mask 0 changes nothing whatever the
    // flags are. Other flags in the mask are ignored, and the answer is still S_OK.
    if ((mask & FWF_AUTOARRANGE) != 0 && listView != nullptr) {
      // The style is read first and only one bit of it changed, because the call below replaces
      // the whole value. The complement is taken at LONG_PTR width so that no other bit is lost.
      const LONG_PTR style = GetWindowLongPtrW(listView, GWL_STYLE);
      SetWindowLongPtrW(listView, GWL_STYLE,
                        (flags & FWF_AUTOARRANGE) != 0 ? style | LVS_AUTOARRANGE : style & ~LONG_PTR{LVS_AUTOARRANGE});
    }
    return S_OK;
  }
  // The rest of IFolderView2 is not served.
  HRESULT STDMETHODCALLTYPE SetGroupBy(REFPROPERTYKEY, BOOL) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetGroupBy(PROPERTYKEY*, BOOL*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE SetViewProperty(PCUITEMID_CHILD, REFPROPERTYKEY, REFPROPVARIANT) override {
    return NotServed(host_);
  }
  HRESULT STDMETHODCALLTYPE GetViewProperty(PCUITEMID_CHILD, REFPROPERTYKEY, PROPVARIANT*) override {
    return NotServed(host_);
  }
  HRESULT STDMETHODCALLTYPE SetTileViewProperties(PCUITEMID_CHILD, LPCWSTR) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE SetExtendedTileViewProperties(PCUITEMID_CHILD, LPCWSTR) override {
    return NotServed(host_);
  }
  HRESULT STDMETHODCALLTYPE SetText(FVTEXTTYPE, LPCWSTR) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetSortColumnCount(int*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE SetSortColumns(const SORTCOLUMN*, int) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetSortColumns(SORTCOLUMN*, int) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetItem(int, REFIID, void** object) override {
    if (object != nullptr) {
      *object = nullptr;
    }
    return NotServed(host_);
  }
  HRESULT STDMETHODCALLTYPE GetVisibleItem(int, BOOL, int*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetSelectedItem(int, int*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetSelection(BOOL, IShellItemArray** items) override {
    if (items != nullptr) {
      *items = nullptr;
    }
    return NotServed(host_);
  }
  HRESULT STDMETHODCALLTYPE GetSelectionState(PCUITEMID_CHILD, DWORD*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE InvokeVerbOnSelection(LPCSTR) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE SetViewModeAndIconSize(FOLDERVIEWMODE, int) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetViewModeAndIconSize(FOLDERVIEWMODE*, int*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE SetGroupSubsetCount(UINT) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE GetGroupSubsetCount(UINT*) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE SetRedraw(BOOL) override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE IsMoveInSameFolder() override { return NotServed(host_); }
  HRESULT STDMETHODCALLTYPE DoRename() override { return NotServed(host_); }

 private:
  // False without a list view, which GetAutoArrange then reports as S_FALSE.
  bool ArrangesItself() const {
    HWND listView = host_.ListView();
    return listView != nullptr && (GetWindowLongPtrW(listView, GWL_STYLE) & LVS_AUTOARRANGE) != 0;
  }

  // Only the bits in the mask change, so selecting an item leaves its focus alone. An index of -1
  // means every item to LVM_SETITEMSTATE, which is how the selection is cleared in one message.
  void SetState(int index, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendToListView(host_, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }

  FolderViewHost& host_;
  ComPtr<FolderObject> folder_;
};

// The desktop's browser: the IDispatch that FindWindowSW hands out, the service provider
// behind it and the IShellBrowser that knows the active view.
class BrowserObject final
    : public ComObject<BrowserObject, IShellBrowser, IServiceProvider, NothingToAutomate<IDispatch>> {
 public:
  BrowserObject(FolderViewHost& host, ComPtr<ViewObject> view) : host_(host), view_(std::move(view)) {}

  void* BaseInterface(REFIID iid) {
    return IsEqualIID(iid, IID_IOleWindow) ? static_cast<IOleWindow*>(static_cast<IShellBrowser*>(this)) : nullptr;
  }

  // IServiceProvider: the top-level browser (and the shell browser) is this object.
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    *object = nullptr;
    // Both services lead back to this object, so a client can go straight from the IDispatch it
    // was given to IShellBrowser. Any other service is refused with a null pointer.
    if (IsEqualGUID(service, SID_STopLevelBrowser) || IsEqualGUID(service, SID_SShellBrowser)) {
      return QueryInterface(iid, object);
    }
    return E_NOINTERFACE;
  }

  // IOleWindow: the desktop's top-level window.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) {
      return E_POINTER;
    }
    *window = host_.TopLevelWindow();
    return *window != nullptr ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IShellBrowser
  HRESULT STDMETHODCALLTYPE InsertMenusSB(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenuSB(HMENU, HOLEMENU, HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveMenusSB(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusTextSB(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnableModelessSB(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAcceleratorSB(MSG*, WORD) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE BrowseObject(PCUIDLIST_RELATIVE, UINT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetViewStateStream(DWORD, IStream** stream) override {
    if (stream != nullptr) {
      *stream = nullptr;
    }
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetControlWindow(UINT, HWND* window) override {
    if (window != nullptr) {
      *window = nullptr;
    }
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SendControlMsg(UINT, UINT, WPARAM, LPARAM, LRESULT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryActiveShellView(IShellView** view) override {
    if (view == nullptr) {
      return E_POINTER;
    }
    *view = nullptr;
    // The view object exists as long as the browser does, but it is handed out only while the host
    // has a view window to go with it.
    if (host_.ViewWindow() == nullptr) {
      return E_FAIL;
    }
    return view_->QueryInterface(IID_IShellView, reinterpret_cast<void**>(view));
  }
  HRESULT STDMETHODCALLTYPE OnViewWindowActive(IShellView*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetToolbarItems(LPTBBUTTONSB, UINT, UINT) override { return E_NOTIMPL; }

 private:
  FolderViewHost& host_;
  ComPtr<ViewObject> view_;
};

// The entry to the chain: the object that clients receive when they create the class. Its lookup
// by FindWindowSW leads to the browser, and the members that would list, register or follow
// windows report nothing or refuse.
class ShellWindowsObject final : public ComObject<ShellWindowsObject, NothingToAutomate<IShellWindows>> {
 public:
  ShellWindowsObject(FolderViewHost& host, ComPtr<BrowserObject> browser) : host_(host), browser_(std::move(browser)) {}

  // IShellWindows derives from IDispatch, but the list names only the derived interface, so a
  // request for IDispatch is answered here.
  void* BaseInterface(REFIID iid) { return IsEqualIID(iid, IID_IDispatch) ? static_cast<IDispatch*>(this) : nullptr; }

  // IShellWindows: only the desktop is known, and only FindWindowSW finds it.
  HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(VARIANT, IDispatch** folder) override {
    if (folder != nullptr) {
      *folder = nullptr;
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE _NewEnum(IUnknown** items) override {
    if (items != nullptr) {
      *items = nullptr;
    }
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Register(IDispatch*, LONG, int, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterPending(LONG, VARIANT*, VARIANT*, int, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revoke(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnNavigate(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnActivated(LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
  // The desktop (SWC_DESKTOP) is found by its class alone; the location does not matter.
  HRESULT STDMETHODCALLTYPE FindWindowSW(VARIANT*, VARIANT*, int windowClass, LONG* window, int options,
                                         IDispatch** browser) override {
    if (window == nullptr || browser == nullptr) {
      return E_POINTER;
    }
    *window = 0;
    *browser = nullptr;
    // S_FALSE is a success code meaning not found, so a client must also look at the outputs,
    // which are 0 and null by now.
    HWND topLevel = host_.TopLevelWindow();
    if (windowClass != SWC_DESKTOP || topLevel == nullptr) {
      return S_FALSE;
    }
    // Window handles are 32-bit numbers in every process, also in a 64-bit one.
    *window = static_cast<LONG>(reinterpret_cast<LONG_PTR>(topLevel));
    // The browser object is handed out only on request. Without SWFO_NEEDDISPATCH the caller gets
    // the window handle and S_OK, with the browser pointer left null.
    if ((options & SWFO_NEEDDISPATCH) != 0) {
      return browser_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(browser));
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnCreated(LONG, IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ProcessAttachDetach(VARIANT_BOOL) override { return E_NOTIMPL; }

 private:
  FolderViewHost& host_;
  ComPtr<BrowserObject> browser_;
};

// The class object that COM calls when a client creates the class. It makes nothing new: each
// CreateInstance hands out the one shell windows object made beforehand.
class ShellWindowsFactory final : public ComObject<ShellWindowsFactory, IClassFactory> {
 public:
  explicit ShellWindowsFactory(ComPtr<ShellWindowsObject> windows) : windows_(std::move(windows)) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    *object = nullptr;
    // Aggregation would need an inner IUnknown that defers to the outer object, and ComObject has
    // only its own count.
    if (outer != nullptr) {
      return CLASS_E_NOAGGREGATION;
    }
    // Clients share this object and everything behind it, so each creation only adds a reference
    // to it, and releasing one client's pointer does not affect the others.
    return windows_->QueryInterface(iid, object);
  }
  // Accepted without keeping a count, so a client's lock does not by itself hold the server open.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  ComPtr<ShellWindowsObject> windows_;
};

}  // namespace

// The chain is built from its far end, because each constructor takes the object it leads to.
// References run one way only, from factory to folder, so there is no cycle and the last release
// of the factory can free the rest. If memory runs short at any step, the later ones stay null,
// the locals release what was made, and the result is null.
ComPtr<IClassFactory> MakeShellWindowsFactory(FolderViewHost& host) {
  ComPtr<FolderObject> folder = FolderObject::Make(host);
  ComPtr<ViewObject> view = folder ? ViewObject::Make(host, folder) : nullptr;
  ComPtr<BrowserObject> browser = view ? BrowserObject::Make(host, view) : nullptr;
  ComPtr<ShellWindowsObject> windows = browser ? ShellWindowsObject::Make(host, browser) : nullptr;
  ComPtr<ShellWindowsFactory> factory = windows ? ShellWindowsFactory::Make(windows) : nullptr;
  // The factory's reference moves into the interface pointer by Detach and Attach, so the count
  // stays as it was.
  ComPtr<IClassFactory> classObject;
  if (factory) {
    classObject.Attach(factory.Detach());
  }
  return classObject;
}

HRESULT ClassObjectRegistration::Register(const CLSID& clsid, IUnknown* classObject) {
  // There is room for one cookie only. An earlier registration is ended first, since its cookie
  // would be overwritten and it could no longer be revoked.
  Revoke();
  // REGCLS_MULTIPLEUSE lets this single registration serve any number of clients; with single use
  // it would be gone after the first. COM keeps its own reference to the class object until the
  // registration is revoked.
  return CoRegisterClassObject(clsid, classObject, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
}

void ClassObjectRegistration::Revoke() {
  // A cookie of 0 stands for no registration. Setting it back to 0 makes a second call do nothing,
  // so Revoke may be called at any time.
  if (cookie_ != 0) {
    CoRevokeClassObject(cookie_);
    cookie_ = 0;
  }
}
