#pragma once

// The buffers that a test's or the bench's desktop, which hands its requests on to
// another desktop, holds open on that other one for as long as its own are open.

#include <optional>

#include "desktop/DesktopAccess.h"

namespace pelmora {

class HeldBuffers {
 public:
  bool Open(DesktopIcons& inner, IconBuffer which) {
    std::optional<OpenIconBuffer>& held = Held(which);
    held.reset();
    return held.emplace(inner.OpenBuffer(which)).Usable();
  }
  void Close(IconBuffer which) { Held(which).reset(); }

 private:
  std::optional<OpenIconBuffer>& Held(IconBuffer which) {
    return which == IconBuffer::Positions ? positions_ : labels_;
  }

  std::optional<OpenIconBuffer> positions_;
  std::optional<OpenIconBuffer> labels_;
};

}  // namespace pelmora
