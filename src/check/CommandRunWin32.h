#pragma once

// How the check runs the program's own save and load: the commands themselves, handed a
// desktop of the check's choosing, a folder of the check's own instead of the program's
// Data folder, and a user service that writes the messages into the report instead of
// showing them. Win32 only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "check/CheckServices.h"
#include "desktop/DesktopAccess.h"
#include "desktop/ShellDesktopWin32.h"
#include "platform/Services.h"

namespace pelmora::check {

enum class Command { Save, Load };

// Runs one command on slot slotIndex of dataFolder with desktop and the services' files, screen and code page; returns
// the texts of the messages that the program would have shown, in order (UTF-8), empty when it had nothing to say. An
// error inside a desktop request reaches the caller.
std::vector<std::string> RunCommand(Command command, DesktopAccess& desktop, const CheckServices& services,
                                    const std::u16string& dataFolder, int slotIndex);

// The desktop that the check found, handed to a command on one of its ways with no other
// to fall back to, so that a command that this way cannot serve says so instead of
// quietly taking the other one.
inline LocatedAccess OneWay(const FoundDesktop& found, std::shared_ptr<DesktopIcons> way) {
  return LocatedAccess(LocatedDesktop{found.located.platform, std::move(way), {}});
}

}  // namespace pelmora::check
