#pragma once

// The checks that a tester runs on a real desktop, in their order: what the system is,
// where the desktop is, the road to its folder view, whether both ways see the same icons
// and save the same slot, whether moves and a load last past a refresh, and whether every
// icon stands where it stood at the start. Whatever happens, every icon that a check moved
// is put back through the way that lasts before the checks end. Win32 only.

#include <atomic>
#include <string>

#include "check/CheckReport.h"
#include "check/CommandRunWin32.h"

namespace pelmora::check {

struct CheckSettings {
  // Reads only: nothing is moved and nothing is refreshed.
  bool readOnly = false;
  // The check's own temporary folder for its slots; never the program's Data folder.
  std::u16string slotFolder;
  // Set when the user asked the check to stop (Ctrl-C): the checks not yet begun are
  // skipped, and what was moved is put back.
  const std::atomic<bool>* stop = nullptr;
};

// Runs every check into report with the services it is handed; false when no desktop was
// found.
bool RunDesktopChecks(Report& report, const CheckSettings& settings, const CheckServices& services);

}  // namespace pelmora::check
