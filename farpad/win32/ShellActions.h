// What a link does with the platform: the Internet-shortcut component, the shell, special
// folders and the clipboard. Every action answers whether it worked and shows nothing.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace farpad {

// Opens the address through the Internet-shortcut component ("open" verb, the component may
// show its own user interface), owned by `parent`.
bool OpenWithShortcutComponent(const std::string& url, HWND parent);
// Asks the shell to open the address with the user's default handler.
bool OpenWithShell(const std::string& url, HWND parent);
// Writes an Internet shortcut to the address under that file name, replacing one there.
bool SaveInternetShortcut(const std::string& url, const std::string& fileName);
// The path of a shell folder by its number (0 the desktop, 6 the Favorites).
std::optional<std::string> SpecialFolderPath(HWND owner, int folder);
// Puts the text on the clipboard as plain text, owned by `owner`.
bool CopyTextToClipboard(HWND owner, const std::string& text);

}  // namespace farpad
