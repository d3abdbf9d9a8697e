// The mini-player's logic: clock text, status, the poll's display and period, commands, layout.
#include "farpad/core/PlayerPanel.h"

#include <gtest/gtest.h>

#include <ostream>

#include <deque>
#include <tuple>
#include <vector>

#include "rpc/protocol/RpcStatus.h"
#include "farpad/core/MiniPlayerLayout.h"
#include "farpad/win32/resource.h"

namespace farpad {
namespace {

struct ClockCase {
  int32_t position;
  const char* text;
};

class Clock : public ::testing::TestWithParam<ClockCase> {};

// ClockText takes milliseconds, drops the part below a second and shows the minutes modulo 60 with
// the seconds. For example, 3725000 is 62 minutes 5 seconds and shows "02:05". INT32_MAX is 35791
// minutes 23 seconds, and 35791 modulo 60 gives "31:23".
TEST_P(Clock, ShowsMinutesAndSecondsOfTheHour) {
  EXPECT_EQ(ClockText(GetParam().position), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Clock,
    ::testing::Values(ClockCase{0, "00:00"}, ClockCase{999, "00:00"}, ClockCase{1000, "00:01"},
                      ClockCase{59999, "00:59"}, ClockCase{60000, "01:00"},
                      ClockCase{3599999, "59:59"}, ClockCase{3600000, "00:00"},
                      ClockCase{3725000, "02:05"}, ClockCase{-1, "59:59"},
                      ClockCase{-60, "59:00"}, ClockCase{-3600, "00:00"},
                      ClockCase{INT32_MAX, "31:23"}, ClockCase{INT32_MIN, "45:52"}));

// Only 1 and 3 have their own text; every other answer, negative or unknown, shows as stopped.
TEST(Status, OnePlaysThreePausesAnythingElseStops) {
  EXPECT_STREQ(StatusText(1), "Playing");
  EXPECT_STREQ(StatusText(3), "Paused");
  for (int32_t other : {0, 2, 4, -1, 104}) EXPECT_STREQ(StatusText(other), "Stopped") << other;
}

// A player that answers from a script and records every call; an empty answer fails the call.
struct ScriptedPlayer final : RemotePlayer {
  // Answers are used from the front. An empty optional or an exhausted queue makes the call throw,
  // as an unreachable server would.
  std::deque<std::optional<int32_t>> answers;
  // Each call is kept as (message, wParam, lParam), in the order made.
  std::vector<std::tuple<int32_t, int32_t, int32_t>> calls;
  int32_t SendMessage(int32_t message, int32_t wParam, int32_t lParam) override {
    calls.emplace_back(message, wParam, lParam);
    std::optional<int32_t> answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (!answer) throw rpc::RpcException(rpc::kStatusServerUnavailable);
    return *answer;
  }
};

// The poll always sends the status query first; the position query follows only when the answer is
// playing or paused.
const std::tuple<int32_t, int32_t, int32_t> kStatusQuery{1024, 0, 104};
const std::tuple<int32_t, int32_t, int32_t> kPositionQuery{1024, 0, 105};

struct PollCase {
  const char* name;
  std::vector<std::optional<int32_t>> answers;
  const char* status;
  const char* time;
  unsigned period;
  size_t calls;
};

// Test names and failure messages show the case by its name.
void PrintTo(const PollCase& value, std::ostream* out) { *out << value.name; }

class Poll : public ::testing::TestWithParam<PollCase> {};

// The position query is the second call and is made only after a status of 1 or 3, which each
// case's call count checks. The panel is reachable exactly when the period is the fast 1000 ms.
TEST_P(Poll, ShowsTheAnswersAndSetsThePeriod) {
  ScriptedPlayer player;
  player.answers.assign(GetParam().answers.begin(), GetParam().answers.end());
  PlayerPanel panel(player);
  PollDisplay display = panel.pollPlayer();
  EXPECT_EQ(display.statusText, GetParam().status);
  EXPECT_EQ(display.timeText, GetParam().time);
  EXPECT_EQ(display.periodMilliseconds, GetParam().period);
  ASSERT_EQ(player.calls.size(), GetParam().calls);
  EXPECT_EQ(player.calls[0], kStatusQuery);
  if (player.calls.size() > 1) {
    EXPECT_EQ(player.calls[1], kPositionQuery);
  }
  EXPECT_EQ(panel.serverReachable(), display.periodMilliseconds == 1000);
}

// Any failed call, status or position, shows "Unavailable" with an empty time and slows the poll
// to 5000 ms. Statuses other than 1 and 3 make one call and leave the time empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Poll,
    ::testing::Values(
        PollCase{"PlayingAtZero", {1, 0}, "Playing", "00:00", 1000, 2},
        PollCase{"PlayingPastAnHour", {1, 3725000}, "Playing", "02:05", 1000, 2},
        PollCase{"PausedBeforeTheStart", {3, -1}, "Paused", "59:59", 1000, 2},
        PollCase{"StoppedAsksNoPosition", {0}, "Stopped", "", 1000, 1},
        PollCase{"StatusTwoIsStopped", {2}, "Stopped", "", 1000, 1},
        PollCase{"StatusFails", {std::nullopt}, "Unavailable", "", 5000, 1},
        PollCase{"PositionFails", {1, std::nullopt}, "Unavailable", "", 5000, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The script plays at 5000, then fails twice, then pauses at 7000. The period stays at 5000 ms
// through both failures, and the first answer after them restores 1000 ms with its status and
// time.
TEST(Poll, SlowsDownWhileUnavailableAndRecoversWithTheFirstAnswer) {
  ScriptedPlayer player;
  PlayerPanel panel(player);
  player.answers = {1, 5000, std::nullopt, std::nullopt, 3, 7000};
  EXPECT_EQ(panel.pollPlayer().periodMilliseconds, 1000u);
  EXPECT_EQ(panel.pollPlayer().periodMilliseconds, 5000u);
  EXPECT_EQ(panel.pollPlayer().periodMilliseconds, 5000u);
  PollDisplay back = panel.pollPlayer();
  EXPECT_EQ(back.periodMilliseconds, 1000u);
  EXPECT_EQ(back.statusText, "Paused");
  EXPECT_EQ(back.timeText, "00:07");
}

// Commands depend on the last poll: before any poll, or after one that failed, sendPlayerCommand
// returns false without calling the player.
TEST(Commands, NothingIsSentBeforeTheFirstPollOrWhileUnavailable) {
  ScriptedPlayer player;
  PlayerPanel panel(player);
  EXPECT_FALSE(panel.sendPlayerCommand(40045));
  EXPECT_TRUE(player.calls.empty());
  player.answers = {std::nullopt};
  panel.pollPlayer();
  player.calls.clear();
  EXPECT_FALSE(panel.sendPlayerCommand(40045));
  EXPECT_TRUE(player.calls.empty());
}

// The poll takes the 0 (stopped, one call), and the command takes the 1. The command travels as
// message 273 with the command in wParam and zero in lParam.
TEST(Commands, GoOutAsTheCommandMessageOnceReachable) {
  ScriptedPlayer player;
  PlayerPanel panel(player);
  player.answers = {0, 1};
  panel.pollPlayer();
  player.calls.clear();
  EXPECT_TRUE(panel.sendPlayerCommand(40046));
  ASSERT_EQ(player.calls.size(), 1u);
  EXPECT_EQ(player.calls[0], std::make_tuple(273, 40046, 0));
}

// A failing command returns false instead of throwing and marks the server unreachable. Later
// commands send nothing until a successful poll; the second script gives that poll 0 and the
// command 1.
TEST(Commands, AFailedCommandIsSwallowedAndHoldsFurtherOnesUntilThePoll) {
  ScriptedPlayer player;
  PlayerPanel panel(player);
  player.answers = {0, std::nullopt};
  panel.pollPlayer();
  EXPECT_FALSE(panel.sendPlayerCommand(40045));
  EXPECT_FALSE(panel.serverReachable());
  size_t calls = player.calls.size();
  EXPECT_FALSE(panel.sendPlayerCommand(40045));
  EXPECT_EQ(player.calls.size(), calls);
  player.answers = {0, 1};
  panel.pollPlayer();
  EXPECT_TRUE(panel.sendPlayerCommand(40045));
}

// The nine buttons map one to one onto their commands; IDC_FILE and IDC_TIME are not command
// buttons and give none.
TEST(Commands, EveryButtonHasItsCommand) {
  const std::pair<int, uint32_t> table[] = {
      {IDC_PREV, 40044}, {IDC_PLAY, 40045}, {IDC_PAUSE, 40046}, {IDC_STOP, 40047},
      {IDC_NEXT, 40048}, {IDC_RWD, 40061},  {IDC_FWD, 40060},   {IDC_VOLUP, 40058},
      {IDC_VOLDOWN, 40059}};
  for (const auto& [id, command] : table) EXPECT_EQ(CommandOfButton(id), command) << id;
  EXPECT_EQ(CommandOfButton(IDC_FILE), std::nullopt);
  EXPECT_EQ(CommandOfButton(IDC_TIME), std::nullopt);
}

struct WheelCase {
  int32_t mode;
  int delta;
  std::optional<uint32_t> command;
};

class Wheel : public ::testing::TestWithParam<WheelCase> {};

// Mode 1 seeks: a positive delta gives 40060, zero or less gives 40061. Mode 2 gives 40058 for a
// positive delta and 40059 otherwise, as the volume buttons do. Any other mode gives nothing, and
// each event gives one command however large its delta.
TEST_P(Wheel, GivesOneCommandByMode) {
  EXPECT_EQ(WheelCommand(GetParam().mode, GetParam().delta), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Wheel,
    ::testing::Values(WheelCase{0, 120, std::nullopt}, WheelCase{0, -120, std::nullopt},
                      WheelCase{1, 120, 40060u}, WheelCase{1, 360, 40060u},
                      WheelCase{1, -120, 40061u}, WheelCase{1, 0, 40061u},
                      WheelCase{2, 120, 40058u}, WheelCase{2, 1, 40058u},
                      WheelCase{2, -240, 40059u}, WheelCase{2, 0, 40059u},
                      WheelCase{5, 120, std::nullopt}, WheelCase{-1, 120, std::nullopt}));

TEST(Layout, TemplateUnitsMapToThePicturesPixels) {
  size_t count = 0;
  const TemplatePlace* places = MiniPlayerPlaces(count);
  ASSERT_EQ(count, 13u);
  // A control missing from the table gives a rectangle of -1s, so its comparison fails rather than
  // the lookup.
  auto pixels = [&](int id) {
    for (size_t i = 0; i < count; ++i) {
      if (places[i].controlId == id) return ToPixels(places[i].units);
    }
    return Rect{-1, -1, -1, -1};
  };
  auto same = [](Rect a, Rect b) {
    return std::tie(a.left, a.top, a.width, a.height) == std::tie(b.left, b.top, b.width, b.height);
  };
  EXPECT_TRUE(same(pixels(IDC_BACKGROUND), Rect{0, 0, kClientWidth, kClientHeight}));
  EXPECT_TRUE(same(pixels(IDC_TIME), Rect{18, 21, 51, 16}));
  EXPECT_TRUE(same(pixels(IDC_STATUS), Rect{14, 47, 153, 14}));
  EXPECT_TRUE(same(pixels(IDC_RWD), Rect{86, 21, 20, 14}));
  EXPECT_TRUE(same(pixels(IDC_VOLDOWN), Rect{149, 32, 20, 14}));
  EXPECT_TRUE(same(pixels(IDC_FILE), Rect{147, 63, 18, 14}));
  // The table's order is checked too: the time first and the full-size background last.
  EXPECT_EQ(places[0].controlId, IDC_TIME);
  EXPECT_EQ(places[count - 1].controlId, IDC_BACKGROUND);
}

}  // namespace
}  // namespace farpad
