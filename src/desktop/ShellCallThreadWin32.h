#pragma once

// Calls to the shell's objects, made on a thread of their own so that the window's thread
// can stop waiting for a shell that does not answer. A cross-process COM call has no time
// limit of its own; the thread that makes it waits until the shell answers, which for a
// hung shell is never. The window's thread hands each call to this thread and waits for
// it no longer than a limit, meanwhile answering the messages that other threads send it,
// as it does while it waits for the list view. A call that is not answered in time is
// left where it is: the thread is abandoned and ends by itself once the shell answers
// (or with the process), releasing what it holds. Win32 only.

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/ComWin32.h"
#include "platform/UniqueHandleWin32.h"

namespace pelmora {

// Waits for an event no longer than timeoutMs while taking the messages that other
// threads send to this one; false when the time ran out first.
bool WaitTakingSentMessages(HANDLE event, DWORD timeoutMs);

// The thread, and the Context that it makes, uses and releases itself: the shell's
// objects live only there, since COM references belong to the apartment that took them.
template <typename Context>
class ShellCallThread {
 public:
  // Starts the thread; Started tells whether it could be.
  ShellCallThread() : state_(std::make_shared<State>()) {
    if (state_->ready == nullptr || state_->done == nullptr) {
      return;
    }
    try {
      std::thread([state = state_] { Serve(*state); }).detach();
      started_ = true;
    } catch (const std::system_error&) {
      started_ = false;
    }
  }
  ~ShellCallThread() { Stop(); }
  ShellCallThread(const ShellCallThread&) = delete;
  ShellCallThread& operator=(const ShellCallThread&) = delete;

  bool Started() const { return started_; }
  // Whether a call went unanswered; every later call is then refused at once.
  bool Abandoned() const { return abandoned_; }

  // Runs work with the thread's Context there and returns its result; empty when the
  // thread did not answer within timeoutMs (or never started). The result lives apart
  // from the caller until then, so that a call answered late writes nowhere it must not.
  template <typename Result>
  std::optional<Result> Call(std::function<Result(Context&)> work, DWORD timeoutMs) {
    if (!started_ || abandoned_) {
      return std::nullopt;
    }
    auto result = std::make_shared<std::optional<Result>>();
    {
      const std::lock_guard<std::mutex> lock(state_->mutex);
      state_->work = [work = std::move(work), result](Context& context) { *result = work(context); };
    }
    ::SetEvent(state_->ready.get());
    if (!WaitTakingSentMessages(state_->done.get(), timeoutMs)) {
      abandoned_ = true;
      Stop();
      return std::nullopt;
    }
    return std::move(*result);
  }

 private:
  struct State {
    std::mutex mutex;
    std::function<void(Context&)> work;
    bool stop = false;
    UniqueHandle ready{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    UniqueHandle done{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  };

  static void Serve(State& state) {
    // COM in the multithreaded apartment, whose calls wait without a message loop.
    const ComApartment apartment(COINIT_MULTITHREADED);
    // Made and released on this thread.
    Context context;
    for (;;) {
      ::WaitForSingleObject(state.ready.get(), INFINITE);
      std::function<void(Context&)> work;
      {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (state.stop) {
          return;
        }
        work = std::move(state.work);
      }
      if (work) {
        try {
          work(context);
        } catch (...) {
          // The caller finds no result, as for a call that failed.
        }
      }
      ::SetEvent(state.done.get());
    }
  }

  // Lets the thread end once it is free; nothing waits for it.
  void Stop() {
    if (!started_) {
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(state_->mutex);
      state_->stop = true;
    }
    ::SetEvent(state_->ready.get());
  }

  std::shared_ptr<State> state_;
  bool started_ = false;
  bool abandoned_ = false;
};

}  // namespace pelmora
