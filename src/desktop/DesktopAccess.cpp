#include "desktop/DesktopAccess.h"

#include <utility>

namespace pelmora {

namespace {

// Stands in until the program sets its own desktop: there is no list view to find.
class NoDesktop final : public DesktopAccess {
 public:
  std::unique_ptr<DesktopIcons> LocateIcons() override { return nullptr; }
};

NoDesktop noDesktop;
DesktopAccess* currentDesktop = &noDesktop;

}  // namespace

DesktopAnswer<IconLabel> DesktopIcons::GetIconLabelAndName(int index) {
  DesktopAnswer<std::string> label = GetIconLabel(index);
  return {label.reply, {std::move(label.value), std::nullopt}};
}

DesktopAccess& Desktop() { return *currentDesktop; }

void SetDesktop(DesktopAccess* desktop) { currentDesktop = desktop != nullptr ? desktop : &noDesktop; }

}  // namespace pelmora
