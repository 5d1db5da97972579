#pragma once

// The NT family's way of sharing memory with the list view. Win32 only.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "desktop/ExchangeBufferWin32.h"
#include "platform/UniqueHandleWin32.h"

namespace pelmora {

// Memory reserved in the list view's process: the list view is handed its address there,
// and this process copies bytes over before each request and back after it. Owns the
// handle of that process and the reservation, and gives back the memory first, then the
// handle.
class ProcessMemoryBuffer final : public ExchangeBuffer {
 public:
  // Opens the process with the rights this way needs (reserve, read and write memory) and
  // reserves size bytes there, zero-filled; not Usable when either failed, as for no
  // process at all (id 0).
  ProcessMemoryBuffer(DWORD processId, std::size_t size);

  static std::unique_ptr<ExchangeBuffer> Open(DWORD processId, std::size_t size);

  bool Usable() const override { return memory_ != nullptr; }
  std::uint64_t Address() const override;
  bool Write(std::size_t offset, std::span<const std::byte> bytes) override;
  bool Read(std::size_t offset, std::span<std::byte> bytes) override;
  // Reads anywhere in the list view's process, as far as the text can be read there.
  std::string ReadPointedAt(std::uint64_t address, std::size_t limit) override;
  void Abandon() override;
  ExchangeTransfers TransfersForTesting() const override { return transfers_; }

 private:
  // Releases the reservation in the process whose handle the buffer holds.
  struct RemoteReleaser {
    HANDLE process = nullptr;
    void operator()(void* address) const;
  };

  // Whether offset and count bytes from it lie inside the reservation.
  bool Inside(std::size_t offset, std::size_t count) const;

  // Declared before the memory, so that the memory is released first.
  UniqueHandle process_;
  std::unique_ptr<void, RemoteReleaser> memory_;
  std::size_t size_ = 0;
  ExchangeTransfers transfers_;
};

}  // namespace pelmora
