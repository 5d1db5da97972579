#include "desktop/DesktopAccess.h"

namespace {

// Stands in until the program sets its own desktop: there is no list view, so nothing is
// counted, no buffer opens and nothing moves.
class NoDesktop final : public DesktopAccess {
 public:
  void LocateDesktopListView() override {}
  std::int64_t GetIconCount() override { return 0; }
  bool ArrangesAutomatically() override { return false; }
  bool OpenPositionBuffer() override { return false; }
  IconPoint GetIconPosition(int) override { return {}; }
  void ClosePositionBuffer() override {}
  bool OpenLabelBuffer() override { return false; }
  std::string GetIconLabel(int) override { return {}; }
  void CloseLabelBuffer() override {}
  bool SetIconPosition(int, std::int32_t, std::int32_t) override { return false; }
};

NoDesktop noDesktop;
DesktopAccess* currentDesktop = &noDesktop;

}  // namespace

DesktopAccess& Desktop() { return *currentDesktop; }

void SetDesktop(DesktopAccess* desktop) { currentDesktop = desktop != nullptr ? desktop : &noDesktop; }
