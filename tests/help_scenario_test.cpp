// F1 (the keys of the screen), F2 (say it again) and F12 (the About box), played on the
// virtual platform: each is heard, and no screen notices it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell_keys.h"
#include "state/game_state.h"
#include "tests/support/scenario.h"
#include "tests/support/sound_names.h"

using testing::ElementsAre;
using testing_support::Scenario;

namespace {

using namespace testing_support::sounds;

std::string HelpOf(int screen) { return HELP_SOUND_FILES[screen]; }

// The keys that take the game to each screen; the screen is there at `at` ms, and a key of
// its own follows at `then`.
struct Screen {
  const char* what;
  int help;
  int32_t mode;
  uint64_t at, then;
  int thenKey;
  void (*script)(Scenario&);
};

const Screen kScreens[] = {
    {"the introduction", HELP_INTRO, MODE_INTRO, 500, 1000, plat::VK_CONTROL, [](Scenario&) {}},
    {"the menu", HELP_MENU, MODE_MENU, 2500, 3000, plat::VK_DOWN,
     [](Scenario& s) { s.Tap(100, plat::VK_CONTROL); }},
    {"a level", HELP_LEVEL, MODE_LEVEL, 1500, 2000, plat::VK_RIGHT,
     [](Scenario& s) { s.Tap(100, plat::VK_CONTROL).Tap(300, plat::VK_RETURN); }},
    {"the end of a level", HELP_LEVEL_END, MODE_LEVEL_END, 1100, 1300, plat::VK_CONTROL,
     [](Scenario& s) { s.Tap(100, plat::VK_CONTROL).Tap(300, plat::VK_RETURN).Tap(1000, plat::VK_ESCAPE); }},
    {"the final score", HELP_FINAL_SCORE, MODE_FINAL_SCORE, 1800, 2100, plat::VK_CONTROL,
     [](Scenario& s) { s.Tap(100, plat::VK_CONTROL).Tap(300, plat::VK_RETURN).Tap(1000, plat::VK_ESCAPE); }},
    {"the best scores", HELP_BEST_SCORES, MODE_BEST_SCORES, 1000, 3000, plat::VK_DOWN,
     [](Scenario& s) {
       s.Tap(100, plat::VK_CONTROL);
       for (int i = 0; i < 5; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_DOWN);
       s.Tap(800, plat::VK_RETURN);
     }},
    {"the learn screen", HELP_LEARN, MODE_LEARN, 1000, 1500, plat::VK_DOWN,
     [](Scenario& s) {
       s.Tap(100, plat::VK_CONTROL);
       for (int i = 0; i < 3; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_DOWN);  // 1, 4, 5
       s.Tap(500, plat::VK_RETURN);
     }},
    {"the send-score screen", HELP_SEND_SCORE, MODE_SEND_SCORE, 1000, 1500, plat::VK_N,
     [](Scenario& s) {
       g_lastScore = 4321;
       s.Tap(100, plat::VK_CONTROL);
       for (int i = 0; i < 3; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_UP);
       s.Tap(700, plat::VK_RETURN);
     }},
};

struct Heard {
  std::vector<std::string> names;  // every start but the help's
  int32_t modeAtKey;
  testing_support::ScreenState after;
  int64_t helpAt;
};

Heard Play(const Screen& screen, int shellKey) {
  Scenario s;
  screen.script(s);
  if (shellKey) s.Tap(screen.at, shellKey);
  s.Tap(screen.then, screen.thenKey);
  s.Start();
  s.RunUntil(screen.then - 1);
  const int32_t modeAtKey = g_mode;
  s.RunUntil(screen.then + 1500);
  return {s.StartedNamesExcept("help\\"), modeAtKey, testing_support::CurrentScreenState(),
          s.FirstStart(HelpOf(screen.help))};
}

TEST(HelpKey, EachScreenSaysItsKeysAndGoesOnAsBefore) {
  for (const Screen& screen : kScreens) {
    const Heard plain = Play(screen, 0);
    const Heard helped = Play(screen, plat::VK_F1);
    EXPECT_EQ(plain.modeAtKey, screen.mode) << screen.what << ": the script reaches the screen";
    EXPECT_EQ(helped.helpAt, int64_t(screen.at)) << screen.what;
    EXPECT_EQ(helped.names, plain.names) << screen.what << ": everything else is heard as before";
    EXPECT_EQ(helped.modeAtKey, plain.modeAtKey) << screen.what;
    EXPECT_EQ(helped.after, plain.after) << screen.what << ": the next key does what it did";
  }
}

TEST(HelpKey, TheSpeakerTestHasItsOwnHelp) {
  Scenario s;
  s.Start();
  s.RunUntil(100);
  g_mode = MODE_SPEAKER_TEST;
  HandleShellKey(plat::VK_F1);
  EXPECT_EQ(s.FirstStart(HelpOf(HELP_SPEAKER_TEST)), 100);
}

TEST(HelpKey, CutsOffWhatWasBeingSaidWithoutEndingIt) {
  Scenario s;
  s.Tap(500, plat::VK_F1);  // during the 3-second introduction
  s.Start();
  s.RunUntil(4000);
  const auto muted = s.vp.LogOf("mute");
  ASSERT_EQ(muted.size(), 1u);
  EXPECT_EQ(muted[0].name, kIntro);
  EXPECT_EQ(muted[0].ms, 500u);
  EXPECT_EQ(s.FirstStart(kMenuPrompt), 3000) << "the introduction ran on, unheard, to its end";
}

TEST(RepeatKey, SaysTheLastThingAgainWhereverItWasSaid) {
  struct Case {
    const char* what;
    void (*script)(Scenario&);
    uint64_t at;
    std::vector<std::string> again;  // the starts from the F2 on, in order
  };
  const Case cases[] = {
      {"nothing said yet", [](Scenario&) {}, 0, {kIntro}},  // the introduction only starts
      {"the introduction starts again", [](Scenario&) {}, 1000, {kIntro}},
      {"the menu entry",
       [](Scenario& s) { s.Tap(100, plat::VK_CONTROL).Tap(2500, plat::VK_DOWN); }, 3500,
       {"menu\\test_speakers.vgz"}},
      {"the send-score question",
       [](Scenario& s) {
         g_lastScore = 4321;
         s.Tap(100, plat::VK_CONTROL);
         for (int i = 0; i < 3; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_UP);
         s.Tap(700, plat::VK_RETURN);
       },
       2000, {kSendPrompt}},
      {"the cell in a level",
       [](Scenario& s) { s.Tap(100, plat::VK_CONTROL).Tap(300, plat::VK_RETURN); }, 1500,
       {"level1\\next.vgz", "level1\\1_1.vgz"}},
      {"the whole final score",
       [](Scenario& s) { s.Tap(100, plat::VK_CONTROL).Tap(300, plat::VK_RETURN).Tap(1000, plat::VK_ESCAPE); },
       2500, {kFinalOpening, "score\\0.vgz", kPoints}},
  };
  for (const Case& c : cases) {
    Scenario s;
    c.script(s);
    s.Tap(c.at, plat::VK_F2);
    s.Start();
    s.RunUntil(c.at + 2000);
    std::vector<std::string> heard = s.StartedNames(c.at, c.at + 2000);
    heard.resize(std::min(heard.size(), c.again.size()));
    EXPECT_EQ(heard, c.again) << c.what;
    EXPECT_EQ(s.FirstStart(c.again[0], c.at), int64_t(c.at)) << c.what << ": at once";
  }
}

TEST(RepeatKey, SaysTheBestScoreEntryWithAllItsWords) {
  Scenario s;
  s.Tap(100, plat::VK_CONTROL);
  for (int i = 0; i < 5; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_DOWN);
  s.Tap(800, plat::VK_RETURN);   // the best scores, of an empty table: one entry of 0
  s.Tap(900, plat::VK_SPACE);    // past the opening to the first entry
  s.Tap(3000, plat::VK_F2);
  s.Start();
  s.RunUntil(5000);
  EXPECT_THAT(s.StartedNames(3000, 5000), ElementsAre("score\\0.vgz", kPoints));
  EXPECT_EQ(g_mode, MODE_BEST_SCORES);
}

TEST(AboutKey, F12OpensAndClosesTheBoxAndF1NoLonger) {
  Scenario s;
  s.Tap(500, plat::VK_F12).Tap(1000, plat::VK_F12).Tap(1500, plat::VK_F1);
  s.Start();
  s.RunUntil(2000);
  const auto about = s.vp.LogOf("about");
  ASSERT_EQ(about.size(), 2u);
  EXPECT_EQ(about[0].ms, 500u);
  EXPECT_EQ(about[1].ms, 1000u);
  EXPECT_EQ(s.FirstStart(kAbout), 500);
  EXPECT_EQ(s.FirstStart(HelpOf(HELP_INTRO)), 1500);
}

}  // namespace
