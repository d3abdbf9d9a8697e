// Real input through SendInput.
#include "tools/testkit/Input.h"

#include "tools/testkit/OwnedScreen.h"

namespace {

// Events a little apart, as a hand gives them: each reaches the window as its own.
constexpr DWORD kPaceMs = 50;

void Send(INPUT& input) {
  RequireOwnedScreen();
  SendInput(1, &input, sizeof input);
  Sleep(kPaceMs);
}

void SendMouse(POINT screen, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 across the primary screen.
  input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  Send(input);
}

void SendKey(WORD virtualKey, WORD character, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = character;
  input.ki.dwFlags = flags;
  Send(input);
}

}  // namespace

void MouseMoveTo(POINT screen) { SendMouse(screen, 0); }

void MouseClick(POINT screen, bool right) {
  SendMouse(screen, 0);
  SendMouse(screen, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
  SendMouse(screen, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
}

void MouseDoubleClick(POINT screen) {
  MouseClick(screen);
  MouseClick(screen);
}

void KeyPress(WORD virtualKey) {
  SendKey(virtualKey, 0, 0);
  SendKey(virtualKey, 0, KEYEVENTF_KEYUP);
}

void TypeText(const std::string& text) {
  for (unsigned char c : text) {
    // The character itself, whatever the keyboard layout: the window gets it as WM_CHAR.
    SendKey(0, c, KEYEVENTF_UNICODE);
    SendKey(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
  }
}

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
