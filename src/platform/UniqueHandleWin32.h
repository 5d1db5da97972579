#pragma once

// Owners of kernel handles. Win32 only. The system gives back "no handle" in two ways:
// most functions as null (OpenProcess, CreateEvent, CreateFileMapping), the file
// functions as INVALID_HANDLE_VALUE (CreateFile, FindFirstFile). Each kind has an owner of
// its own, so that an owner never has to be told which empty value its handle uses, nor
// how to give it back.

#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace pelmora {

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};

// A handle that is empty as null.
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// A handle that is empty as INVALID_HANDLE_VALUE, given back by Closer.
template <typename Closer>
class UniqueInvalidValueHandle {
 public:
  UniqueInvalidValueHandle() = default;
  explicit UniqueInvalidValueHandle(HANDLE handle) noexcept : handle_(handle) {}
  UniqueInvalidValueHandle(UniqueInvalidValueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueInvalidValueHandle& operator=(UniqueInvalidValueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueInvalidValueHandle(const UniqueInvalidValueHandle&) = delete;
  UniqueInvalidValueHandle& operator=(const UniqueInvalidValueHandle&) = delete;
  ~UniqueInvalidValueHandle() { reset(); }

  HANDLE get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() noexcept { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  void reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept {
    if (const HANDLE old = std::exchange(handle_, handle); old != INVALID_HANDLE_VALUE) {
      Closer()(old);
    }
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// What CreateFile gives.
using UniqueFileHandle = UniqueInvalidValueHandle<HandleCloser>;

struct FindCloser {
  void operator()(HANDLE handle) const noexcept { ::FindClose(handle); }
};

using UniqueFindHandle = UniqueInvalidValueHandle<FindCloser>;

}  // namespace pelmora
