#include "check/CommandRunWin32.h"

#include <windows.h>

#include <utility>

#include "commands/Commands.h"
#include "slots/SlotListing.h"

namespace pelmora::check {

namespace {

// The messages go into the report; the screen is the one the check was handed.
class ReportingUser final : public UserServices {
 public:
  explicit ReportingUser(UserServices& screen) : screen_(screen) {}
  void ShowMessage(std::string_view text, std::string_view, MessageButtons) override { told.emplace_back(text); }
  ScreenSize GetScreenSize() override { return screen_.GetScreenSize(); }
  ScreenQueryScope HoldScreenQueries() override { return screen_.HoldScreenQueries(); }

  std::vector<std::string> told;

 private:
  UserServices& screen_;
};

// The check has no slot list: a save's listing goes nowhere.
class NoGrid final : public SlotGrid {
 public:
  void SetCellText(int, int, std::string_view) override {}
};

}  // namespace

std::vector<std::string> RunCommand(Command command, DesktopAccess& desktop, const CheckServices& services,
                                    const std::u16string& dataFolder, int slotIndex) {
  ReportingUser user(services.user);
  NoGrid grid;
  CommandContext context{services.files, user, desktop, grid, &services.codePage, dataFolder};
  if (command == Command::Save) {
    SaveLayout(context, slotIndex);
  } else {
    RestoreLayout(context, slotIndex);
  }
  return std::move(user.told);
}

}  // namespace pelmora::check
