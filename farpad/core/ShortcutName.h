// The file name of a saved Internet shortcut: "<folder>\<link text>.URL".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace farpad {

// The longest path the shortcut may have, in characters, without its terminating zero.
inline constexpr size_t kMaxShortcutPath = 259;

// Nothing when the link text is not a valid file name (empty, or holding one of \ / : * ? " < > |
// or a control character) or the path would be too long: saving then fails silently. Checked
// here because a colon would otherwise name an alternate stream of a file "Email" on NTFS.
std::optional<std::string> shortcutFileName(std::string_view folder, std::string_view linkText);

}  // namespace farpad
