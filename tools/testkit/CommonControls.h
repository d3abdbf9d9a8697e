// Another process's common controls, whose texts and places come back only through memory
// of that process.
#pragma once

#include <windows.h>

#include <string>

std::string StatusBarText(HWND statusBar, int part);
std::string ListViewText(HWND listView, int row, int column);
int ListViewCount(HWND listView);
// Selects one row, as a click would.
bool ListViewSelect(HWND listView, int row);
// The screen rectangle of a row; empty when there is no such row.
RECT ListViewRowRect(HWND listView, int row);
