#pragma once

// Owners for COM on a thread and for the memory that COM hands out, and the steps of a
// chain of COM calls, shared by the program, its Windows tests and the stand-in desktop.
// Win32 only, header only.

#include <windows.h>

#include <objbase.h>

#include <concepts>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

namespace pelmora {

// What the chain macros below take: an HRESULT and nothing that merely converts to one.
template <typename T>
concept IsHresult = std::same_as<std::remove_cvref_t<T>, HRESULT>;

// An HRESULT as the Windows headers write it: 0x80004005.
inline std::string HresultText(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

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

// Ends the enclosing function with the HRESULT of a call that failed, as WIL's
// RETURN_IF_FAILED does, so that a chain of calls reads as its steps. Only an HRESULT is
// taken: a BOOL or a DWORD would never count as failed.
#define PELMORA_RETURN_IF_FAILED(call)                                                                \
  do {                                                                                                \
    static_assert(::pelmora::IsHresult<decltype(call)>, "PELMORA_RETURN_IF_FAILED takes an HRESULT"); \
    if (const HRESULT pelmoraFailed = (call); FAILED(pelmoraFailed)) {                                \
      return pelmoraFailed;                                                                           \
    }                                                                                                 \
  } while (false)

// Ends the enclosing function with result when a call handed out no object.
#define PELMORA_RETURN_HR_IF_NULL(result, object)                                                          \
  do {                                                                                                     \
    static_assert(::pelmora::IsHresult<decltype(result)>, "PELMORA_RETURN_HR_IF_NULL returns an HRESULT"); \
    if ((object) == nullptr) {                                                                             \
      return (result);                                                                                     \
    }                                                                                                      \
  } while (false)
