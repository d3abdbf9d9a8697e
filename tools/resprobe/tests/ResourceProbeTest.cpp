// The resource probe under Wine: its figures move by exactly what a process takes and gives back,
// and taking them changes nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "tools/resprobe/ResourceProbe.h"
#include "tools/resprobe/tests/LeakerMessages.h"
#include "tools/testkit/Automation.h"

namespace {

TEST(ResourceProbe, FiguresMoveByWhatAProcessTakesAndComeBackWhenItGivesItBack) {
  ProgramProcess leaker("\"" + WindowsPath(RESPROBE_LEAKER) + "\"");
  ASSERT_TRUE(leaker.Started());
  // The leaker's window stays hidden: nothing of this test needs the screen.
  HWND leakerWindow = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (leakerWindow = FindProcessWindow(leaker.Id(), kLeakerClass, false)) != nullptr; },
      30000));

  ResourceProbe probe(leaker.Id());
  ASSERT_TRUE(probe.Opened());
  probe.Measure();  // loads the probe library
  const ResourceCounts before = probe.Measure();
  ASSERT_GT(before.kernelHandles, 0);
  ASSERT_GT(before.gdiObjects, 0);
  ASSERT_GT(before.userObjects, 0);
  ASSERT_GT(before.privateBytes, 0);
  // Taking the figures takes nothing.
  const ResourceCounts again = probe.Measure();
  EXPECT_EQ(again.kernelHandles, before.kernelHandles);
  EXPECT_EQ(again.gdiObjects, before.gdiObjects);
  EXPECT_EQ(again.userObjects, before.userObjects);

  constexpr int kCount = 10;
  ASSERT_EQ(SendMessageA(leakerWindow, kLeak, kCount, 0), 1);
  const ResourceCounts leaked = probe.Measure();
  EXPECT_EQ(leaked.kernelHandles - before.kernelHandles, kCount) << Describe(leaked);
  EXPECT_EQ(leaked.gdiObjects - before.gdiObjects, kCount);
  EXPECT_EQ(leaked.userObjects - before.userObjects, 2 * kCount);  // menus and windows
  EXPECT_GE(leaked.privateBytes - before.privateBytes,
            static_cast<int64_t>(kCount * kLeakBlockBytes));

  ASSERT_EQ(SendMessageA(leakerWindow, kRelease, 0, 0), 1);
  const ResourceCounts released = probe.Measure();
  EXPECT_EQ(released.kernelHandles, before.kernelHandles);
  EXPECT_EQ(released.gdiObjects, before.gdiObjects);
  EXPECT_EQ(released.userObjects, before.userObjects);
  std::printf("before %s\nleaked %s\nreleased %s\n", Describe(before).c_str(),
              Describe(leaked).c_str(), Describe(released).c_str());
  leaker.Close(leakerWindow);
}

}  // namespace
