// Where the main window's controls go.
#include "tandemix/core/MainLayout.h"

#include <algorithm>

namespace {

// Offsets inside Panel2 for the port edit, and inside Panel1 for the host edit.
constexpr int kPortEditLeft = 29;
constexpr int kPortEditWidth = 31;
constexpr int kHostEditLeft = 44;
constexpr int kConnectBtnWidth = 75;
// Panel5 holds the Connect button with 4 pixels on each side.
constexpr int kPanel5Width = kConnectBtnWidth + 8;
constexpr int kMessageBtnWidth = 75;
constexpr int kEditHeight = 21;

// Negative sizes become 0, so a window too small to hold its panels yields empty rectangles
// instead of negative ones; left and top stay as computed.
TRect Make(int left, int top, int width, int height) {
  return TRect{left, top, std::max(width, 0), std::max(height, 0)};
}

}  // namespace

// top and bottom bound the band not yet taken: the bottom bars claim it from below, the top bar
// from above, and the middle panel gets what remains.
TMainLayout ComputeMainLayout(int w, int h, bool serverRole, int clientControlsHeight,
                              int statusBarHeight, int portUDWidth) {
  TMainLayout l;
  int top = 0;
  int bottom = h;

  // Bottom first: the status bar at the edge, the message bar above it.
  l.statusBar = Make(0, bottom - statusBarHeight, w, statusBarHeight);
  bottom -= statusBarHeight;
  l.panel4 = Make(0, bottom - kPanel4Height, w, kPanel4Height);
  bottom -= kPanel4Height;
  // Panel4Resize.
  l.messageBtn = Make(l.panel4.width - kMessageBtnWidth - kPanelBorder, l.panel4.top + 2,
                      kMessageBtnWidth, 23);
  // With Panel4 600 wide, the text runs from 4 to 517 and the button from 521 to 596, a 4-pixel
  // gap between them.
  l.messageText = Make(kPanelBorder, l.panel4.top + 3, l.panel4.width - kMessageBtnWidth - 12,
                       kEditHeight);

  if (!serverRole) {
    l.panel1 = Make(0, 0, w, kPanel1Height);
    top = kPanel1Height;
    l.bevel1 = Make(0, 0, w, 2);
    l.panel5 = Make(w - kPanel5Width, 0, kPanel5Width, kPanel1Height);
    l.connectBtn = Make(l.panel5.left + 4, 3, kConnectBtnWidth, kButtonHeight);
    // Panel2 as FormCreate sizes it, then Panel1Resize.
    const int portUDLeft = kPortEditLeft + kPortEditWidth;
    // With an up-down 16 wide, Panel2 is 29 + 31 + 16 + 4 = 80 wide, placed right against Panel5.
    const int panel2Width = portUDLeft + portUDWidth + 4;
    l.panel2 = Make(l.panel5.left - panel2Width, 0, panel2Width, kPanel1Height);
    l.label2 = Make(l.panel2.left + 1, 9, kPortEditLeft - 1, 13);
    l.portEdit = Make(l.panel2.left + kPortEditLeft, 5, kPortEditWidth, kEditHeight);
    l.portUD = Make(l.panel2.left + portUDLeft, 5, portUDWidth, kEditHeight);
    l.label1 = Make(8, 9, kHostEditLeft - 10, 13);
    // The host edit takes the width left over: a 600-pixel window with Panel2 at 80 gives 600 - 44
    // - 80 - 87 = 389.
    l.hostEdit = Make(kHostEditLeft, 5, l.panel1.width - kHostEditLeft - l.panel2.width - 87,
                      kEditHeight);
  }

  l.panel3 = Make(0, top, w, bottom - top);
  // The area inside the middle panel's border, 4 pixels in on each side.
  const TRect inner = Make(kPanelBorder, top + kPanelBorder, w - 2 * kPanelBorder,
                           l.panel3.height - 2 * kPanelBorder);
  int chatTop = inner.top;
  if (serverRole) {
    // The splitter's height is raised to the minimum of 64 here too, so a stored height below it
    // still lays out.
    const int cc = std::max(clientControlsHeight, kClientControlsMinimum);
    l.clientControls = Make(inner.left, inner.top, inner.width, cc);
    l.panel7 = Make(inner.right() - kPanel7Width, inner.top, kPanel7Width, cc);
    // The list stops 4 pixels short of Panel7.
    l.clientList = Make(inner.left, inner.top, inner.width - kPanel7Width - 4, cc);
    l.label3 = Make(l.panel7.left + 2, l.panel7.top, 46, 13);
    l.label4 = Make(l.panel7.left + 50, l.panel7.top, 46, 13);
    // Panel7Resize.
    l.volumeTracker = Make(l.panel7.left, l.panel7.top + 17, 45, l.panel7.height - 17);
    l.balanceTracker = Make(l.panel7.left + 48, l.panel7.top + 17, 45, l.panel7.height - 17);
    l.controlsDivider = Make(inner.left, l.clientControls.bottom(), inner.width, kDividerHeight);
    l.controls = Make(inner.left, l.controlsDivider.bottom(), inner.width, kControlsHeight);
    // ControlsResize: the row of four buttons centred.
    const int centerWidth = (l.controls.width - kCenterPanelWidth) / 2 + kCenterPanelWidth;
    l.centerPanel = Make(l.controls.right() - centerWidth, l.controls.top, centerWidth,
                         kControlsHeight);
    TRect* buttons[] = {&l.selectBtn, &l.syncBtn, &l.playPauseBtn, &l.stopBtn};
    for (int i = 0; i < 4; ++i) {
      *buttons[i] = Make(l.centerPanel.left + i * 104, l.controls.top + 2, kButtonWidth,
                         kButtonHeight);
    }
    chatTop = l.controls.bottom();
  }
  // The chat takes whatever the middle panel has left below the server controls, or all of it in
  // client mode.
  l.chat = Make(inner.left, chatTop, inner.width, inner.bottom() - chatTop);
  return l;
}

int DragClientControls(int height, int delta, int clientHeight, int statusBarHeight) {
  // The server area has no top bar: the middle panel reaches from the top to the message bar.
  const int middleInnerHeight = clientHeight - statusBarHeight - kPanel4Height - 2 * kPanelBorder;
  // The chat keeps some room; ClientControls never goes below its minimum.
  const int most = middleInnerHeight - kDividerHeight - kControlsHeight - 16;
  // Dragging 128 by +500 stops at 496, and by -100 stops at 64; the inner max keeps the minimum in
  // place even when the window leaves less room than that.
  return std::max(kClientControlsMinimum, std::min(height + delta, std::max(most, kClientControlsMinimum)));
}
