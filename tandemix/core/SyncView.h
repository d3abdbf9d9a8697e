// The main window as the roles change it: the chat and the derived window state.
#pragma once

#include <string>

class SyncView {
 public:
  virtual ~SyncView() = default;
  virtual void AddChatLine(const std::string& line) = 0;
  virtual void ClearChat() = 0;
  // Recomputes visibility, enabling and captions of the controls from the state.
  virtual void UpdateControls() = 0;
};
