// The stand-in's window: the player's class and caption, its messages, keys and menu, and a
// face that shows what the player is doing.
#pragma once

#include <windows.h>

#include <string>

#include "common/win32/BaseWindow.h"
#include "tools/standin/Log.h"
#include "tools/standin/PlayerModel.h"
#include "tools/standin/PluginHost.h"
#include "tools/standin/StandInOptions.h"
#include "tools/standin/WanderThread.h"

class StandInWindow final : public win32::BaseWindow {
 public:
  StandInWindow(const StandInOptions& options, Log& log, PlayerModel& model, PluginHost& plugins)
      : options_(options), log_(log), model_(model), plugins_(plugins) {}
  ~StandInWindow() override = default;

  // The window at the options' place, shown without taking the focus; false when it cannot be
  // made.
  bool Create(HINSTANCE instance);
  // What the model did, into the log (a finished folder also becomes the current folder).
  void LogEvents();
  // Tells the visualization's thread whether the player plays.
  void PublishState();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintContent(HDC dc, const RECT& area) override;
  LRESULT OnPlayerMessage(WPARAM wParam, LPARAM lParam);
  void OnCommand(UINT command);
  void OnKey(WPARAM key);
  void OnContextMenu(int x, int y);
  void OnClose();
  void LogMessage(UINT message, WPARAM wParam, LPARAM lParam, long answer = 0);

  const StandInOptions& options_;
  Log& log_;
  PlayerModel& model_;
  PluginHost& plugins_;
  WanderThread wander_;
  std::string lastKey_ = "-";
};
