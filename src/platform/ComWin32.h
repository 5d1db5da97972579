#pragma once

// Owners for COM on a thread and for the memory that COM hands out, shared by the program,
// its Windows tests and the stand-in desktop. Win32 only, header only.

#include <windows.h>

#include <objbase.h>

#include <memory>

namespace pelmora {

// COM on this thread, in the given apartment (COINIT_MULTITHREADED or
// COINIT_APARTMENTTHREADED), for as long as the object lives.
class ComApartment {
 public:
  explicit ComApartment(DWORD model) : result_(::CoInitializeEx(nullptr, model)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) {
      ::CoUninitialize();
    }
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

// Memory that a COM call handed over (an item ID list, a text), freed with CoTaskMemFree.
struct CoTaskMemFreer {
  void operator()(void* memory) const noexcept { ::CoTaskMemFree(memory); }
};
template <typename T>
using UniqueCoTaskMem = std::unique_ptr<T, CoTaskMemFreer>;

}  // namespace pelmora
