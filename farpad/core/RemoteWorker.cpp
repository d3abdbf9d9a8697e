// The worker's queue, its bounds and its thread.
#include "farpad/core/RemoteWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "host/PlayerMessages.h"
#include "rpc/protocol/RpcStatus.h"

namespace farpad {

namespace {

// Requests that share one bound.
enum class Share { kPoll, kButtons, kWheel, kPicker };

// File list, Change Dir, Add File and Clear Playlist all fall to the default, so they count
// against one common picker bound.
Share ShareOf(RemoteRequest request) {
  switch (request) {
    case RemoteRequest::kPoll:
      return Share::kPoll;
    case RemoteRequest::kCommand:
      return Share::kButtons;
    case RemoteRequest::kWheel:
      return Share::kWheel;
    default:
      return Share::kPicker;
  }
}

// A bound of 1 for the poll lets only one poll wait or run at a time. The final return is reached
// only for a value outside the enum, and Add then refuses it.
size_t BoundOf(Share share) {
  switch (share) {
    case Share::kPoll:
      return 1;
    case Share::kButtons:
      return kMaxButtonCommands;
    case Share::kWheel:
      return kMaxWheelCommands;
    case Share::kPicker:
      return kMaxPickerRequests;
  }
  return 0;
}

struct Job {
  RemoteRequest request = RemoteRequest::kPoll;
  unsigned serial = 0;
  uint32_t command = 0;
  std::string text;
  std::string shownList;
};

}  // namespace

// Shared by the window's thread and the worker's thread; the mutex guards the queues, the counts,
// the serial, notify and both flags.
struct RemoteWorker::State {
  // this->service names the member, because the parameter has already been moved from; the member
  // is declared before panel, so it is set first.
  explicit State(std::unique_ptr<RemoteService> service, Notify notify)
      : service(std::move(service)), notify(std::move(notify)), panel(*this->service) {}

  std::mutex mutex;
  std::condition_variable changed;
  std::unique_ptr<RemoteService> service;
  Notify notify;
  // Used by the worker's thread alone: the poll, and whether commands may go out.
  PlayerPanel panel;
  std::deque<Job> jobs;
  std::deque<RemoteResult> results;
  // Requests of each share waiting or on their way.
  size_t outstanding[4] = {};
  // Serials skip 0 when they wrap (4294967295 is followed by 1), so 0 always means refused.
  unsigned lastSerial = 0;
  bool stopping = false;
  bool finished = false;

  size_t& Outstanding(Share share) { return outstanding[static_cast<int>(share)]; }

  // Queues a job within its share's bound; the job's serial, 0 when refused.
  unsigned Add(Job job) {
    unsigned serial = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      const Share share = ShareOf(job.request);
      // A job counts from being queued until Run has performed it, so one in progress still fills
      // its share.
      if (stopping || Outstanding(share) >= BoundOf(share)) return 0;
      ++Outstanding(share);
      if (++lastSerial == 0) ++lastSerial;
      serial = job.serial = lastSerial;
      jobs.push_back(std::move(job));
    }
    // Notified after the lock is released, so the woken thread does not block on the mutex.
    changed.notify_all();
    return serial;
  }

  // Waits between two listings; false when the worker is being stopped.
  bool Pause(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate watches only stopping, so a newly queued job does not cut the pause short;
    // wait_for returns true when stopping was set, which is negated here.
    return !changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return stopping; });
  }

  void List(RemoteResult& result) {
    try {
      result.listStatus = service->GetFileList(result.listText);
      result.failed = false;
    } catch (const rpc::RpcException&) {
      result.listText.clear();
      result.failed = true;
    }
  }

  // A failed change is ignored. Listing repeats every 200 ms until the list fails, has a nonzero
  // status, differs from shownList, 5 seconds have passed or the worker stops. The result always
  // holds the last listing, which may still equal shownList.
  void ChangeDirectory(const Job& job, RemoteResult& result) {
    try {
      service->ChangeDirectory(job.text);
    } catch (const rpc::RpcException&) {
      // The listing after it meets the same trouble and reports it.
    }
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(kChangeDirectoryWaitMilliseconds);
    for (;;) {
      List(result);
      if (result.failed || result.listStatus != 0 || result.listText != job.shownList) return;
      if (std::chrono::steady_clock::now() >= end) return;
      if (!Pause(kChangeDirectoryRetryMilliseconds)) return;
    }
  }

  // Makes the job's calls; the result for the window, if the job has one.
  std::optional<RemoteResult> Perform(const Job& job) {
    RemoteResult result;
    result.request = job.request;
    result.serial = job.serial;
    switch (job.request) {
      case RemoteRequest::kPoll:
        // The one service serves both polls and picker calls, so the timeout is set again before
        // every job.
        service->SetCallTimeout(kPollCallTimeoutMilliseconds);
        result.display = panel.pollPlayer();
        // pollPlayer swallows RpcException itself, so failure is read back from the panel's
        // reachability.
        result.failed = !panel.serverReachable();
        return result;
      case RemoteRequest::kCommand:
      case RemoteRequest::kWheel:
        service->SetCallTimeout(kPollCallTimeoutMilliseconds);
        // A failed command clears the panel's reachability, and later commands are skipped until a
        // poll succeeds.
        panel.sendPlayerCommand(job.command);
        return std::nullopt;
      case RemoteRequest::kFileList:
        service->SetCallTimeout(kPickerCallTimeoutMilliseconds);
        List(result);
        return result;
      case RemoteRequest::kChangeDirectory:
        service->SetCallTimeout(kPickerCallTimeoutMilliseconds);
        ChangeDirectory(job, result);
        return result;
      case RemoteRequest::kAddFile:
        service->SetCallTimeout(kPickerCallTimeoutMilliseconds);
        try {
          service->AddFile(job.text);
        } catch (const rpc::RpcException&) {
          result.failed = true;
        }
        return result;
      case RemoteRequest::kClearPlaylist:
        service->SetCallTimeout(kPickerCallTimeoutMilliseconds);
        try {
          service->SendMessage(host::kMsgPlayer, 0, host::kIpcClearPlaylist);
        } catch (const rpc::RpcException&) {
          result.failed = true;
        }
        return result;
    }
    return std::nullopt;
  }

  // The poll says "Unavailable" for anything that went wrong, even outside the calls.
  std::optional<RemoteResult> PerformGuarded(const Job& job) {
    try {
      return Perform(job);
    } catch (...) {
      RemoteResult result;
      result.request = job.request;
      result.serial = job.serial;
      result.failed = true;
      result.display.statusText = kUnavailableText;
      result.display.periodMilliseconds = kUnavailablePeriodMilliseconds;
      return result;
    }
  }

  // Holds the mutex except while a job is performed; stopping is checked before a job is taken, so
  // waiting jobs are never started.
  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || !jobs.empty(); });
      if (stopping) break;
      Job job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      std::optional<RemoteResult> result = PerformGuarded(job);
      lock.lock();
      // Lowered only after the calls, so a share's bound covers the job in progress.
      --Outstanding(ShareOf(job.request));
      if (result && !stopping) {
        results.push_back(std::move(*result));
        // One notification while results wait: the window takes them all.
        if (results.size() == 1 && notify) notify();
      }
    }
    // Set under the lock and then announced, so Stop's wait_for sees it.
    finished = true;
    changed.notify_all();
  }
};

RemoteWorker::RemoteWorker(std::unique_ptr<RemoteService> service, Notify notify)
    : state_(std::make_shared<State>(std::move(service), std::move(notify))) {
  // The thread shares the state, so a thread left behind by Stop still has what it uses.
  std::shared_ptr<State> state = state_;
  // The lambda captures its own copy of the shared pointer, not this.
  thread_ = std::thread([state] { state->Run(); });
}

// A zero wait joins only a thread that has already ended; otherwise it is detached, so destruction
// never waits on a call.
RemoteWorker::~RemoteWorker() { Stop(std::chrono::milliseconds(0)); }

bool RemoteWorker::Poll() {
  Job job;
  job.request = RemoteRequest::kPoll;
  return state_->Add(std::move(job)) != 0;
}

bool RemoteWorker::Command(uint32_t command) {
  Job job;
  job.request = RemoteRequest::kCommand;
  job.command = command;
  return state_->Add(std::move(job)) != 0;
}

bool RemoteWorker::Wheel(uint32_t command) {
  Job job;
  job.request = RemoteRequest::kWheel;
  job.command = command;
  return state_->Add(std::move(job)) != 0;
}

unsigned RemoteWorker::FileList() {
  Job job;
  job.request = RemoteRequest::kFileList;
  return state_->Add(std::move(job));
}

unsigned RemoteWorker::ChangeDirectory(const std::string& folder, const std::string& shownList) {
  Job job;
  job.request = RemoteRequest::kChangeDirectory;
  job.text = folder;
  job.shownList = shownList;
  return state_->Add(std::move(job));
}

unsigned RemoteWorker::AddFile(const std::string& file) {
  Job job;
  job.request = RemoteRequest::kAddFile;
  job.text = file;
  return state_->Add(std::move(job));
}

unsigned RemoteWorker::ClearPlaylist() {
  Job job;
  job.request = RemoteRequest::kClearPlaylist;
  return state_->Add(std::move(job));
}

// Results come out in the order Run added them.
std::optional<RemoteResult> RemoteWorker::TakeResult() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->results.empty()) return std::nullopt;
  RemoteResult result = std::move(state_->results.front());
  state_->results.pop_front();
  return result;
}

bool RemoteWorker::Stop(std::chrono::milliseconds wait) {
  // A second Stop, after the join or detach, returns true at once.
  if (!thread_.joinable()) return true;
  bool finished = false;
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    // Cleared under the mutex that Run holds while calling notify, so no notification follows
    // Stop's return.
    state_->notify = nullptr;
    // The counts of the cleared jobs are not lowered; Add refuses every job once stopping is set.
    state_->jobs.clear();
    state_->changed.notify_all();
    finished = state_->changed.wait_for(lock, wait, [this] { return state_->finished; });
  }
  if (finished) {
    thread_.join();
  } else {
    // A detached thread keeps the State alive through its own shared pointer.
    thread_.detach();
  }
  return finished;
}

}  // namespace farpad
