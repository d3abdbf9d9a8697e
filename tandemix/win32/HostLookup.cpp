// The lookup thread and what it shares with the window thread.
#include "tandemix/win32/HostLookup.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

struct HostLookup::Shared {
  Shared(HWND w, UINT m, Resolve r) : window(w), message(m), resolve(std::move(r)) {}

  const HWND window;
  const UINT message;
  const Resolve resolve;
  std::mutex mutex;
  std::condition_variable wake;
  bool closed = false;
  bool threadStarted = false;
  unsigned last = 0;     // the newest request; its answer is the only one wanted
  unsigned waiting = 0;  // a request the thread has not taken yet, or 0
  std::string waitingName;
  unsigned answered = 0;  // the request whose answer is kept, or 0
  Answer answer = {};
};

HostLookup::HostLookup(HWND window, UINT message, Resolve resolve)
    : shared_(std::make_shared<Shared>(window, message, std::move(resolve))) {}

HostLookup::~HostLookup() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->closed = true;
  shared_->wake.notify_all();
}

unsigned HostLookup::Start(const std::string& name) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  Shared& s = *shared_;
  s.last = s.last + 1 != 0 ? s.last + 1 : 1;
  s.waiting = s.last;
  s.waitingName = name;
  s.answered = 0;
  if (!s.threadStarted) {
    try {
      // The thread holds the shared part, so it may outlive this object while a lookup runs.
      std::thread(&HostLookup::Run, shared_).detach();
      s.threadStarted = true;
    } catch (const std::system_error&) {
      // No thread to be had: answered at once, through the window like any answer.
      s.waiting = 0;
      s.answer = {WSAENOBUFS, {}};
      s.answered = s.last;
      PostMessageA(s.window, s.message, s.last, 0);
      return s.last;
    }
  }
  s.wake.notify_all();
  return s.last;
}

void HostLookup::Cancel() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // Request numbers go on from here, so a number posted before never matches a newer one.
  shared_->waiting = 0;
  shared_->answered = 0;
  shared_->last = shared_->last + 1 != 0 ? shared_->last + 1 : 1;
}

bool HostLookup::Take(unsigned request, Answer& answer) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (request == 0 || shared_->answered != request || request != shared_->last) return false;
  answer = shared_->answer;
  shared_->answered = 0;
  return true;
}

void HostLookup::Run(std::shared_ptr<Shared> shared) {
  Shared& s = *shared;
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    s.wake.wait(lock, [&] { return s.closed || s.waiting != 0; });
    if (s.closed) return;
    const unsigned request = s.waiting;
    const std::string name = s.waitingName;
    s.waiting = 0;
    lock.unlock();
    Answer answer = {};
    answer.error = s.resolve(name, answer.address);
    lock.lock();
    if (s.closed) return;
    if (request != s.last) continue;  // cancelled or replaced meanwhile
    s.answer = answer;
    s.answered = request;
    // Posted under the lock, so never after the owner has gone.
    PostMessageA(s.window, s.message, request, 0);
  }
}
