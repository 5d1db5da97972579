#include "desktop/FolderViewWayWin32.h"

#include <exdisp.h>
#include <shlguid.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "desktop/DesktopRead.h"
#include "desktop/ItemRecord.h"
#include "desktop/ListViewRequestsWin32.h"

namespace pelmora {

namespace {

using Microsoft::WRL::ComPtr;

// A call's HRESULT and what it gave.
template <typename Value>
struct CallResult {
  HRESULT result = E_FAIL;
  Value value{};
};

// The ID of item index, asked for once; null when the view has no such item.
const ITEMIDLIST* ItemId(FolderViewObjects& objects, int index, HRESULT& result) {
  const auto slot = static_cast<std::size_t>(index);
  if (index < 0) {
    result = E_INVALIDARG;
    return nullptr;
  }
  if (slot >= objects.items.size()) {
    objects.items.resize(slot + 1);
  }
  if (objects.items[slot] == nullptr) {
    PITEMID_CHILD id = nullptr;
    result = objects.view->Item(index, &id);
    objects.items[slot].reset(id);
    if (FAILED(result)) {
      objects.items[slot].reset();
      return nullptr;
    }
    if (id == nullptr) {
      result = E_FAIL;
      return nullptr;
    }
  }
  result = S_OK;
  return objects.items[slot].get();
}

}  // namespace

Reply ReplyToResult(HRESULT result) {
  if (SUCCEEDED(result)) {
    return Reply::Done;
  }
  if (result == E_NOTIMPL || result == E_NOINTERFACE) {
    return Reply::Unsupported;
  }
  // The call did not reach the shell's object or come back from it: the shell's process
  // went away (it crashed, or is restarting), or its object was disconnected with it.
  if (HRESULT_FACILITY(result) == FACILITY_RPC || result == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) ||
      result == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) || result == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE) ||
      result == CO_E_OBJNOTCONNECTED || result == CO_E_SERVER_STOPPING) {
    return Reply::NoAnswer;
  }
  return Reply::Refused;
}

RoadEnd ReachDesktopView(FolderViewObjects& objects, HWND viewWindow, RoadTaken* road) {
  // Notes each step's result where a road is kept; whether the road goes on past it.
  const auto step = [road](const char* call, HRESULT result) {
    if (road != nullptr) {
      road->steps.push_back({call, result});
    }
    return SUCCEEDED(result);
  };
  ComPtr<IShellWindows> windows;
  if (!step("CoCreateInstance(CLSID_ShellWindows)",
            ::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&windows)))) {
    return RoadEnd::StepFailed;
  }
  // The desktop, by its folder: a plain number in a VARIANT needs nothing to be freed.
  VARIANT location{};
  location.vt = VT_I4;
  location.lVal = CSIDL_DESKTOP;
  VARIANT root{};
  root.vt = VT_EMPTY;
  long desktopWindow = 0;
  ComPtr<IDispatch> dispatch;
  if (!step("IShellWindows::FindWindowSW",
            windows->FindWindowSW(&location, &root, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, &dispatch))) {
    return RoadEnd::StepFailed;
  }
  // A call that succeeds and hands out nothing found no such object: there is no view.
  if (dispatch == nullptr) {
    return RoadEnd::OtherView;
  }
  ComPtr<IServiceProvider> services;
  if (!step("IDispatch -> IServiceProvider", dispatch.As(&services))) {
    return RoadEnd::StepFailed;
  }
  ComPtr<IShellBrowser> browser;
  if (!step("IServiceProvider::QueryService(SID_STopLevelBrowser)",
            services->QueryService(SID_STopLevelBrowser, IID_PPV_ARGS(&browser)))) {
    return RoadEnd::StepFailed;
  }
  ComPtr<IShellView> view;
  if (!step("IShellBrowser::QueryActiveShellView", browser->QueryActiveShellView(&view))) {
    return RoadEnd::StepFailed;
  }
  if (view == nullptr) {
    return RoadEnd::OtherView;
  }
  HWND window = nullptr;
  if (!step("IShellView::GetWindow", view->GetWindow(&window))) {
    return RoadEnd::StepFailed;
  }
  if (road != nullptr) {
    road->viewWindow = window;
  }
  // A view without a window, or with another one, is not the desktop that was found.
  if (window == nullptr || window != viewWindow) {
    return RoadEnd::OtherView;
  }
  if (!step("IShellView -> IFolderView", view.As(&objects.view)) ||
      !step("IFolderView::GetFolder(IShellFolder)", objects.view->GetFolder(IID_PPV_ARGS(&objects.folder)))) {
    return RoadEnd::StepFailed;
  }
  return RoadEnd::DesktopView;
}

ItemIds TakeItemIds(IFolderView& view, std::uint16_t count, std::vector<UniqueItemIdList>& ids) {
  ids.clear();
  const auto failed = [&ids](HRESULT result) {
    ids.clear();
    return ReplyToResult(result) == Reply::NoAnswer ? ItemIds::NoAnswer : ItemIds::NotEnumerated;
  };
  ComPtr<IEnumIDList> enumerator;
  if (const HRESULT result = view.Items(SVGIO_ALLVIEW | SVGIO_FLAG_VIEWORDER, IID_PPV_ARGS(&enumerator));
      FAILED(result) || enumerator == nullptr) {
    return failed(FAILED(result) ? result : E_NOINTERFACE);
  }
  // One more than the count is asked for, so that the answer that ends the enumeration
  // (S_FALSE) also shows that no item came after the count: a view that keeps to the
  // rules gives them all in one call.
  const std::size_t wanted = static_cast<std::size_t>(count) + 1;
  static_assert(static_cast<std::size_t>(UINT16_MAX) + 1 <= kMostItemIdsAsked);
  std::vector<PITEMID_CHILD> received(wanted, nullptr);
  // Room for every ID beforehand: taking one over cannot fail and lose the rest.
  ids.reserve(wanted);
  HRESULT result = S_OK;
  bool stalled = false;
  do {
    const auto asked = static_cast<ULONG>(wanted - ids.size());
    ULONG fetched = 0;
    result = enumerator->Next(asked, received.data(), &fetched);
    if (FAILED(result)) {
      return failed(result);
    }
    fetched = std::min(fetched, asked);
    for (ULONG i = 0; i < fetched; ++i) {
      ids.emplace_back(std::exchange(received[i], nullptr));
    }
    // An enumerator that gives nothing and does not end would be asked forever.
    stalled = fetched == 0 && result == S_OK;
  } while (result == S_OK && !stalled && ids.size() < wanted);
  const bool whole = std::none_of(ids.begin(), ids.end(), [](const UniqueItemIdList& id) { return id == nullptr; });
  if (stalled || !whole || (ids.empty() && count > 0)) {
    ids.clear();
    return ItemIds::NotEnumerated;
  }
  if (ids.size() > count) {
    ids.clear();
    return ItemIds::MoreThanCounted;
  }
  return ids.size() == count ? ItemIds::All : ItemIds::EndedEarly;
}

namespace {

// Windows Vista is NT 6.0: the first system whose shell serves its desktop's folder view
// to other programs with everything a load needs.
constexpr std::uint32_t kFirstFolderViewMajorVersion = 6;
// Windows 7 is NT 6.1: the first whose folder view hands out its items in view order.
constexpr std::uint32_t kFirstViewOrderMinorVersion = 1;

}  // namespace

std::unique_ptr<FolderViewWay> FolderViewWayFor(HWND listView, const SystemPlatform& platform,
                                                const CodePage& codePage) {
  if (listView == nullptr || platform.PlatformId != kNtFamily || platform.majorVersion < kFirstFolderViewMajorVersion) {
    return nullptr;
  }
  const bool viewOrderKnown =
      platform.majorVersion > kFirstFolderViewMajorVersion || platform.minorVersion >= kFirstViewOrderMinorVersion;
  return std::make_unique<FolderViewWay>(
      listView, viewOrderKnown ? FolderViewWay::ViewOrder::Known : FolderViewWay::ViewOrder::Unknown, codePage);
}

FolderViewWay::FolderViewWay(HWND listView, ViewOrder viewOrder, const CodePage& codePage)
    : listView_(listView), viewOrderKnown_(viewOrder == ViewOrder::Known), codePage_(codePage) {}

Reply FolderViewWay::Reach() {
  if (!calls_.Started()) {
    return Reply::Unsupported;
  }
  HWND viewWindow = ::GetAncestor(listView_, GA_PARENT);
  road_ = {};
  struct Reached {
    RoadEnd end = RoadEnd::StepFailed;
    RoadTaken road;
  };
  const std::optional<Reached> reached = calls_.Call(
      [viewWindow](FolderViewObjects& objects) {
        Reached call;
        call.end = ReachDesktopView(objects, viewWindow, &call.road);
        return call;
      },
      kRequestTimeoutMs);
  if (!reached) {
    return Reply::NoAnswer;
  }
  road_ = reached->road;
  // Whatever failed on the way, the list view is still there to be asked.
  return reached->end == RoadEnd::DesktopView ? Reply::Done : Reply::Unsupported;
}

Reply FolderViewWay::TakeView(ComPtr<IFolderView> view) {
  const std::optional<HRESULT> taken = calls_.Call(
      [view = std::move(view)](FolderViewObjects& objects) {
        objects.view = view;
        return objects.view->GetFolder(IID_PPV_ARGS(&objects.folder));
      },
      kRequestTimeoutMs);
  if (!taken) {
    return Reply::NoAnswer;
  }
  return ReplyToResult(*taken);
}

Reply FolderViewWay::Refresh() {
  const std::optional<HRESULT> refreshed = calls_.Call(
      [](FolderViewObjects& objects) {
        if (objects.view == nullptr) {
          return E_UNEXPECTED;
        }
        // The folder view and the shell view are one object of the shell's.
        ComPtr<IShellView> view;
        PELMORA_RETURN_IF_FAILED(objects.view.As(&view));
        return view->Refresh();
      },
      kRequestTimeoutMs);
  if (!refreshed) {
    return Reply::NoAnswer;
  }
  return ReplyToResult(*refreshed);
}

DesktopAnswer<std::int64_t> FolderViewWay::GetIconCount() {
  const std::optional<CallResult<int>> count = calls_.Call(
      [](FolderViewObjects& objects) {
        CallResult<int> call;
        call.result = objects.view->ItemCount(SVGIO_ALLVIEW, &call.value);
        // A new count: the items are asked for their IDs afresh.
        objects.items.clear();
        return call;
      },
      kRequestTimeoutMs);
  if (!count) {
    return DesktopAnswer<std::int64_t>::Unanswered();
  }
  if (const Reply reply = ReplyToResult(count->result); reply != Reply::Done) {
    return {reply};
  }
  // Nothing is sized or asked for by the view's own number: it may count far more items
  // than it holds.
  const std::uint16_t counted = CutItemCount(count->value);
  if (counted == 0) {
    return {Reply::Done, 0};
  }
  // Before Windows 7 the view knows no view order, and its own order need not be the
  // list view's: every ID is then asked for by its index, as where the view refuses.
  if (!viewOrderKnown_) {
    return CountByIndex(counted);
  }
  struct Taken {
    ItemIds ids = ItemIds::NotEnumerated;
    std::size_t held = 0;
  };
  const std::optional<Taken> taken = calls_.Call(
      [counted](FolderViewObjects& objects) {
        Taken call;
        call.ids = TakeItemIds(*objects.view.Get(), counted, objects.items);
        call.held = objects.items.size();
        return call;
      },
      kRequestTimeoutMs);
  if (!taken || taken->ids == ItemIds::NoAnswer) {
    return DesktopAnswer<std::int64_t>::Unanswered();
  }
  switch (taken->ids) {
    case ItemIds::All:
    case ItemIds::EndedEarly: return {Reply::Done, static_cast<std::int64_t>(taken->held)};
    case ItemIds::MoreThanCounted:
    case ItemIds::NotEnumerated:
    case ItemIds::NoAnswer: break;
  }
  // A view that cannot hand its IDs out at once (Wine's own refuses), or gives more of
  // them than it counted, has each one asked for by its index, for the whole command.
  return CountByIndex(counted);
}

DesktopAnswer<std::int64_t> FolderViewWay::CountByIndex(std::uint16_t counted) {
  // A batch of indices per call, so that each call ends well within the time limit.
  constexpr int kIdsPerCall = 256;
  for (int first = 0; first < counted; first += kIdsPerCall) {
    const int end = std::min<int>(counted, first + kIdsPerCall);
    const std::optional<CallResult<int>> asked = calls_.Call(
        [first, end](FolderViewObjects& objects) {
          CallResult<int> call{S_OK, first};
          while (call.value < end && ItemId(objects, call.value, call.result) != nullptr) {
            ++call.value;
          }
          return call;
        },
        kRequestTimeoutMs);
    if (!asked) {
      return DesktopAnswer<std::int64_t>::Unanswered();
    }
    if (asked->value == end) {
      continue;
    }
    // The first index refused ends the items; a view that refuses its very first item
    // gives none at all, whatever it counted.
    const Reply reply = ReplyToResult(asked->result);
    if (reply == Reply::NoAnswer || asked->value == 0) {
      return {reply};
    }
    return {Reply::Done, asked->value};
  }
  return {Reply::Done, counted};
}

DesktopAnswer<bool> FolderViewWay::ArrangesAutomatically() {
  const std::optional<HRESULT> arranges =
      calls_.Call([](FolderViewObjects& objects) { return objects.view->GetAutoArrange(); }, kRequestTimeoutMs);
  if (!arranges) {
    return DesktopAnswer<bool>::Unanswered();
  }
  // S_OK: on; S_FALSE: off.
  return {ReplyToResult(*arranges), *arranges == S_OK};
}

DesktopAnswer<IconPoint> FolderViewWay::GetIconPosition(int index) {
  const std::optional<CallResult<POINT>> position = calls_.Call(
      [index](FolderViewObjects& objects) {
        CallResult<POINT> call;
        if (const ITEMIDLIST* id = ItemId(objects, index, call.result); id != nullptr) {
          call.result = objects.view->GetItemPosition(id, &call.value);
        }
        return call;
      },
      kRequestTimeoutMs);
  if (!position) {
    return DesktopAnswer<IconPoint>::Unanswered();
  }
  return {ReplyToResult(position->result), {position->value.x, position->value.y}};
}

DesktopAnswer<std::string> FolderViewWay::GetIconLabel(int index) {
  DesktopAnswer<IconLabel> label = GetIconLabelAndName(index);
  return {label.reply, std::move(label.value.bytes)};
}

DesktopAnswer<IconLabel> FolderViewWay::GetIconLabelAndName(int index) {
  const std::optional<CallResult<std::wstring>> name = calls_.Call(
      [index](FolderViewObjects& objects) {
        CallResult<std::wstring> call;
        const ITEMIDLIST* id = ItemId(objects, index, call.result);
        if (id == nullptr) {
          return call;
        }
        STRRET answer{};
        if (call.result = objects.folder->GetDisplayNameOf(id, SHGDN_NORMAL, &answer); FAILED(call.result)) {
          return call;
        }
        // Takes over whatever the answer holds, and frees it.
        PWSTR text = nullptr;
        if (call.result = ::StrRetToStrW(&answer, id, &text); FAILED(call.result)) {
          return call;
        }
        const UniqueCoTaskMem<wchar_t> owned(text);
        call.value = text != nullptr ? text : L"";
        return call;
      },
      kRequestTimeoutMs);
  if (!name) {
    return DesktopAnswer<IconLabel>::Unanswered();
  }
  const Reply reply = ReplyToResult(name->result);
  return {reply, reply == Reply::Done ? LabelOfName(name->value, codePage_) : IconLabel{}};
}

Reply FolderViewWay::MoveIcons(std::span<const IconMove> moves) {
  if (moves.empty()) {
    return Reply::Done;
  }
  std::vector<IconMove> requested(moves.begin(), moves.end());
  const std::optional<HRESULT> moved = calls_.Call(
      [requested = std::move(requested)](FolderViewObjects& objects) {
        std::vector<PCUITEMID_CHILD> ids;
        std::vector<POINT> points;
        ids.reserve(requested.size());
        points.reserve(requested.size());
        for (const IconMove& move : requested) {
          HRESULT result = S_OK;
          // An item that is not there is left out, as the list view refuses its move.
          if (const ITEMIDLIST* id = ItemId(objects, move.index, result); id != nullptr) {
            ids.push_back(id);
            // As the list view takes a move: each coordinate as its low 16 bits.
            points.push_back({static_cast<std::int16_t>(move.x), static_cast<std::int16_t>(move.y)});
          } else if (ReplyToResult(result) != Reply::Refused) {
            return result;
          }
        }
        // Every move was refused: nothing is sent, and the others went on as ever.
        if (ids.empty()) {
          return S_OK;
        }
        return objects.view->SelectAndPositionItems(static_cast<UINT>(ids.size()), ids.data(), points.data(),
                                                    SVSI_POSITIONITEM);
      },
      kRequestTimeoutMs);
  if (!moved) {
    return Reply::NoAnswer;
  }
  const Reply reply = ReplyToResult(*moved);
  // Refused moves do not stop the others.
  return reply == Reply::Refused ? Reply::Done : reply;
}

}  // namespace pelmora
