// The stand-in's window.
#include "tools/standin/StandInWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>

#include "common/win32/Handles.h"
#include "host/PlayerMessages.h"
#include "tools/standin/Clock.h"
#include "tools/standin/StandInCommands.h"

namespace {

constexpr int kWidth = 275;  // the player's main window at base size
constexpr int kHeight = 116;
constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT kExitCommand = 1;

}  // namespace

bool StandInWindow::Create(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // With no background brush, and WM_ERASEBKGND answered 1, the window never erases itself;
  // PaintContent covers the whole client area.
  wc.hbrBackground = nullptr;
  wc.lpszClassName = host::kPlayerWindowClass;
  if (!RegisterClassA(&wc)) return false;

  // Like the real player: a borderless window that paints its own title strip.
  if (!CreateObjectWindow(0, host::kPlayerWindowClass, "Winamp",
                          WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, options_.x,
                          options_.y, kWidth, kHeight, nullptr, nullptr, instance)) {
    return false;
  }
  // The window is shown without taking focus from whatever is active.
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  UpdateWindow(Handle());
  // The 250 ms timer repaints the clock and republishes the playing state, so the visualization
  // notices a title that has ended.
  SetTimer(Handle(), kRepaintTimer, 250, nullptr);
  return true;
}

void StandInWindow::LogMessage(UINT message, WPARAM wParam, LPARAM lParam, long answer) {
  log_.Line("msg %u %lu %ld %ld", message, static_cast<unsigned long>(wParam),
            static_cast<long>(lParam), answer);
}

LRESULT StandInWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case host::kMsgPlayer:
      return OnPlayerMessage(wParam, lParam);
    case WM_COMMAND:
      // Only menu commands and posted commands (lParam 0) are handled; notifications from child
      // controls carry a window handle and are ignored. LOWORD keeps the 16-bit command number,
      // for example 41002.
      if (lParam == 0) {
        LogMessage(message, wParam, lParam);
        OnCommand(LOWORD(wParam));
        PublishState();
        InvalidateRect(Handle(), nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      LogMessage(message, wParam, lParam);
      if (message == WM_KEYDOWN) OnKey(wParam);
      return 0;
    case WM_SETTEXT:
    case WM_COPYDATA:
      // Messages that carry addresses: logged so tests can tell whether they arrived.
      LogMessage(message, wParam, lParam);
      return DefaultMessage(message, wParam, lParam);
    case WM_NCHITTEST: {
      const LRESULT hit = DefaultMessage(message, wParam, lParam);
      // Turning client hits into caption hits lets the window be dragged by any point.
      return hit == HTCLIENT ? HTCAPTION : hit;  // drag anywhere, as by the player's skin
    }
    case WM_CONTEXTMENU:
      OnContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_TIMER:
      PublishState();
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case kStandInSetSpectrum:
      plugins_.SetSpectrum(UnpackSpectrum(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam)));
      return 0;
    case kStandInFramesRendered:
      return plugins_.FramesRendered();
    case kStandInHang:
      log_.Line("hang %lu", static_cast<unsigned long>(wParam));
      // Sleep blocks the window's thread, so sent messages go unanswered for wParam ms, as they
      // would with a hung player.
      Sleep(static_cast<DWORD>(wParam));
      log_.Line("hang-end");
      return 0;
    case kStandInSelectVisModule:
      return plugins_.SelectVisModule(static_cast<int>(wParam), Handle()) ? 1 : 0;
    case kStandInWander:
      if (wParam) {
        // A breath between moves: a sent message is taken before anything posted, and moves
        // sent back to back would leave the window's thread nothing else to do.
        wander_.Start(Handle(), static_cast<DWORD>(wParam));
      } else {
        wander_.Stop();
      }
      return wander_.Moves();
    case kStandInHoldVis:
      plugins_.HoldVis(wParam != 0);
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      // Other messages from WM_USER to 0x7FFF are logged and answered 0 rather than passed on, so
      // tests see everything a plug-in sends in that range.
      if (message >= WM_USER && message <= 0x7FFF) {
        LogMessage(message, wParam, lParam);
        return 0;
      }
      return BaseWindow::OnMessage(message, wParam, lParam);
  }
}

LRESULT StandInWindow::OnPlayerMessage(WPARAM wParam, LPARAM lParam) {
  const int32_t answer = model_.OnPlayerMessage(static_cast<uint32_t>(wParam),
                                                static_cast<uint32_t>(lParam), NowMs());
  // The model answers first, so the logged line carries the answer. Events follow, so their lines
  // come after the message that caused them.
  LogMessage(host::kMsgPlayer, wParam, lParam, answer);
  LogEvents();
  PublishState();
  return answer;
}

void StandInWindow::OnCommand(UINT command) {
  // Numbers the model knows are handled there and never reach the plug-in commands below.
  if (model_.OnCommand(command, NowMs())) return;
  // 100 numbers are reserved, so general-purpose plug-ins with indexes 0 to 99 can be configured.
  if (command >= kStandInConfigureGeneral && command < kStandInConfigureGeneral + 100) {
    plugins_.ConfigureGeneral(command - kStandInConfigureGeneral);
  } else if (command == kStandInStartVis) {
    plugins_.StartVis();
  } else if (command == kStandInStopVis) {
    plugins_.StopVis();
  } else if (command == kStandInConfigureVis) {
    plugins_.ConfigureVis();
  } else if (command == kStandInUnloadVis) {
    plugins_.UnloadVisPlugin();
  }
}

// The player's own keys: Z X C V B for previous, play, pause, stop, next; arrows for
// volume and skipping.
void StandInWindow::OnKey(WPARAM key) {
  static const struct {
    WPARAM key;
    uint32_t command;
    const char* name;
  } kKeys[] = {
      {'Z', host::kCmdPrevious, "Z"}, {'X', host::kCmdPlay, "X"}, {'C', host::kCmdPause, "C"},
      {'V', host::kCmdStop, "V"},     {'B', host::kCmdNext, "B"},
      {VK_UP, host::kCmdVolumeUp, "Up"}, {VK_DOWN, host::kCmdVolumeDown, "Down"},
      {VK_RIGHT, host::kCmdSkipForward, "Right"}, {VK_LEFT, host::kCmdSkipBack, "Left"},
  };
  char name[16];
  // Keys not in the table show as hex: 'A' is shown as "0x41".
  std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(key));
  lastKey_ = name;
  for (const auto& k : kKeys) {
    if (k.key == key) {
      lastKey_ = k.name;
      model_.OnCommand(k.command, NowMs());
    }
  }
  PublishState();
  InvalidateRect(Handle(), nullptr, FALSE);
}

void StandInWindow::OnContextMenu(int x, int y) {
  const win32::Menu menu(CreatePopupMenu());
  const HMENU m = menu.get();
  AppendMenuA(m, MF_STRING, host::kCmdPlay, "Play");
  AppendMenuA(m, MF_STRING, host::kCmdPause, "Pause");
  AppendMenuA(m, MF_STRING, host::kCmdStop, "Stop");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < plugins_.GeneralCount(); ++i) {
    AppendMenuA(m, MF_STRING, kStandInConfigureGeneral + i,
                ("Configure " + plugins_.GeneralFile(i)).c_str());
  }
  if (plugins_.HasVis()) {
    AppendMenuA(m, MF_STRING, kStandInStartVis, "Start visualization");
    AppendMenuA(m, MF_STRING, kStandInStopVis, "Stop visualization");
    AppendMenuA(m, MF_STRING, kStandInConfigureVis, "Configure visualization");
    AppendMenuA(m, MF_STRING, kStandInUnloadVis, "Unload visualization");
  }
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, kExitCommand, "Exit");
  // TPM_RETURNCMD returns the choice instead of posting WM_COMMAND, so it is handled here; 0 means
  // the menu was dismissed.
  const UINT chosen = TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, Handle(), nullptr);
  if (chosen == kExitCommand) {
    // Exit is posted, not handled at once, so the menu has fully closed before OnClose stops the
    // plug-ins.
    PostMessageA(Handle(), WM_CLOSE, 0, 0);
  } else if (chosen) {
    OnCommand(chosen);
  }
}

// The player ends the visualization first, then its general-purpose plug-ins.
void StandInWindow::OnClose() {
  // Wandering stops first, so no moves reach the window while StopVis dispatches messages.
  wander_.Stop();
  plugins_.StopVis();
  plugins_.ShutdownGeneralPlugins();
  // Destroy leads to WM_DESTROY, which posts the quit that ends Run's loop.
  Destroy();
}

void StandInWindow::LogEvents() {
  for (const PlayerModel::Event& e : model_.TakeEvents()) {
    // As the player does: the folder becomes the process's current folder.
    if (e.what == "dir") SetCurrentDirectoryA(e.text.c_str());
    log_.Line("event %s %s", e.what.c_str(), e.text.c_str());
  }
}

void StandInWindow::PublishState() {
  plugins_.SetPlaying(model_.GetState() == PlayerModel::State::Playing);
}

void StandInWindow::PaintContent(HDC dc, const RECT&) {
  RECT client;
  GetClientRect(Handle(), &client);
  // Drawing goes into an off-screen bitmap the size of the client area and is copied in one
  // BitBlt, so the window does not flicker.
  const win32::MemoryDc memory(CreateCompatibleDC(dc));
  const win32::Bitmap bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
  const win32::Selection drawOn(memory.get(), bitmap.get());

  {
    const win32::Brush body(CreateSolidBrush(RGB(40, 40, 56)));
    FillRect(memory.get(), &client, body.get());
  }
  {
    RECT strip = {0, 0, client.right, 14};
    const win32::Brush title(CreateSolidBrush(RGB(70, 70, 110)));
    FillRect(memory.get(), &strip, title.get());
  }

  // The selections are destroyed in reverse order: the font and bitmap are deselected before the
  // bitmap and memory DC are deleted.
  const win32::Selection font(memory.get(), GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(memory.get(), TRANSPARENT);
  SetTextColor(memory.get(), RGB(230, 230, 240));

  const int64_t now = NowMs();
  const char* state = model_.GetState() == PlayerModel::State::Playing ? "Playing"
                      : model_.GetState() == PlayerModel::State::Paused ? "Paused"
                                                                         : "Stopped";
  // Negative positions show as 0; 125000 ms becomes 125 s and shows as 2:05.
  const int32_t pos = std::max<int32_t>(0, model_.PositionMs(now)) / 1000;
  const auto& list = model_.Playlist();
  const std::string titleText = list.empty() ? "(empty playlist)" : list[model_.Current()];
  char lines[6][300];
  std::snprintf(lines[0], sizeof lines[0], "STAND-IN PLAYER  version word %04X",
                static_cast<unsigned>(model_.VersionWord()));
  std::snprintf(lines[1], sizeof lines[1], "%s  %d:%02d / %d:%02d   volume %d", state, pos / 60,
                pos % 60, options_.titleSeconds / 60, options_.titleSeconds % 60, model_.Volume());
  std::snprintf(lines[2], sizeof lines[2], "%d/%d %s", list.empty() ? 0 : model_.Current() + 1,
                static_cast<int>(list.size()), titleText.c_str());
  std::snprintf(lines[3], sizeof lines[3], "dir: %s",
                model_.Directory().empty() ? "(unchanged)" : model_.Directory().c_str());
  std::snprintf(lines[4], sizeof lines[4], "plug-ins: %d general, vis %s   key: %s",
                static_cast<int>(plugins_.GeneralCount()),
                plugins_.VisRunning() ? "running" : (plugins_.HasVis() ? "stopped" : "none"),
                lastKey_.c_str());
  for (int i = 0; i < 5; ++i) {
    // Lines are 18 pixels apart. Every line after the first moves down another 4 pixels to clear
    // the 14-pixel title strip: tops are 1, 23, 41, 59 and 77.
    RECT line = {6, 1 + i * 18 + (i ? 4 : 0), client.right - 4, 0};
    line.bottom = line.top + 16;
    DrawTextA(memory.get(), lines[i], -1, &line, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }

  BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
}
