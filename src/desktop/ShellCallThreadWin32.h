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

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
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
  bool AbandonedForTesting() const { return abandoned_; }

  // Runs work with the thread's Context there and returns what it returned; empty when
  // the thread did not answer within timeoutMs (or never started). An exception that
  // work threw is thrown again here, in the caller's thread: a call that failed that way
  // did answer. The result lives apart from the caller until then, so that a call
  // answered late writes nowhere it must not. work may be move-only.
  template <typename Work>
  auto Call(Work work, DWORD timeoutMs) -> std::optional<std::invoke_result_t<Work&, Context&>> {
    using Result = std::invoke_result_t<Work&, Context&>;
    if (!started_ || abandoned_) {
      return std::nullopt;
    }
    auto answer = std::make_shared<Answer<Result>>();
    {
      const std::lock_guard<std::mutex> lock(state_->mutex);
      state_->job = std::make_unique<JobOf<Work, Result>>(std::move(work), answer);
    }
    ::SetEvent(state_->ready.get());
    if (!WaitTakingSentMessages(state_->done.get(), timeoutMs)) {
      abandoned_ = true;
      Stop();
      return std::nullopt;
    }
    if (answer->error) {
      std::rethrow_exception(answer->error);
    }
    return std::move(answer->value);
  }

 private:
  // What a call gave: its result, or the exception it threw.
  template <typename Result>
  struct Answer {
    std::optional<Result> value;
    std::exception_ptr error;
  };

  // One call, handed to the thread.
  class Job {
   public:
    virtual ~Job() = default;
    virtual void Run(Context& context) = 0;
  };

  template <typename Work, typename Result>
  class JobOf final : public Job {
   public:
    JobOf(Work work, std::shared_ptr<Answer<Result>> answer) : work_(std::move(work)), answer_(std::move(answer)) {}
    void Run(Context& context) override {
      try {
        answer_->value.emplace(work_(context));
      } catch (...) {
        answer_->error = std::current_exception();
      }
    }

   private:
    Work work_;
    std::shared_ptr<Answer<Result>> answer_;
  };

  struct State {
    std::mutex mutex;
    std::unique_ptr<Job> job;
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
      std::unique_ptr<Job> job;
      {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (state.stop) {
          return;
        }
        job = std::move(state.job);
      }
      if (job) {
        job->Run(context);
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
