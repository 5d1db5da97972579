#include "support/DesktopArrangement.h"

#include <cstdio>
#include <stdexcept>

#include "support/RemoteWindow.h"

namespace test_support {

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

DesktopFolderView ReachDesktopFolderViewWithin(DWORD timeoutMs) {
  DesktopFolderView reached;
  pelmora::RoadTaken road;
  pelmora::RoadEnd end = pelmora::RoadEnd::StepFailed;
  const bool done = WaitFor(
      [&] {
        reached = DesktopFolderView();
        road = pelmora::RoadTaken();
        end = ReachDesktopFolderView(reached, road);
        return end == pelmora::RoadEnd::DesktopView;
      },
      timeoutMs);
  if (!done) {
    throw std::runtime_error("no folder view of the desktop within " + std::to_string(timeoutMs / 1000) +
                             " s: " + RoadEndText(end, road));
  }
  return reached;
}

ArrangementOffForTheRun::ArrangementOffForTheRun(const DesktopFolderView& view) {
  Microsoft::WRL::ComPtr<IFolderView2> flagged;
  DWORD flags = 0;
  const bool knowsFlags = SUCCEEDED(view.folderView.As(&flagged)) && SUCCEEDED(flagged->GetCurrentFolderFlags(&flags));
  char flagText[32] = "";
  if (knowsFlags)
    std::snprintf(flagText, sizeof flagText, " (folder flags 0x%08lX)", static_cast<unsigned long>(flags));
  if (view.folderView->GetAutoArrange() != S_OK) {
    Say(std::string("arranges its icons by itself: no") + flagText + "; nothing to turn off");
    return;
  }
  if (!knowsFlags) {
    throw std::runtime_error(
        "the desktop arranges its icons by itself, and its view offers no IFolderView2 to "
        "turn that off; a load there moves nothing");
  }
  // Armed before the change: whatever follows, the arrangement goes back on.
  turnBackOn_.view = flagged;
  const HRESULT result = flagged->SetCurrentFolderFlags(FWF_AUTOARRANGE, 0);
  if (FAILED(result)) {
    throw std::runtime_error("IFolderView2::SetCurrentFolderFlags failed: HRESULT " + HresultText(result));
  }
  // GetAutoArrange answers S_FALSE when arranging is off. A failure code is not S_FALSE either, so
  // a view that stops answering ends in the timeout after 5 seconds and does not pass for one
  // turned off.
  if (!WaitFor([&view] { return view.folderView->GetAutoArrange() == S_FALSE; }, 5000)) {
    throw std::runtime_error("the desktop still arranges its icons by itself after it was turned off");
  }
  Say(std::string("arranges its icons by itself: yes") + flagText +
      "; turned off for this run, as the desktop's View menu does, and back on at its end");
}

ArrangementOffForTheRun::TurnBackOn::~TurnBackOn() {
  if (view == nullptr) return;
  const HRESULT result = view->SetCurrentFolderFlags(FWF_AUTOARRANGE, FWF_AUTOARRANGE);
  Say(SUCCEEDED(result) ? "the desktop arranges its icons by itself again, as before the run"
                        : "the desktop's own arrangement could not be turned back on: HRESULT " + HresultText(result));
}

}  // namespace test_support
