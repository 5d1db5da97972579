#pragma once

#include <cstddef>

namespace pelmora {

// Moves size bytes in as many steps as the system needs. step(done, left) moves some of
// the left bytes that follow the done ones and returns how many it moved; 0 ends the
// transfer (an error, or the end of a file). Returns how many bytes were moved in all.
template <typename Step>
std::size_t TransferInSteps(std::size_t size, Step step) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t moved = step(done, size - done);
    if (moved == 0) {
      break;
    }
    done += moved;
  }
  return done;
}

}  // namespace pelmora
