// Composing and checking the shortcut's file name.
#include "farpad/core/ShortcutName.h"

namespace farpad {

namespace {

// Rejects control bytes and the reserved name characters; bytes from 128 pass, since the byte is
// compared unsigned.
bool ValidNameCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 32) return false;
  for (char bad : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'}) {
    if (c == bad) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> shortcutFileName(std::string_view folder, std::string_view linkText) {
  if (folder.empty() || linkText.empty()) return std::nullopt;
  for (char c : linkText) {
    if (!ValidNameCharacter(c)) return std::nullopt;
  }
  std::string path(folder);
  // A backslash is added only when the folder lacks one: "C:\Links" and "Email" give
  // "C:\Links\Email.URL", 18 characters, within the 259 allowed.
  if (path.back() != '\\') path += '\\';
  path.append(linkText);
  path += ".URL";
  if (path.size() > kMaxShortcutPath) return std::nullopt;
  return path;
}

}  // namespace farpad
