// The picker's text rules: piece counting and extraction, and the rows of a server's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farpad/core/FileListRows.h"

namespace farpad {
namespace {

using Rows = std::vector<std::string>;

// fileListTextOf stops at whichever comes first: a zero byte, the end of the given length, or the
// limit. In this buffer the zero at index 3 ends the text, a length of 2 stops after the line
// feed, and a limit of 1 keeps only 'a'.
TEST(FileListText, EndsAtTheFirstZeroOrTheBufferOrTheLimit) {
  const uint8_t buffer[] = {'a', '\n', 'b', 0, 'z', 'z'};
  EXPECT_EQ(fileListTextOf(buffer, sizeof buffer, 100), "a\nb");
  EXPECT_EQ(fileListTextOf(buffer, 2, 100), "a\n");  // no zero within the buffer
  EXPECT_EQ(fileListTextOf(buffer, sizeof buffer, 1), "a");
  // A null buffer gives empty text whatever length is claimed.
  EXPECT_EQ(fileListTextOf(nullptr, 32768, 100), "");
  const uint8_t empty[] = {0, 'x'};
  EXPECT_EQ(fileListTextOf(empty, sizeof empty, 100), "");
}

// Every separator closes one piece and opens another. So empty text is one empty piece, and
// "a\nb\n" is three pieces: "a", "b" and the empty one after the last line feed.
TEST(CountFields, IsOneMoreThanTheSeparators) {
  EXPECT_EQ(countFields("", '\n'), 1);
  EXPECT_EQ(countFields("a", '\n'), 1);
  EXPECT_EQ(countFields("\n", '\n'), 2);
  EXPECT_EQ(countFields("a\nb\n", '\n'), 3);
  EXPECT_EQ(countFields("\n\n\n", '\n'), 4);
  EXPECT_EQ(countFields("a,b", ','), 2);
}

// Pieces are numbered from 1. Zero, negative numbers and numbers past the count give empty text,
// just as empty pieces do.
TEST(ExtractField, GivesPiecesFromOneAndEmptyOutsideThem) {
  struct Case {
    const char* text;
    int n;
    const char* piece;
  } const cases[] = {
      {"a.m3u\nb.mp3\nc.mp3\n", 1, "a.m3u"},
      {"a.m3u\nb.mp3\nc.mp3\n", 3, "c.mp3"},
      {"a.m3u\nb.mp3\nc.mp3\n", 4, ""},  // after the last line feed
      {"a.m3u\nb.mp3\nc.mp3\n", 5, ""},  // beyond the last piece
      {"a.m3u\nb.mp3\nc.mp3\n", 0, ""},
      {"a.m3u\nb.mp3\nc.mp3\n", -1, ""},
      {"a.m3u\nb.m3u", 2, "b.m3u"},  // the last piece runs to the end of the text
      {"\nc.mp3", 1, ""},
      {"\nc.mp3", 2, "c.mp3"},
      {"", 1, ""},
      {"", 2, ""},
      {"one", 1, "one"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extractField(c.text, c.n, '\n'), c.piece) << c.text << " piece " << c.n;
  }
}

// Rows keep the server's order and its bytes as sent. Only empty pieces, such as those made by a
// leading or trailing line feed, are dropped.
TEST(FileListRows, ListsEveryNameInTheServersOrderWithoutEmptyRows) {
  struct Case {
    const char* behaviour;
    std::string text;
    Rows rows;
  } const cases[] = {
      {"playlists and music", "a.m3u\nb.mp3\nc.mp3\n", {"a.m3u", "b.mp3", "c.mp3"}},
      {"music only starts with a line feed", "\nc.mp3\nd.mp3\n", {"c.mp3", "d.mp3"}},
      {"playlists only end without a line feed", "a.m3u\nb.m3u", {"a.m3u", "b.m3u"}},
      {"empty text", "", {}},
      {"a lone line feed", "\n", {}},
      {"both kinds as the server joins them", "x.m3u\ny.m3u\nz.mp3\n", {"x.m3u", "y.m3u", "z.mp3"}},
      {"not sorted", "b.mp3\na.mp3\n", {"b.mp3", "a.mp3"}},
      {"names with spaces and high bytes",
       "My Song.mp3\n\xe9t\xe9.mp3\n",
       {"My Song.mp3", "\xe9t\xe9.mp3"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileListRows(c.text), c.rows) << c.behaviour;
  }
}

// Ties the two routines together: walking pieces 1 to countFields with extractField and keeping
// the non-empty ones must give the same rows.
TEST(FileListRows, AreTheNonEmptyPiecesThatExtractFieldGives) {
  for (const std::string text : {"a\n\nb\n", "\n\nx", "p\nq\nr", "\n"}) {
    Rows pieces;
    for (int n = 1; n <= countFields(text, '\n'); ++n) {
      const std::string piece = extractField(text, n, '\n');
      if (!piece.empty()) pieces.push_back(piece);
    }
    EXPECT_EQ(fileListRows(text), pieces) << text;
  }
}

TEST(FileListRows, TakeAFullListOfShortNames) {
  // The longest text the server sends: 32767 characters of one-letter names.
  std::string text;
  while (text.size() + 2 <= 32767) text += "x\n";
  // The loop stops at 16383 "x\n" pairs, 32766 characters. The final "y" makes 32767 with no
  // trailing line feed, so the rows are 16383 "x" and one "y", 16384 in all.
  text += "y";
  const Rows rows = fileListRows(text);
  ASSERT_EQ(rows.size(), 16384u);
  EXPECT_EQ(rows.front(), "x");
  EXPECT_EQ(rows.back(), "y");
}

}  // namespace
}  // namespace farpad
