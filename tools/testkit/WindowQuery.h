// Finding another process's windows and reading them, as an automation tool does.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The top-level windows of a process that match (all of them without a test), front to back.
std::vector<HWND> ProcessWindows(DWORD processId, const std::function<bool(HWND)>& match = {});
// The first visible (or any, with visibleOnly false) top-level window of this class.
HWND FindProcessWindow(DWORD processId, const char* className, bool visibleOnly = true);
// The first visible top-level window with this title, other than the ones left out.
HWND FindTitledWindow(DWORD processId, const std::string& title,
                      const std::vector<HWND>& leftOut = {});

// Texts through WM_GETTEXT, whole at any length: under Wine, GetWindowText of another
// process's control answers its creation caption.
// The process a window belongs to.
DWORD WindowProcessId(HWND window);

std::string WindowText(HWND window);
std::string ClassName(HWND window);
RECT WindowRect(HWND window);
// The message text of a message box (its static text control).
std::string MessageBoxText(HWND box);
// Every child window, depth first.
std::vector<HWND> Children(HWND parent);
HWND ChildById(HWND parent, int id);
// The control that has the keyboard focus in the window's thread.
HWND FocusOf(HWND window);
