#include "app/WindowLayout.h"

#include <algorithm>

namespace pelmora {

namespace layout {

namespace {

// One axis: the start and length along it, given which of its two edges are followed.
void Place(int initialStart, int initialLength, bool nearEdge, bool farEdge, int growth, int& start, int& length) {
  start = initialStart;
  length = initialLength;
  if (nearEdge && farEdge) {
    length = std::max(initialLength + growth, 0);
  } else if (farEdge) {
    start = initialStart + growth;
  }
}

}  // namespace

Rect AnchoredRect(const Rect& initial, Anchors anchors, Size initialClient, Size client) {
  Rect placed;
  Place(initial.left, initial.width, anchors.left, anchors.right, client.width - initialClient.width, placed.left,
        placed.width);
  Place(initial.top, initial.height, anchors.top, anchors.bottom, client.height - initialClient.height, placed.top,
        placed.height);
  return placed;
}

}  // namespace layout

}  // namespace pelmora
