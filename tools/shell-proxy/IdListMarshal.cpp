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
#include <limits>

#include "ShellIdListProxy.h"

namespace {

// The wire form is aligned to 4 bytes, as the structure's ULONG fields are.
constexpr std::uintptr_t kAlignment = 4;
constexpr ULONG kHeaderBytes = 2 * sizeof(ULONG);
// No shell item ID list comes near this; a longer length is damaged data.
constexpr ULONG kLongestList = 1u << 20;
// USER_MARSHAL_CB_SIGNATURE, 'USRC', without the multi-character constant.
constexpr ULONG kUserMarshalSignature = 0x55535243;

ULONG AlignSize(ULONG size) { return static_cast<ULONG>((size + kAlignment - 1) & ~(kAlignment - 1)); }

unsigned char* AlignPointer(unsigned char* buffer) {
  const auto address = reinterpret_cast<std::uintptr_t>(buffer);
  return buffer + (((address + kAlignment - 1) & ~(kAlignment - 1)) - address);
}

std::uint16_t ReadU16(const unsigned char* bytes) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The bytes of a list up to and with its terminator; 0 for a null list.
ULONG ListBytes(const void* list) {
  if (list == nullptr) {
    return 0;
  }
  const auto* bytes = static_cast<const unsigned char*>(list);
  std::size_t offset = 0;
  for (;;) {
    const std::uint16_t cb = ReadU16(bytes + offset);
    if (cb == 0) {
      return static_cast<ULONG>(offset + sizeof cb);
    }
    offset += cb;
    if (offset > kLongestList) {
      RpcRaiseException(RPC_X_BAD_STUB_DATA);
    }
  }
}

// Whether the bytes are one whole list: items of at least their own length field, ending
// exactly with the terminator.
bool IsWholeList(const unsigned char* bytes, ULONG size) {
  std::size_t offset = 0;
  while (offset + sizeof(std::uint16_t) <= size) {
    const std::uint16_t cb = ReadU16(bytes + offset);
    if (cb == 0) {
      return offset + sizeof cb == size;
    }
    if (cb < sizeof cb) {
      return false;
    }
    offset += cb;
  }
  return false;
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
  return AlignSize(startingSize) + kHeaderBytes + ListBytes(*list);
}

unsigned char* __RPC_USER PelmoraIdList_UserMarshal(ULONG*, unsigned char* buffer, PelmoraIdList* list) {
  const ULONG size = ListBytes(*list);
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
  if (count != size || size > kLongestList ||
      (end != nullptr && static_cast<std::size_t>(end - buffer) < size)) {
    RpcRaiseException(RPC_X_BAD_STUB_DATA);
  }
  // A list that arrives replaces one the receiver may hold from an earlier call.
  CoTaskMemFree(*list);
  *list = nullptr;
  if (size == 0) {
    return buffer;
  }
  if (!IsWholeList(buffer, size)) {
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
