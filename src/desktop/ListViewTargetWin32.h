#pragma once

// A located list view and what talking to it needs, chosen once when it is found. Win32
// only.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "desktop/ExchangeBufferWin32.h"
#include "desktop/ItemRecord.h"
#include "desktop/ProcessMemoryBufferWin32.h"
#include "desktop/SystemPlatform.h"
#include "platform/Machine.h"

namespace pelmora {

// Makes a buffer of size bytes that the list view of the process with that id reaches.
using ExchangeBufferMaker = std::unique_ptr<ExchangeBuffer> (*)(DWORD processId, std::size_t size);

// The list view's window (not owned: the shell's), the process that owns it, the item
// record layout of that process, and how its buffers are made and its labels read. The
// defaults are those of the NT family.
struct ListViewTarget {
  HWND window = nullptr;
  DWORD processId = 0;
  const ItemRecordLayout* record = &kItemRecord32;
  ExchangeBufferMaker openBuffer = &ProcessMemoryBuffer::Open;
  // The most bytes that an 8-bit label keeps: the bytes of the text area that a label
  // request carries back. Where they are copied out of the list view's process, the
  // record and the first 220 bytes of the text area cross each way, as they always have,
  // whatever the record's width, so that slots saved by either build hold the same bytes;
  // where the list view writes into memory this process shares, all of the text but the
  // terminating zero that its capacity leaves room for.
  std::size_t labelBytes = kCopiedLabelBytes;
  // Whether the list view also gives names in UTF-16 (LVM_GETITEMW): the NT family's
  // does; the Windows 95 family's answers in 8 bits only.
  bool answersInUtf16 = true;
};

// The record layout of this program's own process.
const ItemRecordLayout& NativeRecordLayout();

// The system's own machine, from what it tells of this process (NativeMachine).
Machine SystemMachine();

// The bitness of the process with that id, from what the system tells of its machine
// (RecordBitsOf), and whether the system told it: without an answer the process is taken
// to be of the system's own bitness.
struct ProcessBitness {
  ProcessBits bits = ProcessBits::Bits32;
  bool told = false;
};
ProcessBitness BitnessOf(DWORD processId);

// The record layout of the process with that id, by its bitness (BitnessOf).
const ItemRecordLayout& ListViewRecordLayout(DWORD processId);

// The way this system shares memory with a list view, for the platform it reports: asks
// the system what it can do (ExchangeWayFor).
ExchangeWay SystemExchangeWay(std::int32_t platformId);

// The target for a list view window: on the mapping way a mapped buffer and this
// process's own record layout; on the process-memory way memory in the owner's process
// (its id 0 for no window) and that process's layout.
ListViewTarget TargetOf(HWND window, ExchangeWay way);

}  // namespace pelmora
