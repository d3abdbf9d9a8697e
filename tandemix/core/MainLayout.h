// Where the main window's controls go for a client area, in pixels, by its panels' rules.
#pragma once

struct TRect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
};

struct TMainLayout {
  // Top bar, client mode only.
  TRect panel1, bevel1, label1, hostEdit, panel2, label2, portEdit, portUD, panel5, connectBtn;
  // Middle.
  TRect panel3, clientControls, clientList, panel7, label3, label4, volumeTracker, balanceTracker;
  TRect controlsDivider, controls, centerPanel, selectBtn, syncBtn, playPauseBtn, stopBtn, chat;
  // Bottom.
  TRect panel4, messageText, messageBtn, statusBar;
};

inline constexpr int kPanel1Height = 31;
inline constexpr int kPanel4Height = 27;
inline constexpr int kPanelBorder = 4;
inline constexpr int kControlsHeight = 29;
inline constexpr int kDividerHeight = 4;
inline constexpr int kClientControlsHeight = 128;
inline constexpr int kClientControlsMinimum = 64;
inline constexpr int kPanel7Width = 96;
inline constexpr int kCenterPanelWidth = 412;
inline constexpr int kButtonWidth = 100;
inline constexpr int kButtonHeight = 25;

// clientControlsHeight is where the splitter left ClientControls.
TMainLayout ComputeMainLayout(int clientWidth, int clientHeight, bool serverRole,
                              int clientControlsHeight, int statusBarHeight, int portUDWidth);

// The height the splitter gives ClientControls when dragged by delta pixels, in a client area
// of that height above a status bar of that height: never below its minimum, and never so far
// down that the buttons and some chat no longer fit below it.
int DragClientControls(int height, int delta, int clientHeight, int statusBarHeight);
