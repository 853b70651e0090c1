// The introduction, the spoken menu, the farewell, the speaker test and the learn screen,
// played on the virtual platform: keys in, sounds heard out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "menu/menu.h"
#include "state/game_state.h"
#include "tests/support/scenario.h"
#include "tests/support/sound_names.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing_support::FixtureOptions;
using testing_support::Scenario;

namespace {

using namespace testing_support::sounds;

// The file each menu entry announces, indexed by entry number: index 0 is the prompt. Entries 1 to
// 3 share the start-game file, though the ring walks below never land on 2 or 3.
const char* const kEntryFile[10] = {
    kMenuPrompt, kMenuStartGame, kMenuStartGame, kMenuStartGame, "menu\\test_speakers.vgz", "menu\\learn_game_sounds.vgz",
    "menu\\final_score.vgz", "menu\\view_top_10.vgz", "menu\\send_score.vgz", "menu\\quit.vgz"};

// Starts the program and cuts the introduction short at 100 ms: the menu prompt plays.
void IntoMenu(Scenario& s) { s.Press(100, plat::VK_CONTROL); }

// Returns the log times of every stop of the named sound as decimal text, in log order. This lets
// ElementsAre compare them against literals such as "700".
std::vector<std::string> Stops(const Scenario& s, const std::string& name) {
  std::vector<std::string> out;
  for (const plat::LogEntry& e : s.vp.LogOf("stop"))
    if (e.name == name) out.push_back(std::to_string(e.ms));
  return out;
}

// How many calls of an op named a sound whose file name starts with prefix.
size_t CountOps(const Scenario& s, const std::string& op, const std::string& prefix) {
  size_t n = 0;
  // rfind(prefix, 0) == 0 is a starts-with test, and the bool adds one for each match.
  for (const plat::LogEntry& e : s.vp.LogOf(op)) n += e.name.rfind(prefix, 0) == 0;
  return n;
}

// Energy of each channel of the captured mix between two times.
std::pair<double, double> ChannelEnergy(const Scenario& s, uint64_t fromMs, uint64_t toMs) {
  const std::vector<float>& mix = s.vp.Mix();
  double left = 0, right = 0;
  // 48 frames per millisecond matches a 48 kHz interleaved stereo mix. The loop stops where the
  // captured mix ends, so times past it add nothing.
  for (uint64_t f = fromMs * 48; f < toMs * 48 && 2 * f + 1 < mix.size(); ++f) {
    left += mix[2 * f] * mix[2 * f];
    right += mix[2 * f + 1] * mix[2 * f + 1];
  }
  return {left, right};
}

}  // namespace

// Control at 700 ms both stops the introduction and starts the loop and the prompt at exactly 700,
// without waiting for a tick.
TEST(Intro, ControlCutsTheIntroductionShortAndStartsTheMenuInTheSameKeyPress) {
  Scenario s;
  s.Press(700, plat::VK_CONTROL);
  s.Start();
  s.RunUntil(8000);
  EXPECT_EQ(s.FirstStart(kIntro), 0);
  EXPECT_THAT(Stops(s, kIntro), ElementsAre("700"));
  EXPECT_EQ(s.FirstStart(kMenuLoop), 700);
  EXPECT_EQ(s.FirstStart(kMenuPrompt), 700);
  EXPECT_EQ(s.CountStarts(kIntro), 1);
  EXPECT_EQ(s.CountStarts(kMenuPrompt), 1);
}

TEST(Intro, OtherKeysDuringTheIntroductionDoNothing) {
  Scenario s;
  int t = 200;
  // Eight keys land between 300 and 1,000 ms, all during the introduction. Only the introduction
  // may start, and the window stays open.
  for (int vk : {plat::VK_RETURN, plat::VK_ESCAPE, plat::VK_UP, plat::VK_DOWN, plat::VK_LEFT,
                 plat::VK_RIGHT, plat::VK_SPACE, plat::VK_Y})
    s.Tap(t += 100, vk);
  s.Start();
  s.RunUntil(2900);
  EXPECT_THAT(s.StartedNames(), ElementsAre(kIntro));
  EXPECT_TRUE(s.IsOpen());
}

// With no key, the menu begins between 3,000 and 3,100 ms, when the introduction's end is noticed.
// Entry 1 follows 1,500 to 1,600 ms after the prompt, only once, and the tick is left off.
TEST(Intro, TheMenuStartsWithinATickOfTheIntroductionsEndAndThePromptThenSpeaksEntryOne) {
  Scenario s;
  s.Start();
  s.RunUntil(10000);
  const int64_t menu = s.FirstStart(kMenuPrompt);
  EXPECT_GE(menu, 3000);
  EXPECT_LE(menu, 3100);
  EXPECT_EQ(s.FirstStart(kMenuLoop), menu);
  const int64_t entry = s.FirstStart(kMenuStartGame);
  EXPECT_GE(entry, menu + 1500);
  EXPECT_LE(entry, menu + 1600);
  EXPECT_EQ(s.CountStarts(kMenuStartGame), 1);
  EXPECT_EQ(s.CountStarts(kIntro), 1);
  EXPECT_EQ(g_menuItem, MENU_START_GAME);
  EXPECT_EQ(g_tickEnabled, 0);
}

TEST(Intro, ControlJustAfterTheIntroductionsEndEntersTheMenuOnce) {
  FixtureOptions options;
  // The introduction is shortened to 2,950 ms, so Control at 2,980 falls after its end but before
  // the tick at 3,000. The key alone must start the menu, and the tick must not start it a second
  // time.
  options.durationMs[kIntro] = 2950;
  Scenario s(options);
  s.Press(2980, plat::VK_CONTROL);  // the introduction has ended; the next tick is at 3000
  s.Start();
  s.RunUntil(4000);
  EXPECT_EQ(s.FirstStart(kMenuPrompt), 2980);
  EXPECT_EQ(s.CountStarts(kMenuPrompt), 1);
  EXPECT_EQ(s.CountStarts(kMenuLoop), 1);
}

TEST(Menu, EitherArrowDuringThePromptSelectsTheFirstEntry) {
  for (int vk : {plat::VK_UP, plat::VK_DOWN}) {
    Scenario s;
    IntoMenu(s);
    // An arrow during the prompt stops the prompt at 600 and speaks entry 1 at once.
    s.Press(600, vk);
    s.Start();
    s.RunUntil(3000);
    EXPECT_EQ(g_menuItem, MENU_START_GAME) << vk;
    EXPECT_THAT(Stops(s, kMenuPrompt), ElementsAre("600")) << vk;
    EXPECT_EQ(s.FirstStart(kMenuStartGame), 600) << vk;
    EXPECT_EQ(s.CountStarts(kMenuStartGame), 1) << vk;  // the prompt's end does not speak it again
  }
}

TEST(Menu, TheArrowsWalkTheRingBothWaysAndNeverCutTheBackground) {
  struct Walk {
    int vk;
    std::vector<int> entries;
  };
  // These are the entries spoken after each press. The ring skips 2 and 3, so Down from 9 wraps to
  // 1 and Up from 1 wraps to 9.
  const Walk walks[] = {
      {plat::VK_DOWN, {1, 4, 5, 6, 7, 8, 9, 1, 4}},
      {plat::VK_UP, {1, 9, 8, 7, 6, 5, 4, 1, 9}},
  };
  for (const Walk& w : walks) {
    Scenario s;
    IntoMenu(s);
    std::vector<std::string> expected;
    uint64_t t = 200;
    for (int entry : w.entries) {
      s.Press(t += 100, w.vk);
      expected.push_back(kEntryFile[entry]);
    }
    s.Start();
    s.RunUntil(t + 1000);
    EXPECT_THAT(s.StartedNames(201), ElementsAreArray(expected));
    EXPECT_TRUE(Stops(s, kMenuLoop).empty());
    // Each arrow cut the announcement of the one before (the last one plays out).
    for (size_t i = 1; i < w.entries.size(); ++i) {
      // Press i falls at 300 + 100 * i, because t starts at 200 and grows before each press. From
      // the second press on, that press must stop the previous entry's file at the same
      // millisecond.
      const uint64_t at = 300 + 100 * i;
      bool stopped = false;
      for (const plat::LogEntry& e : s.vp.LogOf("stop"))
        stopped |= e.ms == at && e.name == kEntryFile[w.entries[i - 1]];
      EXPECT_TRUE(stopped) << "arrow at " << at;
    }
  }
}

TEST(Menu, LeftRightSpaceAndControlDoNothing) {
  Scenario s;
  IntoMenu(s);
  s.Tap(2000, plat::VK_LEFT).Tap(2100, plat::VK_RIGHT).Tap(2200, plat::VK_SPACE).Tap(2300, plat::VK_CONTROL);
  s.Start();
  s.RunUntil(3000);
  // From 1,700 ms on, after entry 1 has been said, these four keys start no sound and change
  // neither the entry nor the mode.
  EXPECT_TRUE(s.StartedNames(1700).empty());
  EXPECT_EQ(g_menuItem, MENU_START_GAME);
  EXPECT_EQ(g_mode, MODE_MENU);
}

TEST(Menu, EscapeAndQuitPlayTheFarewellToItsEndAndThenClose) {
  struct Leave {
    const char* how;
    std::vector<std::pair<uint64_t, int>> keys;
    uint64_t last;
  };
  const Leave leaves[] = {
      {"escape during the prompt", {{500, plat::VK_ESCAPE}}, 500},
      {"quit entry", {{500, plat::VK_UP}, {550, plat::VK_UP}, {600, plat::VK_RETURN}}, 600},
  };
  for (const Leave& l : leaves) {
    Scenario s;
    IntoMenu(s);
    for (auto [ms, vk] : l.keys) s.Press(ms, vk);
    // This Down must stay unhandled; if it were handled, it would start an entry's announcement.
    s.Press(l.last + 100, plat::VK_DOWN);  // waits behind the farewell, never handled
    s.Start();
    s.RunToEnd();
    EXPECT_EQ(s.FirstStart(kFarewell), static_cast<int64_t>(l.last)) << l.how;
    const uint64_t closed = s.vp.LogOf("destroywindow").at(0).ms;
    // The window closes 500 to 502 ms after the farewell starts, which shows the farewell is
    // played out before closing.
    EXPECT_GE(closed, l.last + 500) << l.how;
    EXPECT_LE(closed, l.last + 502) << l.how;
    // The loop is stopped exactly once, at the moment of leaving.
    EXPECT_EQ(Stops(s, kMenuLoop), std::vector<std::string>{std::to_string(l.last)}) << l.how;
  }
}

TEST(Menu, AMissingFarewellClosesAtOnce) {
  FixtureOptions options;
  options.missing = {kFarewell};
  Scenario s(options);
  IntoMenu(s);
  s.Press(500, plat::VK_ESCAPE);
  s.Start();
  s.RunToEnd();
  // With no farewell file, the window is destroyed at the Escape's own time.
  EXPECT_EQ(s.vp.LogOf("destroywindow").at(0).ms, 500u);
}

TEST(SpeakerTest, FourPositionalSoundsInOrderEachFollowedByASecondThenEntryFourAgain) {
  Scenario s;
  s.vp.CaptureMix(true);
  IntoMenu(s);
  s.Press(200, plat::VK_DOWN).Press(300, plat::VK_DOWN);  // entry 4
  s.Start();
  s.RunUntil(350);
  // Stopping the background loop after entry 4 is reached leaves only the test's own sounds in the
  // captured mix.
  StopSound(g_menuSounds[MENU_SOUND_BACKGROUND]);  // so the mix holds the test alone
  s.Press(400, plat::VK_RETURN);
  s.RunUntil(7000);

  const char* const files[4] = {"TestSpk\\f_left.vgz", "TestSpk\\f_right.vgz",
                                "TestSpk\\f_left1.vgz", "TestSpk\\f_right1.vgz"};
  const bool onLeft[4] = {true, false, true, false};
  int64_t expected = 400;
  for (int i = 0; i < 4; ++i) {
    const int64_t start = s.FirstStart(files[i]);
    // The tolerance grows by 2 ms for each sound, so small drift may build up from one start to
    // the next.
    EXPECT_NEAR(start, expected, 2 * i) << files[i];
    auto [left, right] = ChannelEnergy(s, start, start + 400);
    // Left-to-right energy ratio in dB: left sounds must be at least 3 dB stronger on the left,
    // right sounds at least 3 dB on the right.
    const double db = 10 * std::log10(left / right);
    if (onLeft[i]) EXPECT_GE(db, 3.0) << files[i];
    else EXPECT_LE(db, -3.0) << files[i];
    // The second after it is the test's own silence.
    auto [l2, r2] = ChannelEnergy(s, start + 410, start + 1390);
    EXPECT_LT(l2 + r2, 1e-6) << files[i];
    // The next sound is expected 1,400 ms later: 400 ms of sound plus the second of silence
    // checked above.
    expected = start + 1400;
  }
  // Searching from 401 ms skips entry 4's announcement from the walk at 300 ms.
  const int64_t back = s.FirstStart("menu\\test_speakers.vgz", 401);
  EXPECT_NEAR(back, expected, 2);
  EXPECT_EQ(g_mode, MODE_MENU);
  // There is one minimum-distance call for each positional sound, and the first call passes 10000.
  EXPECT_EQ(s.vp.LogOf("mindistance3d").size(), 4u);
  EXPECT_EQ(s.vp.LogOf("mindistance3d")[0].a, 10000);
}

TEST(SpeakerTest, ASecondRunBehavesLikeTheFirstAndLeavesNothingLoaded) {
  Scenario s;
  IntoMenu(s);
  s.Press(200, plat::VK_DOWN).Press(300, plat::VK_DOWN).Press(400, plat::VK_RETURN);
  s.Press(7000, plat::VK_RETURN);
  s.Start();
  s.RunUntil(14000);
  // Each run creates its four 3D sounds, and all eight are destroyed again by the end.
  EXPECT_EQ(s.vp.LogOf("create3d").size(), 8u);
  const size_t destroyed = CountOps(s, "destroy", "TestSpk");
  EXPECT_EQ(destroyed, 8u);
  EXPECT_EQ(s.CountStarts("TestSpk\\f_right1.vgz"), 2);
  // Up and Down go on from entry 4 after each run.
  EXPECT_EQ(s.CountStarts("menu\\test_speakers.vgz"), 3);  // the walk, then after each run
  // Up and Down go on from entry 4.
}

TEST(SpeakerTest, AMissingTestFilePlaysNothingAndLeavesTheMenuSilentOnEntryFour) {
  FixtureOptions options;
  options.missing = {"TestSpk\\f_right1.vgz"};
  Scenario s(options);
  IntoMenu(s);
  s.Press(200, plat::VK_DOWN).Press(300, plat::VK_DOWN).Press(400, plat::VK_RETURN);
  s.Press(1000, plat::VK_DOWN);
  s.Start();
  s.RunUntil(2000);
  // With the fourth file missing, three sounds are created and all three destroyed. Nothing plays
  // between 400 and 999 ms, and the menu stays on entry 4, so Down at 1,000 speaks entry 5.
  EXPECT_THAT(s.StartedNames(400, 999), ElementsAre());
  EXPECT_EQ(s.vp.LogOf("create3d").size(), 3u);
  const size_t destroyed = CountOps(s, "destroy", "TestSpk");
  EXPECT_EQ(destroyed, 3u);
  EXPECT_EQ(g_mode, MODE_MENU);
  EXPECT_EQ(s.FirstStart("menu\\learn_game_sounds.vgz"), 1000);  // the menu goes on from 4
}

TEST(Learn, WalkPlayAndLeaveBothWays) {
  for (int leaveKey : {plat::VK_ESCAPE, plat::VK_RETURN}) {
    Scenario s;
    IntoMenu(s);
    s.Press(200, plat::VK_DOWN).Press(300, plat::VK_DOWN).Press(400, plat::VK_DOWN);  // entry 5
    s.Press(500, plat::VK_RETURN);            // learn: entry 0 spoken
    s.Press(600, plat::VK_UP);                // entry 8
    s.Press(700, plat::VK_DOWN);              // entry 0 again
    s.Press(800, plat::VK_RETURN);            // its game sound
    s.Press(850, plat::VK_RETURN);            // again, from the beginning
    s.Press(900, plat::VK_DOWN).Press(1000, plat::VK_DOWN).Press(1100, plat::VK_DOWN);  // entry 3
    s.Press(1200, plat::VK_RETURN);           // the cue
    s.Press(1300, plat::VK_LEFT).Press(1350, plat::VK_SPACE).Press(1400, plat::VK_CONTROL);
    if (leaveKey == plat::VK_RETURN) s.Press(1500, plat::VK_UP).Press(1550, plat::VK_UP).Press(1600, plat::VK_UP).Press(1650, plat::VK_UP);  // entry 8
    s.Press(1700, leaveKey);
    s.Start();
    s.RunUntil(3000);
    // The learn screen opens on learn\1; Up wraps to learn\9 and Down returns. Return plays the
    // entry's game sound, and a second Return restarts it. Three Downs reach learn\4, whose sound
    // is next.vgz. Left, Space and Control add nothing.
    std::vector<std::string> expected = {"learn\\1.vgz", "learn\\9.vgz", "learn\\1.vgz",
                                         "Level1\\1_1.vgz", "Level1\\1_1.vgz", "learn\\2.vgz",
                                         "learn\\3.vgz", "learn\\4.vgz", "Level1\\next.vgz"};
    // Four Ups walk back to learn\9, and Return there leaves just as Escape does.
    if (leaveKey == plat::VK_RETURN)
      for (const char* d : {"learn\\3.vgz", "learn\\2.vgz", "learn\\1.vgz", "learn\\9.vgz"}) expected.push_back(d);
    expected.push_back("menu\\learn_game_sounds.vgz");
    EXPECT_THAT(s.StartedNames(500), ElementsAreArray(expected)) << leaveKey;
    EXPECT_TRUE(Stops(s, kMenuLoop).empty());
    EXPECT_EQ(g_mode, MODE_MENU);
    size_t learnDestroyed = 0;
    // Seventeen sounds are destroyed at the moment of leaving, while the menu loop is never
    // stopped.
    for (const plat::LogEntry& e : s.vp.LogOf("destroy")) learnDestroyed += e.ms == 1700;
    EXPECT_EQ(learnDestroyed, 17u);
  }
}

TEST(Learn, ASecondVisitReloadsTheSoundsAndStartsAtTheTop) {
  Scenario s;
  IntoMenu(s);
  s.Press(200, plat::VK_DOWN).Press(300, plat::VK_DOWN).Press(400, plat::VK_DOWN);  // entry 5
  s.Press(500, plat::VK_RETURN);
  s.Press(600, plat::VK_DOWN).Press(700, plat::VK_DOWN);  // entry 2
  s.Press(800, plat::VK_ESCAPE);                          // back to the menu, on entry 5
  s.Press(900, plat::VK_RETURN);                          // the second visit
  s.Start();
  s.RunUntil(1500);
  // The second visit starts again at learn\1, even though the first visit was left on a later
  // entry.
  EXPECT_EQ(s.FirstStart("learn\\1.vgz", 900), 900);
  // Nine learn sounds are created on each of the two visits; only the first visit's nine have been
  // destroyed by 1,500 ms.
  EXPECT_EQ(CountOps(s, "create", "learn\\"), 18u);
  EXPECT_EQ(CountOps(s, "destroy", "learn\\"), 9u);
  EXPECT_EQ(g_mode, MODE_LEARN);
}

TEST(Learn, AMissingSoundKeepsTheMenuWithoutAWord) {
  FixtureOptions options;
  // One missing game sound keeps the learn screen from opening. Nothing is said from 500 ms on,
  // and the menu stays on entry 5.
  options.missing = {"level1\\move4.vgz"};
  Scenario s(options);
  IntoMenu(s);
  s.Press(200, plat::VK_DOWN).Press(300, plat::VK_DOWN).Press(400, plat::VK_DOWN);
  s.Press(500, plat::VK_RETURN);
  s.Start();
  s.RunUntil(1000);
  EXPECT_THAT(s.StartedNames(500), ElementsAre());
  EXPECT_EQ(g_mode, MODE_MENU);
  EXPECT_EQ(g_menuItem, MENU_LEARN_SOUNDS);
}
