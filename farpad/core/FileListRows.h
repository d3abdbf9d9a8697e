// The file picker's text rules: pieces of a separated text and the rows of a file-list text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace farpad {

inline constexpr char kFileListSeparator = '\n';

// The list text of a received buffer: up to its first zero, never past the buffer, and at most
// maxLength characters (a server need not put a zero where it should).
std::string fileListTextOf(const uint8_t* buffer, size_t bufferSize, size_t maxLength);

// One more than the number of separators; an empty text counts 1.
int countFields(std::string_view text, char separator);
// Piece n counted from 1; 0 or a number beyond the last piece gives an empty text.
std::string extractField(std::string_view text, int n, char separator);

// The picker's rows, in the server's order: every piece of the list text that is not empty,
// the last one included when no line feed closes it. The server's text starts with a line
// feed when it lists music but no playlists, and ends without one when it lists playlists
// but no music; neither may cost a name or show an empty row.
std::vector<std::string> fileListRows(std::string_view listText);

}  // namespace farpad
