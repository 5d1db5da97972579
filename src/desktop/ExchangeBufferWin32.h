#pragma once

// What a request to the list view passes by address lies in an ExchangeBuffer: memory
// that this process and the list view's process can both reach. Each way of making such
// memory is a type of its own (MappedBufferWin32.h, ProcessMemoryBufferWin32.h) that owns
// what it took; the requests are written once over this interface
// (ListViewRequestsWin32.h). Win32 only.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pelmora {

// How many copies a buffer has made into the list view's process and back, so that a
// test can see what a loop costs.
struct ExchangeTransfers {
  int toRemote = 0;
  int fromRemote = 0;
};

// Bytes at an address of the list view's process: a request hands the list view that
// address, after this process has written the request's record there, and reads the
// answer back from it.
class ExchangeBuffer {
 public:
  virtual ~ExchangeBuffer() = default;

  // Whether every part of the buffer was made and is still held; nothing crosses through
  // a buffer that is not.
  virtual bool Usable() const = 0;
  // The buffer's address as the list view sees it.
  virtual std::uint64_t Address() const = 0;
  // False when the bytes did not arrive.
  virtual bool Write(std::size_t offset, std::span<const std::byte> bytes) = 0;
  // False when the bytes could not be read.
  virtual bool Read(std::size_t offset, std::span<std::byte> bytes) = 0;
  // Up to limit bytes at an address that the list view answered with (it may point a
  // record at text of its own instead of filling the buffer): as many of them as this
  // way of sharing memory can read safely, none when it cannot read there at all.
  virtual std::string ReadPointedAt(std::uint64_t address, std::size_t limit) = 0;
  // Gives up the memory that the list view was handed without releasing it, for a request
  // that went unanswered: the list view may still take it later and write there. It stays
  // reserved until the process that holds it ends; the buffer is no longer Usable.
  virtual void Abandon() = 0;
  virtual ExchangeTransfers TransfersForTesting() const = 0;
};

}  // namespace pelmora
