#pragma once

// The list view's process and this one share what a request passes by address through
// an ExchangeBuffer: memory that both processes can reach, made the way the platform
// allows. Win32 only.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "desktop/DesktopAccess.h"
#include "desktop/ItemRecord.h"
#include "platform/UniqueHandleWin32.h"

namespace pelmora {

enum class ExchangeWay {
  // A view of an anonymous file mapping, at the same address in every process of the
  // Windows 95 family; the list view is handed the view's own address.
  Mapping,
  // Memory reserved in the list view's process and a local twin, copied over before
  // each request and back after it.
  ProcessMemory,
};

// The record layout of this program's own process.
const ItemRecordLayout& NativeRecordLayout();

// The record layout of the process with that id, from the system's answer whether it is
// a 32-bit process on a 64-bit system.
const ItemRecordLayout& ListViewRecordLayout(DWORD processId);

// A located list view and what talking to it needs, settled once when it is found: its
// window (not owned: the shell's), the process that owns it, the way buffers cross into
// that process and the item record layout of that process.
struct ListViewTarget {
  HWND window = nullptr;
  DWORD processId = 0;
  ExchangeWay way = ExchangeWay::ProcessMemory;
  const ItemRecordLayout* record = &kItemRecord32;
};

// The target for a list view window: the way PlatformId names (the mapping way on the
// Windows 95 family, the process-memory way otherwise), the owner's process id (0 for no
// window) and that process's record layout.
ListViewTarget TargetOf(HWND window);

// How many copies a buffer has made each way, so that a caller can see what a loop costs.
struct ExchangeTransfers {
  int toRemote = 0;
  int fromRemote = 0;
};

// Unmaps a view of a file mapping.
struct ExchangeViewUnmapper {
  void operator()(void* view) const;
};

// Memory reserved in the list view's process, with the handle of that process that
// reserving and releasing it needs: the memory is released first, then the handle is
// closed.
class RemoteMemory {
 public:
  RemoteMemory() = default;
  // Reserves size bytes, zero-filled, in the process; empty Address when it could not.
  RemoteMemory(UniqueHandle process, std::size_t size);
  RemoteMemory(RemoteMemory&& other) noexcept;
  RemoteMemory& operator=(RemoteMemory&& other) noexcept;
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  ~RemoteMemory() { Release(); }

  HANDLE Process() const { return process_.get(); }
  void* Address() const { return address_; }
  void Release();
  // Closes the handle but leaves the memory reserved: the list view may still write there.
  void Abandon();

 private:
  UniqueHandle process_;
  void* address_ = nullptr;
};

// Memory that this process and the list view's process can both reach, and the requests
// that pass it. Owns every handle and reservation it took and gives them back in order:
// the local copy, then the remote memory and its process, then the mapping's view and
// the mapping.
class ExchangeBuffer {
 public:
  // A buffer that holds nothing; every request through it is refused.
  ExchangeBuffer() = default;
  // Opens a buffer of size bytes for the target's list view, zero-filled, the target's
  // way. A buffer that holds an item record grows by what a wider record needs
  // (ReservedSize). Whether every part could be made tells Usable.
  ExchangeBuffer(const ListViewTarget& target, std::size_t size);
  ExchangeBuffer(ExchangeBuffer&& other) noexcept;
  ExchangeBuffer& operator=(ExchangeBuffer&& other) noexcept;
  ExchangeBuffer(const ExchangeBuffer&) = delete;
  ExchangeBuffer& operator=(const ExchangeBuffer&) = delete;
  ~ExchangeBuffer();

  // Whether every part of the buffer was made; requests through an unusable buffer are
  // refused without being sent.
  bool Usable() const;
  ExchangeWay Way() const { return way_; }
  // The item record as the list view's process lays it out.
  const ItemRecordLayout& Record() const { return *record_; }
  // The buffer's bytes in this process (empty when the local memory was not had).
  std::span<std::byte> Local();
  std::span<const std::byte> Local() const { return const_cast<ExchangeBuffer&>(*this).Local(); }
  // The buffer's address as the list view sees it.
  std::uint64_t RemoteAddress() const;
  const ExchangeTransfers& Transfers() const { return transfers_; }

  void Close();
  // Gives up the memory that the list view was handed without releasing it, for a request
  // that went unanswered: the list view may still take it later and write there. It stays
  // reserved until the process that holds it ends.
  void Abandon();

  // Leaves item index's position in the first 8 bytes of the local memory. Refused when
  // the list view has no such item, or when a copy across fails; the buffer then holds no
  // position of that item. An unanswered request abandons the buffer's memory.
  Reply GetIconPosition(int index);

  // The fields of the label record that stay the same for every request of a loop on the
  // process-memory way: text only, the item itself, the remote text area and its capacity.
  void PrepareLabelRecord();

  // Fetches item index's label and returns it: the text where the record's text pointer
  // points afterwards (the list view may point it at text of its own instead of filling
  // the text area). On the mapping way the record's capacity is set to size and the label
  // is at most size - 1 bytes. On the process-memory way the capacity is the one that
  // PrepareLabelRecord wrote, with the record's other fields, before the loop; size only
  // says how many bytes cross each way (the record and size - 40 bytes of the text area),
  // so the label is at most size - 40 bytes. Refused and unanswered as for positions; the
  // label is then empty.
  DesktopAnswer<std::string> GetIconLabel(int index, int size);

  // Fetches item index's name in UTF-16 (LVM_GETITEMW), on the process-memory way only,
  // with the record prepared as for GetIconLabel: its cchTextMax of kLabelTextCapacity now
  // counts characters, so the buffer must hold kNameBufferSize bytes. Only the record
  // crosses over; the record and the whole text area cross back. Returns both forms of
  // the label (LabelOfName). Refused and unanswered as for positions.
  DesktopAnswer<IconLabel> GetIconName(int index);

 private:
  bool CopyToRemote(std::size_t count);
  bool CopyFromRemote(std::size_t count);
  // An item request whose record lies in the memory reserved in the list view's process:
  // the first toRemote bytes cross over, the request goes, the first fromRemote bytes come
  // back. Done only when the list view answered nonzero and the copies succeeded; no
  // answer abandons the buffer.
  Reply ItemRequestInRemote(UINT message, std::size_t toRemote, std::size_t fromRemote);
  // Up to limit bytes at address in the list view's process, as many of them as can be
  // read.
  std::string ReadRemoteBytes(std::uint64_t address, std::size_t limit) const;

  // Not owned: the list view the buffer serves.
  HWND window_ = nullptr;
  ExchangeWay way_ = ExchangeWay::ProcessMemory;
  const ItemRecordLayout* record_ = &kItemRecord32;
  std::size_t size_ = 0;
  // The mapping way's parts.
  UniqueHandle mapping_;
  std::unique_ptr<void, ExchangeViewUnmapper> view_;
  // The process-memory way's parts: the memory in the list view's process and its local
  // copy.
  RemoteMemory remote_;
  std::vector<std::byte> local_;
  ExchangeTransfers transfers_;
};

}  // namespace pelmora
