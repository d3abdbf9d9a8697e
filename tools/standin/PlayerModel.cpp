// What the stand-in player does with the messages it receives.
#include "tools/standin/PlayerModel.h"

#include <algorithm>

#include "host/PlayerMessages.h"

using namespace host;

// Advances first so that a title that has run out moves on; while playing, the position is the
// time since startedAt_, otherwise it is the held position.
int32_t PlayerModel::PositionMs(int64_t nowMs) {
  Advance(nowMs);
  if (state_ == State::Playing) return static_cast<int32_t>(nowMs - startedAt_);
  return heldPosition_;
}

void PlayerModel::Advance(int64_t nowMs) {
  if (state_ != State::Playing) return;
  const int64_t lengthMs = int64_t{titleSeconds_} * 1000;
  // Each full title length past startedAt_ moves to the next entry and shifts startedAt_ by one
  // length. With 180-second titles and 400,000 ms elapsed on the first of three, this ends on the
  // third at 40,000 ms; on the last entry it stops at 0 instead.
  while (state_ == State::Playing && nowMs - startedAt_ >= lengthMs) {
    if (current_ + 1 < static_cast<int>(playlist_.size())) {
      ++current_;
      startedAt_ += lengthMs;
    } else {
      state_ = State::Stopped;
      heldPosition_ = 0;
    }
  }
}

void PlayerModel::Start(int64_t nowMs) {
  if (playlist_.empty()) return;
  state_ = State::Playing;
  startedAt_ = nowMs;
}

void PlayerModel::SetPosition(int32_t ms, int64_t nowMs) {
  if (playlist_.empty()) return;
  // Clamped to one title's length, so a skip past either end lands at 0 or at the end; when
  // stopped, nothing changes.
  ms = std::clamp<int32_t>(ms, 0, titleSeconds_ * 1000);
  if (state_ == State::Playing) {
    // While playing, the position is kept as a start time, so setting it moves startedAt_ to ms
    // before now.
    startedAt_ = nowMs - ms;
  } else if (state_ == State::Paused) {
    heldPosition_ = ms;
  }
}

int32_t PlayerModel::OnPlayerMessage(uint32_t value, uint32_t id, int64_t nowMs) {
  Advance(nowMs);
  switch (id) {
    case kIpcGetVersion:
      return static_cast<int32_t>(versionWord_);
    case kIpcPlayFileChar:
    case kIpcChangeDirChar: {
      // A name arrives one character per message, in the low byte of value, and a 0 commits it:
      // 'a', 'b', 0 adds "ab".
      std::string& pending = id == kIpcPlayFileChar ? pendingFile_ : pendingDir_;
      if (value != 0) {
        pending.push_back(static_cast<char>(value & 0xFF));
        return 0;
      }
      if (id == kIpcPlayFileChar) {
        playlist_.push_back(pending);
        events_.push_back({"add", pending});
      } else {
        directory_ = pending;
        events_.push_back({"dir", pending});
      }
      pending.clear();
      return 0;
    }
    case kIpcClearPlaylist:
      playlist_.clear();
      current_ = 0;
      state_ = State::Stopped;
      heldPosition_ = 0;
      events_.push_back({"clear", ""});
      return 0;
    case kIpcIsPlaying:
      return state_ == State::Playing ? kStatusPlaying
             : state_ == State::Paused ? kStatusPaused
                                       : kStatusStopped;
    case kIpcGetOutputTime:
      if (value == kOutputTimeLength) return LengthSeconds();
      if (state_ == State::Stopped) return playlist_.empty() ? -1 : 0;
      return PositionMs(nowMs);
    case kIpcJumpToTime:
      // A jump while stopped is refused with -1 and changes nothing.
      if (state_ == State::Stopped) return -1;
      SetPosition(static_cast<int32_t>(value), nowMs);
      return 0;
    default:
      return 0;
  }
}

bool PlayerModel::OnCommand(uint32_t command, int64_t nowMs) {
  Advance(nowMs);
  switch (command) {
    case kCmdPlay:
    case kCmdPlaySecond:
    case kCmdPlayThird:
      if (state_ == State::Paused) {
        state_ = State::Playing;
        // Subtracting the held position makes playback resume where it was paused.
        startedAt_ = nowMs - heldPosition_;
      } else {
        Start(nowMs);  // from the start of the title, as a play button does
      }
      return true;
    case kCmdPause:
    case kCmdPauseSecond:
    case kCmdPauseThird:
      if (state_ == State::Playing) {
        heldPosition_ = static_cast<int32_t>(nowMs - startedAt_);
        state_ = State::Paused;
      } else if (state_ == State::Paused) {
        state_ = State::Playing;
        startedAt_ = nowMs - heldPosition_;
      }
      return true;
    case kCmdStop:
    case kCmdStopSecond:
    case kCmdStopThird:
      state_ = State::Stopped;
      heldPosition_ = 0;
      return true;
    case kCmdPrevious:
    case kCmdNext:
      if (playlist_.empty()) return true;
      // Previous and next stay inside the playlist and start the new title at 0; when playing, its
      // clock restarts now.
      current_ = command == kCmdNext ? std::min<int>(current_ + 1, playlist_.size() - 1)
                                     : std::max(current_ - 1, 0);
      if (state_ == State::Playing) startedAt_ = nowMs;
      heldPosition_ = 0;
      return true;
    case kCmdSkipForward:
    case kCmdSkipBack:
      if (state_ != State::Stopped) {
        const int32_t step = command == kCmdSkipForward ? 5000 : -5000;
        SetPosition(PositionMs(nowMs) + step, nowMs);
      }
      return true;
    case kCmdVolumeUp:
    case kCmdVolumeDown:
      // Steps of 8 are clamped to 0..255, so one step up from 250 gives 255.
      volume_ = std::clamp(volume_ + (command == kCmdVolumeUp ? 8 : -8), 0, 255);
      return true;
    default:
      return false;
  }
}

std::vector<PlayerModel::Event> PlayerModel::TakeEvents() {
  std::vector<Event> out;
  // The swap hands the events over and leaves events_ empty, so each event is taken only once.
  out.swap(events_);
  return out;
}
