// Runs one locate and opens both buffers the way the commands do, and writes what it saw
// to a file: run by the tests under another Windows version, which Wine sets for this
// executable alone.
//
// Usage: desktop_probe OUTPUT [--move INDEX X Y]
//
// No position or label is read: under Wine the mapping way of the Windows 95 family does
// not reach another process (its views are not shared), and the list view would write to
// an address of its own process.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/ListViewRequestsWin32.h"
#include "desktop/ListViewWayWin32.h"
#include "desktop/ShellDesktopWin32.h"
#include "desktop/MappedBufferWin32.h"
#include "desktop/SystemPlatform.h"
#include "platform/Services.h"

namespace pelmora {

namespace {

const char* WayName(const ExchangeBuffer& buffer) {
  return dynamic_cast<const MappedBuffer*>(&buffer) != nullptr ? "mapping" : "process-memory";
}

}  // namespace

}  // namespace pelmora

int main(int argc, char** argv) {
  using namespace pelmora;
  const bool move = argc == 6 && std::string_view(argv[2]) == "--move";
  if (argc != 2 && !move) {
    std::fprintf(stderr, "usage: desktop_probe OUTPUT [--move INDEX X Y]\n");
    return 2;
  }
  const FoundDesktop found = LocateShellDesktop(PlatformCodePage(), WayChoice::ListViewOnly);
  const SystemPlatform& platform = found.located.platform;
  const std::shared_ptr<ListViewWay>& listView = found.listViewWay;
  // Without a list view, what a buffer would be for the platform the search found.
  const ListViewTarget target =
      listView ? listView->TargetForTesting() : TargetOf(nullptr, SystemExchangeWay(platform.PlatformId));

  std::ofstream out(argv[1], std::ios::binary);
  out << "platform " << platform.PlatformId << " " << KnownPlatform(platform.PlatformId) << "\n";
  out << "window " << reinterpret_cast<std::uintptr_t>(target.window) << "\n";
  out << "count " << (listView ? listView->GetIconCount().value : 0) << "\n";
  const RequestBuffer position = OpenRequestBuffer(target, kPositionBufferSize);
  out << "positionBuffer " << WayName(*position.shared) << " " << position.shared->Usable() << "\n";
  const RequestBuffer label = OpenRequestBuffer(target, kLabelBufferSize);
  out << "labelBuffer " << WayName(*label.shared) << " " << label.shared->Usable() << "\n";
  if (move) {
    const bool moved =
        SetIconPosition(target.window, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])) == Reply::Done;
    out << "moved " << moved << "\n";
  }
  return out.good() ? 0 : 1;
}
