// Another process's common controls, whose texts and places come back only through memory
// of that process.
#pragma once

#include <windows.h>

#include <string>

std::string StatusBarText(HWND statusBar, int part);
std::string ListViewText(HWND listView, int row, int column);
int ListViewCount(HWND listView);
// A cell's text as a message posted now reads it: after everything posted to the list's
// thread before (socket events, say) has been handled. False when no answer came in time.
bool ListViewTextQueued(HWND listView, int row, int column, std::string& text,
                        DWORD timeoutMs);
// Sets the selected and focused states of a row (-1: every row) to STATE.
bool ListViewSetState(HWND listView, int row, UINT state);
// Selects one row, as a click would (other rows keep their state).
bool ListViewSelect(HWND listView, int row);
// The screen rectangle of a row; empty when there is no such row.
RECT ListViewRowRect(HWND listView, int row);
