#pragma once

// How the check runs the program's own save and load: the commands themselves, handed a
// desktop of the check's choosing, a folder of the check's own instead of the program's
// Data folder, and a user service that writes the messages into the report instead of
// showing them. Win32 only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "check/CheckServices.h"
#include "desktop/DesktopAccess.h"
#include "platform/Services.h"

namespace pelmora::check {

enum class Command { Save, Load };

// Runs one command on slot slotIndex of dataFolder with desktop and the services' files, screen and code page; returns
// the texts of the messages that the program would have shown, in order (UTF-8), empty when it had nothing to say. An
// error inside a desktop request reaches the caller.
std::vector<std::string> RunCommand(Command command, DesktopAccess& desktop, const CheckServices& services,
                                    const std::u16string& dataFolder, int slotIndex);

// A desktop that always takes one way: what locate gives, with no other way to fall back
// to, so that a command that this way cannot serve says so instead of quietly taking the
// other one.
class OneWayDesktop final : public DesktopAccess {
 public:
  using Locate = std::function<std::unique_ptr<DesktopIcons>()>;
  explicit OneWayDesktop(Locate locate) : locate_(std::move(locate)) {}
  std::unique_ptr<DesktopIcons> LocateIcons() override { return locate_(); }
  std::unique_ptr<DesktopIcons> OtherWay(DesktopIcons&) override { return nullptr; }

 private:
  Locate locate_;
};

// The desktop's list view, on the list-view way only; names become labels in codePage.
std::unique_ptr<DesktopIcons> LocateListViewWay(const CodePage& codePage);
// The desktop's folder view, on the folder-view way only; null when it cannot be reached.
std::unique_ptr<DesktopIcons> LocateFolderViewWay(const CodePage& codePage);

}  // namespace pelmora::check
