// The one thread that makes farpad's remote calls, in the order they were asked for; the window
// learns of each result through a notification and never waits on the network.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "farpad/core/PlayerPanel.h"

namespace farpad {

// How long one call of a poll, a button or the wheel may wait for the server's answer. Polls
// come every second; three seconds cover a loaded player PC or Wi-Fi that answers late, and
// give up a half-open connection (a sleeping PC, a pulled cable) long before the runtime's
// thirty would.
constexpr int kPollCallTimeoutMilliseconds = 3000;
// The picker's calls carry up to 32 KB and make the server read a folder; nobody waits for
// them but the picker's list.
constexpr int kPickerCallTimeoutMilliseconds = 10000;

// Waiting or on their way at once. A free-spinning wheel or a touchpad sends dozens of events
// a second: four steps past the last one the server took are what a person can still relate
// to their turning, and at the poll's timeout they drain within seconds, never a minute.
constexpr size_t kMaxWheelCommands = 4;
// Buttons and keys (an auto-repeating Home sends thirty a second).
constexpr size_t kMaxButtonCommands = 8;
// The picker's list, Change Dir, Clear Paylist and Add File.
constexpr size_t kMaxPickerRequests = 8;

// After Change Dir the server only queues the change for the player: the list is fetched
// again until it differs from the one shown, or this long. A busy player can take seconds to
// get to it; while the picker is open nothing else of the mini-player's waits for the worker
// but its status line.
constexpr int kChangeDirectoryWaitMilliseconds = 5000;
constexpr int kChangeDirectoryRetryMilliseconds = 200;

// The calls the worker makes: RemoteControl on the client binding in the program. Every
// failure throws rpc::RpcException.
class RemoteService : public RemotePlayer {
 public:
  // How long the following calls may wait for the server.
  virtual void SetCallTimeout(int milliseconds) = 0;
  // RemoteGetFileList's status, with the text copied out of the received block.
  virtual uint32_t GetFileList(std::string& text) = 0;
  virtual void ChangeDirectory(const std::string& folder) = 0;
  virtual void AddFile(const std::string& file) = 0;
};

enum class RemoteRequest {
  kPoll,
  kCommand,
  kWheel,
  kFileList,
  kChangeDirectory,
  kAddFile,
  kClearPlaylist
};

// What came of one request. Commands and wheel turns give none: nothing is shown for them.
struct RemoteResult {
  RemoteRequest request = RemoteRequest::kPoll;
  unsigned serial = 0;
  bool failed = false;  // the call failed (server gone, timeout, fault)
  PollDisplay display;  // kPoll
  uint32_t listStatus = 0;  // kFileList, kChangeDirectory: RemoteGetFileList's status
  std::string listText;
};

class RemoteWorker {
 public:
  // Called on the worker's thread when a result is ready to take; must only post (the program
  // posts a message to its window). Never called again once Stop has returned.
  using Notify = std::function<void()>;

  RemoteWorker(std::unique_ptr<RemoteService> service, Notify notify);
  ~RemoteWorker();
  RemoteWorker(const RemoteWorker&) = delete;
  RemoteWorker& operator=(const RemoteWorker&) = delete;

  // Each returns at once. Poll is refused while a poll is waiting or on its way; the others
  // when their bound is reached (see above); the refused request is dropped.
  bool Poll();
  bool Command(uint32_t command);
  bool Wheel(uint32_t command);
  // The picker's requests: the serial that its result will carry, 0 when refused.
  unsigned FileList();
  // RemoteChangeDirectory, then listings until the list differs from `shownList`.
  unsigned ChangeDirectory(const std::string& folder, const std::string& shownList);
  unsigned AddFile(const std::string& file);
  unsigned ClearPlaylist();

  // The oldest result not yet taken.
  std::optional<RemoteResult> TakeResult();

  // Drops every waiting request and ends the thread, waiting for it at most `wait`: a call
  // still on its way is left to end by itself, holding what it uses. True when the thread had
  // ended within the wait.
  bool Stop(std::chrono::milliseconds wait);

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace farpad
