#pragma once

// The stand-in desktop's icon file: UTF-8 text, one icon a line, "x<TAB>y<TAB>label".
// The label is the rest of the line, taken as it stands: per-cent signs, backslashes,
// spaces and tabs are ordinary characters, and an empty rest is an empty label. A line
// ending in CR LF loses the CR. Empty lines and lines that start with '#' are skipped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StandInIcon {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::wstring label;
};

struct IconFileResult {
  std::vector<StandInIcon> icons;
  // Empty when the whole file was read; otherwise what is wrong, with the line number.
  std::string error;
};

IconFileResult ParseIconFile(std::string_view text);

// A default desktop: the ordinary names of a Japanese Windows desktop and a few more.
std::vector<StandInIcon> DefaultIcons();
