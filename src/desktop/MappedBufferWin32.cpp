/*
 * Shares one block of memory with the list view through a file mapping backed by the paging file.
 * The constructor maps it, Address gives out where it lies, and Write and Read copy through the
 * span that Bytes returns. Without a view that span is empty, so the same bounds checks that guard
 * the range also refuse non-empty transfers.
 */
#include "desktop/MappedBufferWin32.h"

#include <algorithm>

namespace pelmora {

void MappedBuffer::ViewUnmapper::operator()(void* view) const { UnmapViewOfFile(view); }

MappedBuffer::MappedBuffer(std::size_t size)
    : mapping_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), nullptr)),
      size_(size) {
  if (mapping_ != nullptr) {
    view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, size_));
  }
}

std::unique_ptr<ExchangeBuffer> MappedBuffer::Open(DWORD, std::size_t size) {
  return std::make_unique<MappedBuffer>(size);
}

std::uint64_t MappedBuffer::Address() const { return reinterpret_cast<std::uintptr_t>(view_.get()); }

std::span<std::byte> MappedBuffer::Bytes() const {
  if (view_ == nullptr) {
    return {};
  }
  return {static_cast<std::byte*>(view_.get()), size_};
}

bool MappedBuffer::Write(std::size_t offset, std::span<const std::byte> bytes) {
  const std::span<std::byte> view = Bytes();
  // Subtracting after the offset check cannot wrap, whereas offset + size could. In a 100-byte
  // view, 4 bytes at offset 96 fit and 5 are refused.
  if (offset > view.size() || bytes.size() > view.size() - offset) {
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), view.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

bool MappedBuffer::Read(std::size_t offset, std::span<std::byte> bytes) {
  const std::span<const std::byte> view = Bytes();
  if (offset > view.size() || bytes.size() > view.size() - offset) {
    return false;
  }
  const std::span<const std::byte> from = view.subspan(offset, bytes.size());
  std::copy(from.begin(), from.end(), bytes.begin());
  return true;
}

std::string MappedBuffer::ReadPointedAt(std::uint64_t address, std::size_t limit) {
  const std::uint64_t start = Address();
  if (view_ == nullptr || address < start || address - start >= size_) {
    return {};
  }
  const auto offset = static_cast<std::size_t>(address - start);
  // Cut to what is left of the mapping, with no search for a terminating zero: in 4096 bytes, an
  // address 4080 past the start with limit 260 gives 16 bytes.
  std::string bytes(std::min(limit, size_ - offset), '\0');
  Read(offset, std::as_writable_bytes(std::span(bytes)));
  return bytes;
}

void MappedBuffer::Abandon() {
  // The view stays mapped for the list view; only the handle is closed.
  static_cast<void>(view_.release());
  // A mapped view keeps the memory alive without this handle.
  mapping_.reset();
}

}  // namespace pelmora
