// Finding another process's windows and reading them.
#include "tools/testkit/WindowQuery.h"

#include <algorithm>

namespace {

// Carries the process number, the filter and the results through EnumWindows' LPARAM; an empty
// filter keeps every window of the process.
struct Search {
  DWORD processId;
  const std::function<bool(HWND)>* match;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // An empty std::function tests false, so with no filter every window of the process is kept.
  if (pid == search->processId && (!*search->match || (*search->match)(window))) {
    search->found.push_back(window);
  }
  // TRUE goes on through all top-level windows; nothing stops early.
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  // EnumChildWindows also reaches children of children, so each descendant is collected.
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

HWND First(const std::vector<HWND>& windows) { return windows.empty() ? nullptr : windows.front(); }

}  // namespace

std::vector<HWND> ProcessWindows(DWORD processId, const std::function<bool(HWND)>& match) {
  Search search = {processId, &match, {}};
  // Top-level windows come in Z order, so the first match is the frontmost.
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindProcessWindow(DWORD processId, const char* className, bool visibleOnly) {
  return First(ProcessWindows(processId, [&](HWND window) {
    return (!visibleOnly || IsWindowVisible(window)) && ClassName(window) == className;
  }));
}

HWND FindTitledWindow(DWORD processId, const std::string& title,
                      const std::vector<HWND>& leftOut) {
  return First(ProcessWindows(processId, [&](HWND window) {
    // Windows left out let a caller find a second window with a title it has already seen.
    return IsWindowVisible(window) &&
           std::find(leftOut.begin(), leftOut.end(), window) == leftOut.end() &&
           WindowText(window) == title;
  }));
}

DWORD WindowProcessId(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  // The 15 s time-out keeps a hung window from blocking the test; a failed or timed-out send gives
  // "".
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 15000, &length)) return "";
  // One more byte for the NUL that WM_GETTEXT writes and counts in its buffer size.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                      SMTO_NORMAL, 15000, &copied);
  // copied excludes the NUL: "kit 42" has length 6, a 7-byte buffer, 6 copied, and keeps 6; a
  // count not below the buffer size gives "".
  text.resize(copied < text.size() ? copied : 0);
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  // Class names longer than 255 characters are cut short.
  GetClassNameA(window, name, sizeof name);
  return name;
}

RECT WindowRect(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND ChildById(HWND parent, int id) {
  for (HWND child : Children(parent)) {
    // The first child in enumeration order with that id; nullptr when none has it.
    if (GetDlgCtrlID(child) == id) return child;
  }
  return nullptr;
}

std::string MessageBoxText(HWND box) {
  // The message is the static text that is not the icon.
  for (HWND child : Children(box)) {
    // The icon is a static control without text, so the first static that has text is the message.
    if (ClassName(child) == "Static" && !WindowText(child).empty()) return WindowText(child);
  }
  return std::string();
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  // Called with nullptr, GetWindowThreadProcessId returns the thread's number; nullptr when that
  // thread has no focus or the query fails.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}
