// The description text: file name after the last backslash, fixed format, never past 512 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "farplug/core/Description.h"

namespace farplug {
namespace {

// The cases cover a drive path, a UNC path, a bare name, forward slashes (not separators here, so
// the whole string comes back), a trailing backslash (empty name) and an empty path.
TEST(Description, FileNameIsThePartAfterTheLastBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\Winamp\\Plugins\\gen_farplug.dll", "gen_farplug.dll"},
      {"\\\\server\\share\\gen_x.dll", "gen_x.dll"},
      {"gen_farplug.dll", "gen_farplug.dll"},  // no folder part: taken whole
      {"C:/forward/slashes.dll", "C:/forward/slashes.dll"},
      {"C:\\folder\\", ""},
      {"", ""}};
  // The path is streamed into the failure message so that a failing case names its input.
  for (auto [path, name] : cases) EXPECT_EQ(FileNameOfPath(path), name) << path;
}

TEST(Description, NamesThePlugInAndItsFile) {
  char buffer[kDescriptionSize];
  FormatDescription("gen_farplug.dll", buffer);
  EXPECT_STREQ(buffer, "Quorvik Software Remote Control Plug-In v0.3 (gen_farplug.dll)");
}

TEST(Description, LongFileNameIsCutInsideTheBuffer) {
  // The buffer is 64 bytes longer than kDescriptionSize and filled with '#', so any byte written
  // past kDescriptionSize would show as a changed guard byte.
  char buffer[kDescriptionSize + 64];
  std::memset(buffer, '#', sizeof buffer);
  const std::string name(kDescriptionSize, 'n');
  FormatDescription(name, buffer);
  // A name of kDescriptionSize characters cannot fit after the prefix, so the text is cut to
  // kDescriptionSize - 1 characters plus its terminator, keeping the fixed start.
  EXPECT_EQ(std::strlen(buffer), kDescriptionSize - 1);
  EXPECT_EQ(std::string(buffer).rfind("Quorvik Software Remote Control Plug-In v0.3 (nnn", 0), 0u);
  for (size_t i = kDescriptionSize; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << i;
}

}  // namespace
}  // namespace farplug
