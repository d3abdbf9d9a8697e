// The resource probe under Wine: each figure moves by exactly what a process takes of its
// kind and comes back when the process gives it back, and taking the figures changes nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "tools/resprobe/ResourceProbe.h"
#include "tools/resprobe/tests/LeakerMessages.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

namespace {

constexpr int kCount = 10;

TEST(ResourceProbe, EachFigureMovesByWhatAProcessTakesAndComesBackWhenItGivesItBack) {
  ProgramProcess leaker("\"" + WindowsPath(RESPROBE_LEAKER) + "\"");
  ASSERT_TRUE(leaker.Started());
  // The leaker's window stays hidden: nothing of this test needs the screen.
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (window = FindProcessWindow(leaker.Id(), kLeakerClass, false)) != nullptr; },
      30000));

  ResourceProbe probe(leaker.Id());
  ASSERT_TRUE(probe.Opened());
  probe.Measure();  // loads the probe library
  const ResourceCounts before = probe.Measure();
  ASSERT_GT(before.kernelHandles, 0);
  ASSERT_GT(before.gdiObjects, 0);
  ASSERT_GT(before.userObjects, 0);
  ASSERT_GT(before.privateBytes, 0);
  const ResourceCounts again = probe.Measure();
  EXPECT_EQ(again.kernelHandles, before.kernelHandles) << "taking the figures takes handles";
  EXPECT_EQ(again.gdiObjects, before.gdiObjects) << "taking the figures takes GDI objects";
  EXPECT_EQ(again.userObjects, before.userObjects) << "taking the figures takes USER objects";

  const struct {
    LeakKind kind;
    const char* name;
    long handles, gdi, user;  // -1: may move (an icon keeps its pictures as GDI bitmaps)
    int64_t atLeastBytes;
  } cases[] = {
      {kBrushes, "brushes", 0, kCount, 0, 0},
      {kMenus, "menus", 0, 0, kCount, 0},
      {kWindows, "windows", 0, 0, kCount, 0},
      {kIcons, "icons", 0, -1, kCount, 0},
      {kEvents, "events", kCount, 0, 0, 0},
      {kMemory, "memory", 0, 0, 0, static_cast<int64_t>(kCount * kLeakBlockBytes)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ResourceCounts start = probe.Measure();
    ASSERT_EQ(SendMessageA(window, kLeak, kCount, c.kind), 1);
    const ResourceCounts taken = probe.Measure();
    EXPECT_EQ(taken.kernelHandles - start.kernelHandles, c.handles);
    if (c.gdi >= 0) {
      EXPECT_EQ(taken.gdiObjects - start.gdiObjects, c.gdi);
    }
    EXPECT_EQ(taken.userObjects - start.userObjects, c.user);
    EXPECT_GE(taken.privateBytes - start.privateBytes, c.atLeastBytes);
    ASSERT_EQ(SendMessageA(window, kRelease, 0, 0), 1);
    const ResourceCounts released = probe.Measure();
    EXPECT_EQ(released.kernelHandles, start.kernelHandles);
    EXPECT_EQ(released.gdiObjects, start.gdiObjects);
    EXPECT_EQ(released.userObjects, start.userObjects);
    std::printf("%-8s taken: %s\n", c.name, Describe(taken).c_str());
  }
  std::printf("before:  %s\n", Describe(before).c_str());
  leaker.Close(window);
}

}  // namespace
