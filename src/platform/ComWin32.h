#pragma once

// Owners for COM on a thread and for the memory that COM hands out, and the two steps of a
// chain of COM calls, shared by the program, its Windows tests and the stand-in desktop.
// Win32 only, header only.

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

// Ends the enclosing function with the HRESULT of a call that failed, in the manner of
// WIL's RETURN_IF_FAILED, so that a chain of calls that each may fail reads as its steps.
#define RETURN_IF_FAILED(call)                                           \
  do {                                                                   \
    if (const HRESULT returnIfFailed = (call); FAILED(returnIfFailed)) { \
      return returnIfFailed;                                             \
    }                                                                    \
  } while (false)

// Ends the enclosing function with result when a call handed out no object (WIL's
// RETURN_HR_IF_NULL).
#define RETURN_HR_IF_NULL(result, object) \
  do {                                    \
    if ((object) == nullptr) {            \
      return (result);                    \
    }                                     \
  } while (false)
