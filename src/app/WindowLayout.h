#pragma once

// Where the main window's controls go when the window changes size: plain arithmetic, so
// that it is tested without a window. No Windows headers here.

namespace pelmora {

namespace layout {

// A control's place in the client area of its window.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The client-area edges that a control keeps its distance to.
struct Anchors {
  bool left = true;
  bool top = true;
  bool right = false;
  bool bottom = false;
};

struct Size {
  int width = 0;
  int height = 0;
};

// Where a control that stood at `initial` in a client area of `initialClient` goes in a
// client area of `client`: it keeps its distance to each edge it follows, stretching when
// it follows both opposite edges; a stretched size never goes below zero.
Rect AnchoredRect(const Rect& initial, Anchors anchors, Size initialClient, Size client);

}  // namespace layout

}  // namespace pelmora
