#pragma once

// Widening the 32-bit millisecond tick count, which wraps every 49.7 days, into a 64-bit
// count that does not: what GetTickCount64 gives on Windows Vista and later, built from
// GetTickCount where that is all the system has.

#include <cstdint>

namespace pelmora {

// The 64-bit count for a fresh 32-bit reading, given the last 64-bit count handed out.
// A reading below the last one's low half means a wrap when it lies more than half the
// range behind it; a smaller step back is a reading that another thread overtook, and
// the last count stands, so that the count never runs backwards.
constexpr std::uint64_t WidenTickCount(std::uint64_t last, std::uint32_t reading) {
  constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;
  const auto lastLow = static_cast<std::uint32_t>(last);
  const std::uint64_t sameRound = (last - lastLow) + reading;
  if (reading >= lastLow) {
    return sameRound;
  }
  if (lastLow - reading > 0x80000000u) {
    return sameRound + kWrap;
  }
  return last;
}

}  // namespace pelmora
