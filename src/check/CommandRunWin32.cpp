#include "check/CommandRunWin32.h"

#include <windows.h>

#include <utility>

#include "commands/Commands.h"
#include "desktop/FolderViewWayWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/LocatorWin32.h"
#include "desktop/ShellDesktopWin32.h"
#include "platform/Services.h"
#include "slots/SlotListing.h"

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
  DesktopAnswer<IconPoint> GetIconPosition(int index) override { return way_->GetIconPosition(index); }
  DesktopAnswer<std::string> GetIconLabel(int index) override { return way_->GetIconLabel(index); }
  DesktopAnswer<IconLabel> GetIconLabelAndName(int index) override { return way_->GetIconLabelAndName(index); }
  std::size_t MovesPerRequest() const override { return way_->MovesPerRequest(); }
  Reply MoveIcons(std::span<const IconMove> moves) override { return way_->MoveIcons(moves); }

 private:
  bool MakeBuffer(IconBuffer which) override { return buffers_.Open(*way_, which); }
  void ReleaseBuffer(IconBuffer which) override { buffers_.Close(which); }

  std::unique_ptr<DesktopIcons> way_;
  HeldBuffers buffers_;
};

}  // namespace

std::unique_ptr<DesktopIcons> OneWayDesktop::LocateIcons() {
  std::unique_ptr<DesktopIcons> way = locate_();
  if (!way) {
    return nullptr;
  }
  return std::make_unique<WithoutFallback>(std::move(way));
}

std::unique_ptr<DesktopIcons> LocateListViewWay() {
  const SystemPlatform platform = CheckPlatform();
  return ListViewWayTo(LocateDesktopListView(platform.PlatformId), platform.PlatformId);
}

std::unique_ptr<DesktopIcons> LocateFolderViewWay() {
  const SystemPlatform platform = CheckPlatform();
  std::unique_ptr<FolderViewWay> folderView = FolderViewWayFor(LocateDesktopListView(platform.PlatformId), platform);
  if (!folderView || folderView->Reach() != Reply::Done) {
    return nullptr;
  }
  return folderView;
}

std::vector<std::string> RunCommand(Command command, DesktopAccess& desktop, const std::string& dataFolder,
                                    int slotIndex) {
  ReportingUser user;
  NoGrid grid;
  CommandContext context{PlatformFileServices(), user, desktop, grid, &PlatformCodePage(), dataFolder};
  if (command == Command::Save) {
    SaveLayout(context, slotIndex);
  } else {
    RestoreLayout(context, slotIndex);
  }
  return std::move(user.told);
}

}  // namespace pelmora::check
