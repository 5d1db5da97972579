/*
 * Collects the report's lines in order and passes each one on as soon as it is stored. The totals
 * and the exit code are counted afresh from the stored lines, so a line added later changes them.
 * The remaining functions format bytes, code units and points as text for the details.
 */
#include "check/CheckReport.h"

#include <algorithm>

namespace pelmora::check {

namespace {

std::string_view WordOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::Fail: return "FAIL";
    case Verdict::Skip: return "skip";
    case Verdict::Info: return "info";
  }
  // Reached only by a value outside the enumerators.
  return "info";
}

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

void Report::Add(Verdict verdict, std::string_view name, std::string_view details) {
  lines_.push_back({verdict, std::string(name), std::string(details)});
  // The callback may be empty. It gets a reference into lines_, which the next Add can invalidate,
  // so it must not keep it.
  if (onLine_) {
    onLine_(lines_.back());
  }
}

std::string Report::TextOf(const ReportLine& line) {
  std::string text(WordOf(line.verdict));
  text += ' ';
  text += line.name;
  if (!line.details.empty()) {
    text += ' ';
    text += line.details;
  }
  return text;
}

int Report::Count(Verdict verdict) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [verdict](const ReportLine& line) { return line.verdict == verdict; }));
}

std::string Report::Totals() const {
  // Info lines are left out of the totals.
  return std::to_string(Count(Verdict::Ok)) + " ok, " + std::to_string(Count(Verdict::Fail)) + " FAIL, " +
         std::to_string(Count(Verdict::Skip)) + " skip";
}

int Report::ExitCode(bool desktopFound) const {
  // A missing desktop outranks any failed check.
  if (!desktopFound) {
    return kExitNoDesktop;
  }
  return Count(Verdict::Fail) == 0 ? kExitAllHeld : kExitFailed;
}

std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, E3 would be negative and index before the digits; unsigned, it gives
    // 14 and 3, "e3".
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) {
      text += ' ';
    }
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
  }
  return text;
}

std::string HexUnits(std::u16string_view units) {
  std::string text;
  for (const char16_t unit : units) {
    if (!text.empty()) {
      text += ' ';
    }
    for (int shift = 12; shift >= 0; shift -= 4) {
      text += kHexDigits[(unit >> shift) & 0xF];
    }
  }
  return text;
}

std::string PointText(IconPoint point) {
  std::string text = "(";
  text += std::to_string(point.x);
  text += ',';
  text += std::to_string(point.y);
  text += ')';
  return text;
}

}  // namespace pelmora::check
