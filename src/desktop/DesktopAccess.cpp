#include "desktop/DesktopAccess.h"

namespace {

// Stands in until the program sets its own desktop: there is no list view, so none is
// found, no buffer opens and no request is answered.
class NoDesktop final : public DesktopAccess {
 public:
  bool LocateDesktopListView() override { return false; }
  DesktopAnswer<std::int64_t> GetIconCount() override { return {}; }
  bool ArrangesAutomatically() override { return false; }
  bool OpenPositionBuffer() override { return false; }
  DesktopAnswer<IconPoint> GetIconPosition(int) override { return {}; }
  void ClosePositionBuffer() override {}
  bool OpenLabelBuffer() override { return false; }
  DesktopAnswer<std::string> GetIconLabel(int) override { return {}; }
  void CloseLabelBuffer() override {}
  Reply SetIconPosition(int, std::int32_t, std::int32_t) override { return Reply::NoAnswer; }
};

NoDesktop noDesktop;
DesktopAccess* currentDesktop = &noDesktop;

}  // namespace

DesktopAccess& Desktop() { return *currentDesktop; }

void SetDesktop(DesktopAccess* desktop) { currentDesktop = desktop != nullptr ? desktop : &noDesktop; }
