// What the procedure bodies reach outside farplug: the player's window and the current folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace farplug {

// The player's main window, as named in the plug-in record.
class PlayerWindow {
 public:
  virtual ~PlayerWindow() = default;
  // Sends and waits until the player's thread has answered.
  virtual int32_t Send(int32_t message, int32_t wParam, int32_t lParam) = 0;
  // Queues the message and returns at once; false when it could not be queued (the window is
  // gone, or its thread's queue is full).
  virtual bool Post(uint32_t message, uint32_t wParam, int32_t lParam) = 0;
};

// One directory search: the matching names in the order the platform yields them.
class FolderSearch {
 public:
  virtual ~FolderSearch() = default;
  // The next name, the first one included; false when there are no more.
  virtual bool NextName(std::string& name) = 0;
};

// The player process's current folder.
class Folder {
 public:
  virtual ~Folder() = default;
  // Starts a search with a wildcard pattern; null when nothing matches. Destroying the search
  // ends it.
  virtual std::unique_ptr<FolderSearch> Search(const char* pattern) = 0;
};

}  // namespace farplug
