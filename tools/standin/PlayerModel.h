// What the stand-in player does with the messages it receives: playlist, clock, volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlayerModel {
 public:
  enum class State { Stopped, Playing, Paused };

  PlayerModel(uint32_t versionWord, int32_t titleSeconds)
      : versionWord_(versionWord), titleSeconds_(titleSeconds) {}

  // Message 1024: id in lParam, value in wParam. Returns the answer.
  int32_t OnPlayerMessage(uint32_t value, uint32_t id, int64_t nowMs);
  // Message 273 with a command number. Returns whether the command is known.
  bool OnCommand(uint32_t command, int64_t nowMs);

  // A title already in the playlist when the player starts.
  void AddFile(const std::string& path) {
    playlist_.push_back(path);
    events_.push_back({"add", path});
  }

  uint32_t VersionWord() const { return versionWord_; }
  State GetState() const { return state_; }
  int32_t PositionMs(int64_t nowMs);
  int32_t LengthSeconds() const { return playlist_.empty() ? -1 : titleSeconds_; }
  int Volume() const { return volume_; }
  const std::vector<std::string>& Playlist() const { return playlist_; }
  int Current() const { return current_; }
  const std::string& Directory() const { return directory_; }

  // Events for the log: what a finished path did.
  struct Event {
    std::string what;  // "add", "clear", "dir"
    std::string text;
  };
  std::vector<Event> TakeEvents();

 private:
  void Start(int64_t nowMs);
  void SetPosition(int32_t ms, int64_t nowMs);
  void Advance(int64_t nowMs);  // moves to the next title when the current one has ended

  uint32_t versionWord_;
  int32_t titleSeconds_;
  State state_ = State::Stopped;
  std::vector<std::string> playlist_;
  int current_ = 0;
  int64_t startedAt_ = 0;  // clock reading at position 0 while playing
  int32_t heldPosition_ = 0;
  int volume_ = 200;
  std::string pendingFile_;
  std::string pendingDir_;
  std::string directory_;
  std::vector<Event> events_;
};
