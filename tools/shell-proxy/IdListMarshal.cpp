// How an item ID list travels between processes: the whole list, terminator included,
// as the conformant structure PelmoraIdListBlob describes it (ShellIdListProxy.idl):
// the count, the length again as the structure's first field, then the bytes. A null
// list is a length of 0; every real list has at least its two-byte terminator.

#include <windows.h>
#include <objbase.h>
#include <rpcndr.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "IdList.h"
#include "ShellIdListProxy.h"

namespace {

using shell_proxy::kLongestList;
using shell_proxy::ListBytes;
using shell_proxy::WholeListAt;

// The wire form is aligned to 4 bytes, as the structure's ULONG fields are.
constexpr std::uintptr_t kAlignment = 4;
constexpr ULONG kHeaderBytes = 2 * sizeof(ULONG);
// USER_MARSHAL_CB_SIGNATURE, 'USRC', without the multi-character constant.
constexpr ULONG kUserMarshalSignature = 0x55535243;

ULONG AlignSize(ULONG size) { return static_cast<ULONG>((size + kAlignment - 1) & ~(kAlignment - 1)); }

unsigned char* AlignPointer(unsigned char* buffer) {
  const auto address = reinterpret_cast<std::uintptr_t>(buffer);
  return buffer + (((address + kAlignment - 1) & ~(kAlignment - 1)) - address);
}

// The list's length on the wire; a list too long to send raises an RPC error.
ULONG WireBytes(const void* list) {
  const std::size_t size = ListBytes(list);
  if (list != nullptr && size == 0) {
    RpcRaiseException(RPC_X_BAD_STUB_DATA);
  }
  return static_cast<ULONG>(size);
}

// The end of the received message, when the marshalling engine says where it is.
const unsigned char* BufferEnd(const ULONG* flags) {
  const auto* callback = reinterpret_cast<const USER_MARSHAL_CB*>(flags);
  if (callback->Signature != kUserMarshalSignature || callback->pStubMsg == nullptr) {
    return nullptr;
  }
  return callback->pStubMsg->BufferEnd;
}

ULONG ReadU32(const unsigned char* bytes) {
  ULONG value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

extern "C" {

ULONG __RPC_USER PelmoraIdList_UserSize(ULONG*, ULONG startingSize, PelmoraIdList* list) {
  return AlignSize(startingSize) + kHeaderBytes + WireBytes(*list);
}

unsigned char* __RPC_USER PelmoraIdList_UserMarshal(ULONG*, unsigned char* buffer, PelmoraIdList* list) {
  const ULONG size = WireBytes(*list);
  buffer = AlignPointer(buffer);
  // The conformance count, then the structure's own length field: the same number.
  std::memcpy(buffer, &size, sizeof size);
  std::memcpy(buffer + sizeof size, &size, sizeof size);
  buffer += kHeaderBytes;
  if (size != 0) {
    std::memcpy(buffer, *list, size);
  }
  return buffer + size;
}

unsigned char* __RPC_USER PelmoraIdList_UserUnmarshal(ULONG* flags, unsigned char* buffer, PelmoraIdList* list) {
  buffer = AlignPointer(buffer);
  const unsigned char* end = BufferEnd(flags);
  if (end != nullptr && (buffer > end || static_cast<std::size_t>(end - buffer) < kHeaderBytes)) {
    RpcRaiseException(RPC_X_BAD_STUB_DATA);
  }
  const ULONG count = ReadU32(buffer);
  const ULONG size = ReadU32(buffer + sizeof count);
  buffer += kHeaderBytes;
  if (count != size || size > kLongestList || (end != nullptr && static_cast<std::size_t>(end - buffer) < size)) {
    RpcRaiseException(RPC_X_BAD_STUB_DATA);
  }
  // A list that arrives replaces one the receiver may hold from an earlier call.
  CoTaskMemFree(*list);
  *list = nullptr;
  if (size == 0) {
    return buffer;
  }
  if (WholeListAt(buffer, size) != size) {
    RpcRaiseException(RPC_X_BAD_STUB_DATA);
  }
  void* copy = CoTaskMemAlloc(size);
  if (copy == nullptr) {
    RpcRaiseException(E_OUTOFMEMORY);
  }
  std::memcpy(copy, buffer, size);
  *list = copy;
  return buffer + size;
}

void __RPC_USER PelmoraIdList_UserFree(ULONG*, PelmoraIdList* list) {
  CoTaskMemFree(*list);
  *list = nullptr;
}

}  // extern "C"
