// The methods that take or give an array of item ID lists, on each side of the process
// boundary ([call_as] in ShellIdListProxy.idl). For those that take one, the caller's
// proxy packs the whole lists one after the other into one counted run of bytes, and the
// stub in the serving process hands the real method pointers into that run, which lives
// until the call returns. For IEnumIDList::Next, which gives one, the stub packs what the
// real method gave and the proxy hands its caller a copy of each list, which the caller
// frees, as from the real method.

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "IdList.h"
#include "ShellIdListProxy.h"

namespace {

// The lists one after the other; false when one is null or too long to send.
bool Pack(UINT count, const PelmoraIdList* lists, std::vector<byte>& bytes) {
  if (count > 0 && lists == nullptr) {
    return false;
  }
  for (UINT i = 0; i < count; ++i) {
    const std::size_t size = shell_proxy::ListBytes(lists[i]);
    if (size == 0 || bytes.size() + size > 0xFFFFFFFFu) {
      return false;
    }
    const auto* first = static_cast<const byte*>(lists[i]);
    bytes.insert(bytes.end(), first, first + size);
  }
  return true;
}

// Pointers to the lists in bytes; false unless the bytes hold exactly count whole lists.
bool Unpack(UINT count, ULONG size, byte* bytes, std::vector<PelmoraIdList>& lists) {
  std::size_t offset = 0;
  for (UINT i = 0; i < count; ++i) {
    const std::size_t length = offset < size ? shell_proxy::WholeListAt(bytes + offset, size - offset) : 0;
    if (length == 0) {
      return false;
    }
    lists.push_back(bytes + offset);
    offset += length;
  }
  return offset == size;
}

// Memory that COM's allocator gave, freed with CoTaskMemFree.
struct CoTaskMemFreer {
  void operator()(void* memory) const noexcept { CoTaskMemFree(memory); }
};
using CoTaskBytes = std::unique_ptr<byte, CoTaskMemFreer>;

// Frees lists handed out before a failure, so that a failed call gives nothing.
void FreeLists(PelmoraIdList* lists, ULONG count) {
  for (ULONG i = 0; i < count; ++i) {
    CoTaskMemFree(lists[i]);
    lists[i] = nullptr;
  }
}

// A non-null address for an empty run: the engine refuses a null [in] pointer.
byte* Data(std::vector<byte>& bytes) {
  static byte none = 0;
  return bytes.empty() ? &none : bytes.data();
}

}  // namespace

extern "C" {

HRESULT CALLBACK IPelmoraShellFolderWire_GetAttributesOf_Proxy(IPelmoraShellFolderWire* This, UINT cidl,
                                                               PelmoraIdList* apidl, ULONG* rgfInOut) {
  try {
    std::vector<byte> bytes;
    if (!Pack(cidl, apidl, bytes)) {
      return E_INVALIDARG;
    }
    return IPelmoraShellFolderWire_RemoteGetAttributesOf_Proxy(This, cidl, static_cast<ULONG>(bytes.size()),
                                                               Data(bytes), rgfInOut);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT __RPC_STUB IPelmoraShellFolderWire_GetAttributesOf_Stub(IPelmoraShellFolderWire* This, UINT cidl,
                                                                ULONG listBytes, byte* lists, ULONG* rgfInOut) {
  try {
    std::vector<PelmoraIdList> items;
    if (!Unpack(cidl, listBytes, lists, items)) {
      return E_INVALIDARG;
    }
    return This->GetAttributesOf(cidl, items.data(), rgfInOut);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CALLBACK IPelmoraShellFolderWire_GetUIObjectOf_Proxy(IPelmoraShellFolderWire* This, HWND hwndOwner, UINT cidl,
                                                             PelmoraIdList* apidl, REFIID riid, UINT* rgfReserved,
                                                             void** ppv) {
  try {
    std::vector<byte> bytes;
    if (!Pack(cidl, apidl, bytes)) {
      if (ppv != nullptr) {
        *ppv = nullptr;
      }
      return E_INVALIDARG;
    }
    return IPelmoraShellFolderWire_RemoteGetUIObjectOf_Proxy(This, hwndOwner, cidl, static_cast<ULONG>(bytes.size()),
                                                             Data(bytes), &riid, rgfReserved, ppv);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT __RPC_STUB IPelmoraShellFolderWire_GetUIObjectOf_Stub(IPelmoraShellFolderWire* This, HWND hwndOwner, UINT cidl,
                                                              ULONG listBytes, byte* lists, const IID* riid,
                                                              UINT* rgfReserved, void** ppv) {
  try {
    std::vector<PelmoraIdList> items;
    if (!Unpack(cidl, listBytes, lists, items)) {
      *ppv = nullptr;
      return E_INVALIDARG;
    }
    return This->GetUIObjectOf(hwndOwner, cidl, items.data(), *riid, rgfReserved, ppv);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CALLBACK IPelmoraFolderViewWire_SelectAndPositionItems_Proxy(IPelmoraFolderViewWire* This, UINT cidl,
                                                                     PelmoraIdList* apidl, POINT* apt, DWORD dwFlags) {
  try {
    std::vector<byte> bytes;
    if (!Pack(cidl, apidl, bytes)) {
      return E_INVALIDARG;
    }
    return IPelmoraFolderViewWire_RemoteSelectAndPositionItems_Proxy(This, cidl, static_cast<ULONG>(bytes.size()),
                                                                     Data(bytes), apt, dwFlags);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT __RPC_STUB IPelmoraFolderViewWire_SelectAndPositionItems_Stub(IPelmoraFolderViewWire* This, UINT cidl,
                                                                      ULONG listBytes, byte* lists, POINT* apt,
                                                                      DWORD dwFlags) {
  try {
    std::vector<PelmoraIdList> items;
    if (!Unpack(cidl, listBytes, lists, items)) {
      return E_INVALIDARG;
    }
    return This->SelectAndPositionItems(cidl, items.data(), apt, dwFlags);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CALLBACK IPelmoraEnumIdListWire_Next_Proxy(IPelmoraEnumIdListWire* This, ULONG celt, PelmoraIdList* rgelt,
                                                   ULONG* pceltFetched) {
  if (pceltFetched != nullptr) {
    *pceltFetched = 0;
  }
  if (rgelt == nullptr) {
    return E_POINTER;
  }
  ULONG fetched = 0;
  ULONG listBytes = 0;
  byte* received = nullptr;
  const HRESULT result = IPelmoraEnumIdListWire_RemoteNext_Proxy(This, celt, &fetched, &listBytes, &received);
  const CoTaskBytes owned(received);
  if (FAILED(result)) {
    return result;
  }
  try {
    std::vector<PelmoraIdList> lists;
    if (fetched > celt || (listBytes > 0 && received == nullptr) || !Unpack(fetched, listBytes, received, lists)) {
      return RPC_X_BAD_STUB_DATA;
    }
    for (ULONG i = 0; i < fetched; ++i) {
      const std::size_t size = shell_proxy::ListBytes(lists[i]);
      rgelt[i] = CoTaskMemAlloc(size);
      if (rgelt[i] == nullptr) {
        FreeLists(rgelt, i);
        return E_OUTOFMEMORY;
      }
      std::memcpy(rgelt[i], lists[i], size);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (pceltFetched != nullptr) {
    *pceltFetched = fetched;
  }
  return result;
}

HRESULT __RPC_STUB IPelmoraEnumIdListWire_Next_Stub(IPelmoraEnumIdListWire* This, ULONG celt, ULONG* pceltFetched,
                                                    ULONG* listBytes, byte** lists) {
  *pceltFetched = 0;
  *listBytes = 0;
  *lists = nullptr;
  try {
    std::vector<PelmoraIdList> items(celt, nullptr);
    ULONG fetched = 0;
    const HRESULT result = This->Next(celt, items.data(), &fetched);
    if (FAILED(result)) {
      return result;
    }
    fetched = std::min(fetched, celt);
    std::vector<byte> bytes;
    const bool packed = Pack(fetched, items.data(), bytes);
    FreeLists(items.data(), fetched);
    if (!packed) {
      return E_UNEXPECTED;
    }
    if (!bytes.empty()) {
      // The stub frees it with CoTaskMemFree once it is sent.
      *lists = static_cast<byte*>(CoTaskMemAlloc(bytes.size()));
      if (*lists == nullptr) {
        return E_OUTOFMEMORY;
      }
      std::memcpy(*lists, bytes.data(), bytes.size());
    }
    *listBytes = static_cast<ULONG>(bytes.size());
    *pceltFetched = fetched;
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // extern "C"
