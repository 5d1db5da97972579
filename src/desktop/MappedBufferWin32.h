#pragma once

// The Windows 95 family's way of sharing memory with the list view. Win32 only.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "desktop/ExchangeBufferWin32.h"
#include "platform/UniqueHandleWin32.h"

namespace pelmora {

// A view of an anonymous file mapping: on the Windows 95 family such a view lies at the
// same address in every process, so the list view is handed the view's own address and
// reads and writes the very bytes that this process does. Owns the mapping and its view,
// and gives back the view first.
class MappedBuffer final : public ExchangeBuffer {
 public:
  // Maps size bytes, zero-filled; not Usable when the mapping or its view could not be
  // made.
  explicit MappedBuffer(std::size_t size);

  // A buffer for any list view: every process reaches the view, so no process is opened.
  static std::unique_ptr<ExchangeBuffer> Open(DWORD processId, std::size_t size);

  bool Usable() const override { return mapping_ != nullptr && view_ != nullptr; }
  std::uint64_t Address() const override;
  bool Write(std::size_t offset, std::span<const std::byte> bytes) override;
  bool Read(std::size_t offset, std::span<std::byte> bytes) override;
  // Reads only inside this mapping: any other address may be the shell's own memory,
  // which is not this process's to read.
  std::string ReadPointedAt(std::uint64_t address, std::size_t limit) override;
  void Abandon() override;
  // Nothing is copied: the list view reads and writes the view itself.
  ExchangeTransfers TransfersForTesting() const override { return {}; }

 private:
  struct ViewUnmapper {
    void operator()(void* view) const;
  };

  // The view's bytes; empty when there is no view.
  std::span<std::byte> Bytes() const;

  // Declared before the view, so that the view is unmapped first.
  UniqueHandle mapping_;
  std::unique_ptr<void, ViewUnmapper> view_;
  std::size_t size_ = 0;
};

}  // namespace pelmora
