#pragma once

// The desktop's own arrangement of its icons ("auto arrange" in the desktop's View menu),
// turned off for a run that moves icons and back on afterwards, and the folder view that
// this goes through, reached within the time a desktop may take to come up. COM must be
// initialised on the calling thread.

#include <windows.h>
#include <shobjidl.h>

#include <string>

#include <wrl/client.h>

#include "support/DesktopFolderView.h"

namespace test_support {

// The desktop's folder view, reached within timeoutMs; throws std::runtime_error naming
// the step that failed last.
DesktopFolderView ReachDesktopFolderViewWithin(DWORD timeoutMs);

// Turns the desktop's own arrangement off, as a user does, when it is on, and back on when
// the object goes. Once it has been turned off it is turned back on on every path, the
// constructor's failures after that included. Each step is said on standard output. Throws
// std::runtime_error when it is on and cannot be turned off.
class ArrangementOffForTheRun {
 public:
  explicit ArrangementOffForTheRun(const DesktopFolderView& view);
  ArrangementOffForTheRun(const ArrangementOffForTheRun&) = delete;
  ArrangementOffForTheRun& operator=(const ArrangementOffForTheRun&) = delete;

 private:
  // A member, so that it goes also when the constructor throws after it was set.
  struct TurnBackOn {
    Microsoft::WRL::ComPtr<IFolderView2> view;
    TurnBackOn() = default;
    ~TurnBackOn();
    TurnBackOn(const TurnBackOn&) = delete;
    TurnBackOn& operator=(const TurnBackOn&) = delete;
  };
  TurnBackOn turnBackOn_;
};

}  // namespace test_support
