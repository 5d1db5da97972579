#include "desktop/ProcessMemoryBufferWin32.h"

#include <algorithm>

namespace pelmora {

namespace {

// The rights that this way needs: reserve, read and write memory.
constexpr DWORD kProcessMemoryRights = PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE;

// The address that address + offset is in this process's terms.
void* At(std::uint64_t address, std::size_t offset = 0) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address + offset));
}

}  // namespace

void ProcessMemoryBuffer::RemoteReleaser::operator()(void* address) const {
  VirtualFreeEx(process, address, 0, MEM_RELEASE);
}

ProcessMemoryBuffer::ProcessMemoryBuffer(DWORD processId, std::size_t size)
    : process_(OpenProcess(kProcessMemoryRights, FALSE, processId)),
      memory_(nullptr, RemoteReleaser{process_.get()}),
      size_(size) {
  if (process_ != nullptr) {
    memory_.reset(VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  }
}

std::unique_ptr<ExchangeBuffer> ProcessMemoryBuffer::Open(DWORD processId, std::size_t size) {
  return std::make_unique<ProcessMemoryBuffer>(processId, size);
}

std::uint64_t ProcessMemoryBuffer::Address() const { return reinterpret_cast<std::uintptr_t>(memory_.get()); }

bool ProcessMemoryBuffer::Inside(std::size_t offset, std::size_t count) const {
  return memory_ != nullptr && offset <= size_ && count <= size_ - offset;
}

bool ProcessMemoryBuffer::Write(std::size_t offset, std::span<const std::byte> bytes) {
  if (!Inside(offset, bytes.size())) {
    return false;
  }
  ++transfers_.toRemote;
  SIZE_T written = 0;
  return WriteProcessMemory(process_.get(), At(Address(), offset), bytes.data(), bytes.size(), &written) != FALSE;
}

bool ProcessMemoryBuffer::Read(std::size_t offset, std::span<std::byte> bytes) {
  if (!Inside(offset, bytes.size())) {
    return false;
  }
  ++transfers_.fromRemote;
  SIZE_T read = 0;
  return ReadProcessMemory(process_.get(), At(Address(), offset), bytes.data(), bytes.size(), &read) != FALSE;
}

std::string ProcessMemoryBuffer::ReadPointedAt(std::uint64_t address, std::size_t limit) {
  // A read fails as a whole when any of its bytes cannot be read, and the text may end
  // just before memory that cannot: it is read up to each page's end at a time, and as
  // far as it can be.
  constexpr std::uint64_t kPage = 4096;
  std::string bytes;
  while (bytes.size() < limit) {
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(limit - bytes.size(), kPage - address % kPage));
    const std::size_t at = bytes.size();
    bytes.resize(at + chunk);
    SIZE_T read = 0;
    if (ReadProcessMemory(process_.get(), At(address), bytes.data() + at, chunk, &read) == FALSE) {
      bytes.resize(at);
      break;
    }
    address += chunk;
  }
  return bytes;
}

void ProcessMemoryBuffer::Abandon() {
  // The memory stays reserved for the list view; only the handle is closed.
  static_cast<void>(memory_.release());
  process_.reset();
}

}  // namespace pelmora
