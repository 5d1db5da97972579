#pragma once

// Which icons of a benchmark's desktop carry the label of an earlier icon: in every
// hundred, two pairs and two threes, spread over the hundred, so that a tenth of the icons
// share their label with one or two others, as the same name in the user's and the public
// desktop, or a document beside its PDF while extensions are hidden, make them share it.

#include <array>
#include <cstddef>
#include <utility>

namespace pelmora::bench {

// The index of the earlier icon whose label icon i repeats, or i itself when its label is
// its own.
inline std::size_t LabelSource(std::size_t i) {
  // Place in the hundred, and the place of the earlier icon whose label it repeats.
  constexpr std::array<std::pair<std::size_t, std::size_t>, 6> kRepeats = {
      {{57, 7}, {73, 23}, {45, 12}, {88, 12}, {64, 31}, {97, 31}}};
  for (const auto& [place, source] : kRepeats) {
    if (i % 100 == place) {
      return i - place + source;
    }
  }
  return i;
}

}  // namespace pelmora::bench
