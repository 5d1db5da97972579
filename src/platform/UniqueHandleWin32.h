#pragma once

// The owner of a kernel handle (a process, a file, a file mapping). Win32 only.

#include <windows.h>

#include <memory>
#include <type_traits>

namespace pelmora {

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};

// Null stands for no handle: a handle that a function gives back as INVALID_HANDLE_VALUE
// for a failure is turned into null before it is handed to an owner.
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

}  // namespace pelmora
