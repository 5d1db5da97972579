// The methods that take an array of item ID lists, on each side of the process boundary
// ([call_as] in ShellIdListProxy.idl): the caller's proxy packs the whole lists one after
// the other into one counted run of bytes, and the stub in the serving process hands
// the real method pointers into that run, which lives until the call returns.

#include <windows.h>
#include <objbase.h>

#include <cstddef>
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

HRESULT CALLBACK IPelmoraShellFolderWire_GetUIObjectOf_Proxy(IPelmoraShellFolderWire* This, HWND hwndOwner,
                                                             UINT cidl, PelmoraIdList* apidl, REFIID riid,
                                                             UINT* rgfReserved, void** ppv) {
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

HRESULT __RPC_STUB IPelmoraShellFolderWire_GetUIObjectOf_Stub(IPelmoraShellFolderWire* This, HWND hwndOwner,
                                                              UINT cidl, ULONG listBytes, byte* lists,
                                                              const IID* riid, UINT* rgfReserved, void** ppv) {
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
                                                                     PelmoraIdList* apidl, POINT* apt,
                                                                     DWORD dwFlags) {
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

}  // extern "C"
