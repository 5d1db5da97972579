#pragma once

// The check's report: one line per check, each beginning with its verdict and the check's
// name, then a line of totals. Portable: plain text in, plain text out, so that a tester's
// file reads the same whichever Windows wrote it. Texts are UTF-8.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/DesktopAccess.h"

namespace pelmora::check {

enum class Verdict { Ok, Fail, Skip, Info };

struct ReportLine {
  Verdict verdict = Verdict::Info;
  std::string name;
  std::string details;
};

// The exit codes: no check failed, one did, no desktop was found.
inline constexpr int kExitAllHeld = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitNoDesktop = 2;

class Report {
 public:
  // Called with every line as it is added, so that a tester sees each check as it ends.
  explicit Report(std::function<void(const ReportLine&)> onLine = {}) : onLine_(std::move(onLine)) {}

  void Add(Verdict verdict, std::string_view name, std::string_view details);

  // "ok same-icons 12 icons ..." for one line; the totals line, "7 ok, 0 FAIL, 1 skip".
  static std::string TextOf(const ReportLine& line);
  std::string Totals() const;
  int Count(Verdict verdict) const;

  // What the program ends with: kExitNoDesktop when no desktop was found, else whether a
  // check failed.
  int ExitCode(bool desktopFound) const;

 private:
  std::function<void(const ReportLine&)> onLine_;
  std::vector<ReportLine> lines_;
};

// Bytes as "e3 81 82", for a tester to compare what two ways gave.
std::string HexBytes(std::string_view bytes);
// UTF-16 code units as "3042 0020".
std::string HexUnits(std::u16string_view units);
// A point as "(12,-4)".
std::string PointText(IconPoint point);

}  // namespace pelmora::check
