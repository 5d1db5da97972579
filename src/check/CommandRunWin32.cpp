#include "check/CommandRunWin32.h"

#include <windows.h>

#include <utility>

#include "commands/Commands.h"
#include "desktop/FolderViewWayWin32.h"
#include "desktop/LabelConversionWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/LocatorWin32.h"
#include "platform/Services.h"
#include "slots/SlotFolder.h"
#include "slots/SlotListing.h"
#include "slots/Utf16LabelBlock.h"

namespace pelmora::check {

namespace {

// The messages go into the report; the screen is the platform's own.
class ReportingUser final : public UserServices {
 public:
  void ShowMessage(std::string_view text, std::string_view, MessageButtons) override { told.emplace_back(text); }
  ScreenSize GetScreenSize() override { return PlatformUserServices().GetScreenSize(); }
  ScreenQueryScope HoldScreenQueries() override { return PlatformUserServices().HoldScreenQueries(); }

  std::vector<std::string> told;
};

// The check has no slot list: a save's listing goes nowhere.
class NoGrid final : public SlotGrid {
 public:
  void SetCellText(int, int, std::string_view) override {}
};

// Forwards everything to the way it holds, except that it has no other way.
class WithoutFallback final : public DesktopIcons {
 public:
  explicit WithoutFallback(std::unique_ptr<DesktopIcons> way) : way_(std::move(way)) {}

  DesktopAnswer<std::int64_t> GetIconCount() override { return way_->GetIconCount(); }
  DesktopAnswer<bool> ArrangesAutomatically() override { return way_->ArrangesAutomatically(); }
  bool OpenPositionBuffer() override { return way_->OpenPositionBuffer(); }
  DesktopAnswer<IconPoint> GetIconPosition(int index) override { return way_->GetIconPosition(index); }
  void ClosePositionBuffer() override { way_->ClosePositionBuffer(); }
  bool OpenLabelBuffer() override { return way_->OpenLabelBuffer(); }
  DesktopAnswer<std::string> GetIconLabel(int index) override { return way_->GetIconLabel(index); }
  DesktopAnswer<IconLabel> GetIconLabelAndName(int index) override { return way_->GetIconLabelAndName(index); }
  void CloseLabelBuffer() override { way_->CloseLabelBuffer(); }
  std::size_t MovesPerRequest() const override { return way_->MovesPerRequest(); }
  Reply MoveIcons(std::span<const IconMove> moves) override { return way_->MoveIcons(moves); }

 private:
  std::unique_ptr<DesktopIcons> way_;
};

}  // namespace

std::unique_ptr<DesktopIcons> OneWayDesktop::LocateIcons() {
  std::unique_ptr<DesktopIcons> way = locate_();
  if (!way) {
    return nullptr;
  }
  return std::make_unique<WithoutFallback>(std::move(way));
}

std::unique_ptr<DesktopIcons> LocateListViewWay() { return ListViewWayTo(LocateDesktopListView()); }

std::unique_ptr<DesktopIcons> LocateFolderViewWay() {
  HWND listView = LocateDesktopListView();
  if (listView == nullptr) {
    return nullptr;
  }
  auto folderView = std::make_unique<FolderViewWay>(listView);
  if (folderView->Reach() != Reply::Done) {
    return nullptr;
  }
  return folderView;
}

std::vector<std::string> RunCommand(Command command, DesktopAccess& desktop, const std::string& dataFolder,
                                    int slotIndex) {
  // The commands read their inputs from the program's registrations: set here for the one
  // command and put back as they were before it returns, however it returns.
  ReportingUser user;
  NoGrid grid;
  const Win32LabelCodePage codePage;
  struct Registrations {
    Registrations(ReportingUser& user, SlotGrid& grid, DesktopAccess& desktop, const LabelCodePage& codePage,
                  const std::string& dataFolder)
        : dataFolder_(std::exchange(DataFolderPath, dataFolder)), codePage_(SystemLabelCodePage()) {
      SetServices(nullptr, &user);
      SetSlotGrid(&grid);
      SetDesktop(&desktop);
      SetSystemLabelCodePage(&codePage);
    }
    ~Registrations() {
      SetSystemLabelCodePage(codePage_);
      SetDesktop(nullptr);
      SetSlotGrid(nullptr);
      SetServices(nullptr, nullptr);
      DataFolderPath = dataFolder_;
    }
    Registrations(const Registrations&) = delete;
    Registrations& operator=(const Registrations&) = delete;
    std::string dataFolder_;
    const LabelCodePage* codePage_;
  };
  {
    const Registrations registrations(user, grid, desktop, codePage, dataFolder);
    if (command == Command::Save) {
      SaveLayout(slotIndex);
    } else {
      RestoreLayout(slotIndex);
    }
  }
  return std::move(user.told);
}

}  // namespace pelmora::check
