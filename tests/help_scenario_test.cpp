// F1 (the keys of the screen), F2 (say it again) and F12 (the About box), played on the
// virtual platform: each is heard whole, and every screen goes on afterwards as it would
// have without it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell_keys.h"
#include "puzzle/level.h"
#include "state/game_state.h"
#include "tests/support/scenario.h"
#include "tests/support/sound_names.h"

using testing::ElementsAre;
using testing_support::Scenario;

namespace {

using namespace testing_support::sounds;

std::string HelpOf(int screen) { return HELP_SOUND_FILES[screen]; }

// Every help as long as a real one: still speaking when the screen would have spoken next.
constexpr int kHelpMs = 2500;

testing_support::FixtureOptions LongHelp() {
  testing_support::FixtureOptions options;
  for (const char* help : HELP_SOUND_FILES) options.durationMs[help] = kHelpMs;
  return options;
}

int LengthMs(const std::string& name) {
  return name.rfind("help\\", 0) == 0 ? kHelpMs : testing_support::FixtureDurationMs(name);
}

// The keys that take the game to each screen.
void Nothing(Scenario&) {}
void ToMenu(Scenario& s) { s.Tap(100, plat::VK_CONTROL); }
void ToLevel(Scenario& s) { s.Tap(100, plat::VK_CONTROL).Tap(300, plat::VK_RETURN); }
void ToRunningLevel(Scenario& s) { ToLevel(s); s.Tap(500, plat::VK_SPACE); }
// The end of the level at 1000 ms, its final score from when the game over has been said.
void ToLevelEnd(Scenario& s) { ToLevel(s); s.Tap(1000, plat::VK_ESCAPE); }
void ToSpeakerTest(Scenario& s) { ToMenu(s); s.Tap(200, plat::VK_DOWN).Tap(300, plat::VK_DOWN).Tap(400, plat::VK_RETURN); }
// At 800 ms: the best scores of an empty table, one entry of 0.
void ToBestScores(Scenario& s) {
  ToMenu(s);
  for (int i = 0; i < 5; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_DOWN);
  s.Tap(800, plat::VK_RETURN);
}
void ToLearn(Scenario& s) {
  ToMenu(s);
  for (int i = 0; i < 3; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_DOWN);  // 1, 4, 5
  s.Tap(500, plat::VK_RETURN);
}
// At 700 ms, with a score to send.
void ToSendScore(Scenario& s) {
  g_lastScore = 4321;
  ToMenu(s);
  for (int i = 0; i < 3; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_UP);
  s.Tap(700, plat::VK_RETURN);
}

// Each screen is there at `at` ms, and a key of its own follows at `then`.
struct Screen {
  const char* what;
  int help;
  int32_t mode;
  uint64_t at, then;
  int thenKey;
  void (*script)(Scenario&);
};

const Screen kScreens[] = {
    {"the introduction", HELP_INTRO, MODE_INTRO, 500, 1000, plat::VK_CONTROL, Nothing},
    {"the menu", HELP_MENU, MODE_MENU, 2500, 3000, plat::VK_DOWN, ToMenu},
    {"a level", HELP_LEVEL, MODE_LEVEL, 1500, 2000, plat::VK_RIGHT, ToLevel},
    {"the end of a level", HELP_LEVEL_END, MODE_LEVEL_END, 1100, 1300, plat::VK_CONTROL, ToLevelEnd},
    {"the final score", HELP_FINAL_SCORE, MODE_FINAL_SCORE, 1800, 2100, plat::VK_CONTROL, ToLevelEnd},
    {"the best scores", HELP_BEST_SCORES, MODE_BEST_SCORES, 1000, 3000, plat::VK_DOWN, ToBestScores},
    {"the learn screen", HELP_LEARN, MODE_LEARN, 1000, 1500, plat::VK_DOWN, ToLearn},
    {"the send-score screen", HELP_SEND_SCORE, MODE_SEND_SCORE, 1000, 1500, plat::VK_N, ToSendScore},
};

struct Heard {
  std::vector<std::string> names;  // every start from the screen's key on
  int32_t modeAtKey;
  testing_support::ScreenState after;
  std::vector<plat::LogEntry> helpStops;
};

Heard Play(const Screen& screen, int shellKey) {
  Scenario s(LongHelp());
  screen.script(s);
  if (shellKey) s.Tap(screen.at, shellKey);
  s.Tap(screen.then, screen.thenKey);
  s.Start();
  s.RunUntil(screen.then - 1);
  const int32_t modeAtKey = g_mode;
  s.RunUntil(screen.then + 1500);
  std::vector<plat::LogEntry> helpStops;
  for (const plat::LogEntry& e : s.vp.LogOf("stop"))
    if (e.name == HelpOf(screen.help)) helpStops.push_back(e);
  return {s.StartedNames(screen.then), modeAtKey, testing_support::CurrentScreenState(), helpStops};
}

TEST(HelpKey, AScreensKeyCutsItAtOnceAndDoesWhatItAlwaysDid) {
  for (const Screen& screen : kScreens) {
    const Heard plain = Play(screen, 0);
    const Heard helped = Play(screen, plat::VK_F1);
    EXPECT_EQ(plain.modeAtKey, screen.mode) << screen.what << ": the script reaches the screen";
    ASSERT_EQ(helped.helpStops.size(), 1u) << screen.what;
    EXPECT_EQ(helped.helpStops[0].ms, screen.then) << screen.what << ": cut by the key";
    EXPECT_EQ(helped.names, plain.names) << screen.what << ": the key is heard as before";
    EXPECT_EQ(helped.modeAtKey, plain.modeAtKey) << screen.what;
    EXPECT_EQ(helped.after, plain.after) << screen.what << ": the key does what it did";
  }
}

// The level keys leave the help alone, and so does F5 at the slowest rate (two ticks);
// any other key of the player's own says something and cuts it first.
TEST(HelpKey, TheShellKeysThatSpeakCutItAndTheLevelKeysDoNot) {
  const struct {
    int key;
    bool cuts;
  } cases[] = {{plat::VK_F2, true},    {plat::VK_F6, true},   {plat::VK_F12, true},
               {plat::VK_F5, false},   {plat::VK_F7, false},  {plat::VK_F8, false},
               {plat::VK_NEXT, false}, {plat::VK_PRIOR, false}};
  for (const auto& c : cases) {
    Scenario s(LongHelp());
    s.Tap(500, plat::VK_F1).Tap(1000, c.key);
    s.Start();
    s.RunUntil(1500);
    const auto stops = s.vp.LogOf("stop");
    const bool cut = std::any_of(stops.begin(), stops.end(), [](const plat::LogEntry& e) {
      return e.name == HelpOf(HELP_INTRO) && e.ms == 1000;
    });
    EXPECT_EQ(cut, c.cuts) << "key " << c.key;
  }
}

// A moment at which a screen is about to speak by itself. A screen that never does (learn,
// send score) is there all the same: nothing of its own may start over the help there either.
struct Moment {
  const char* what;
  int32_t mode;   // the screen when the key is pressed
  int help;       // the help F1 says
  uint64_t at;
  bool speaksBySelf;  // without the key, the screen starts a sound within the help's length
  void (*script)(Scenario&);
  void (*justBefore)() = nullptr;  // a change made just before the key
};

// Out of time at the next tick or the one after: within the cell F2 plays, too.
void NearTheLevelsTimeLimit() { g_levelTicks = LEVEL_TICK_LIMIT - 1; }

const Moment kMoments[] = {
    {"the introduction, about to hand over to the menu", MODE_INTRO, HELP_INTRO, 2800, true, Nothing},
    {"the menu, its prompt about to end", MODE_MENU, HELP_MENU, 1500, true, ToMenu},
    {"a level, its clock about to run out", MODE_LEVEL, HELP_LEVEL, 1500, true, ToRunningLevel,
     NearTheLevelsTimeLimit},
    {"the end of a level, about to go on to the score", MODE_LEVEL_END, HELP_LEVEL_END, 1400, true,
     ToLevelEnd},
    {"the final score, its opening about to end", MODE_FINAL_SCORE, HELP_FINAL_SCORE, 1800, true,
     ToLevelEnd},
    {"the best scores, their opening about to end", MODE_BEST_SCORES, HELP_BEST_SCORES, 1100, true,
     ToBestScores},
    {"the learn screen", MODE_LEARN, HELP_LEARN, 700, false, ToLearn},
    // The test runs within its Enter: the key waits for its end, as every key does, and is
    // then the menu's.
    {"the speaker test", MODE_MENU, HELP_MENU, 1000, true, ToSpeakerTest},
    {"the send-score screen", MODE_SEND_SCORE, HELP_SEND_SCORE, 900, false, ToSendScore},
};

struct Run {
  std::vector<testing_support::Heard> starts;  // from the moment on
  std::vector<plat::LogEntry> cuts;            // stops and mutes
  int32_t modeAtKey;
};

Run PlayMoment(const Moment& m, int shellKey) {
  Scenario s(LongHelp());
  m.script(s);
  if (shellKey) s.Tap(m.at, shellKey);
  s.Start();
  s.RunUntil(m.at - 1);
  const int32_t mode = g_mode;
  if (m.justBefore) m.justBefore();
  s.RunUntil(m.at + kHelpMs + 5000);  // everything the screens say by themselves afterwards
  Run run{{}, {}, mode};
  for (const testing_support::Heard& h : s.Starts())
    if (h.ms >= m.at) run.starts.push_back(h);
  for (const plat::LogEntry& e : s.vp.Log())
    if (e.op == "stop" || e.op == "mute") run.cuts.push_back(e);
  return run;
}

std::vector<std::string> NamesAt(const std::vector<testing_support::Heard>& starts, uint64_t ms) {
  std::vector<std::string> names;
  for (const auto& h : starts)
    if (h.ms == ms) names.push_back(h.name);
  return names;
}

// The key's own sounds: at the first moment the keyed run starts something the plain run
// does not start then.
std::vector<std::string> KeysSounds(const Run& plain, const Run& keyed, uint64_t* keyMs) {
  for (const auto& h : keyed.starts) {
    std::vector<std::string> extra = NamesAt(keyed.starts, h.ms);
    for (const std::string& name : NamesAt(plain.starts, h.ms)) {
      const auto it = std::find(extra.begin(), extra.end(), name);
      if (it != extra.end()) extra.erase(it);
    }
    if (!extra.empty()) {
      *keyMs = h.ms;
      return extra;
    }
  }
  return {};
}

void ExpectHeardWhole(const Moment& m, int shellKey) {
  const std::string what = std::string(m.what) + (shellKey == plat::VK_F1 ? ", F1" : ", F2");
  const Run plain = PlayMoment(m, 0);
  const Run keyed = PlayMoment(m, shellKey);
  EXPECT_EQ(plain.modeAtKey, m.mode) << what << ": the script reaches the screen";

  uint64_t keyMs = 0;
  const std::vector<std::string> own = KeysSounds(plain, keyed, &keyMs);
  ASSERT_FALSE(own.empty()) << what;
  if (shellKey == plat::VK_F1) EXPECT_THAT(own, ElementsAre(HelpOf(m.help))) << what;
  uint64_t endMs = keyMs;
  for (const std::string& name : own) endMs = std::max<uint64_t>(endMs, keyMs + LengthMs(name));
  if (m.speaksBySelf) {
    const bool spokeMeanwhile = std::any_of(plain.starts.begin(), plain.starts.end(),
                                            [&](const auto& h) { return h.ms > m.at && h.ms < endMs; });
    EXPECT_TRUE(spokeMeanwhile) << what << ": without the key the screen speaks within it";
  }

  for (const auto& h : keyed.starts)
    EXPECT_FALSE(h.ms > keyMs && h.ms < endMs) << what << ": " << h.name << " starts at " << h.ms
                                               << ", over what the key said (" << keyMs << " to "
                                               << endMs << ")";
  for (const auto& e : keyed.cuts)
    EXPECT_FALSE(e.ms > keyMs && e.ms < endMs && std::count(own.begin(), own.end(), e.name))
        << what << ": " << e.op << " " << e.name << " at " << e.ms;

  // Afterwards the screen says what it would have said, in order, with its own gaps.
  std::vector<testing_support::Heard> rest;
  std::vector<std::string> left = own;
  for (const auto& h : keyed.starts) {
    const auto it = std::find(left.begin(), left.end(), h.name);
    if (h.ms == keyMs && it != left.end()) {
      left.erase(it);
      continue;
    }
    rest.push_back(h);
  }
  std::vector<std::string> restNames, plainNames;
  for (const auto& h : rest) restNames.push_back(h.name);
  for (const auto& h : plain.starts) plainNames.push_back(h.name);
  ASSERT_EQ(restNames, plainNames) << what;
  for (size_t i = 1; i < rest.size(); ++i) {
    if (rest[i - 1].ms < endMs) continue;
    EXPECT_EQ(rest[i].ms - rest[i - 1].ms, plain.starts[i].ms - plain.starts[i - 1].ms)
        << what << ": the gap before " << rest[i].name;
  }
}

TEST(HelpKey, IsHeardWholeAndEveryScreenGoesOnAsItWouldHave) {
  for (const Moment& m : kMoments) ExpectHeardWhole(m, plat::VK_F1);
}

TEST(RepeatKey, IsHeardWholeAndEveryScreenGoesOnAsItWouldHave) {
  for (const Moment& m : kMoments) ExpectHeardWhole(m, plat::VK_F2);
}

// F2 after F1 is the help again, from its beginning, and the screens wait for all of it.
TEST(RepeatKey, TheHelpAgainIsHeardWholeToo) {
  const Moment& menu = kMoments[1];
  Scenario s(LongHelp());
  menu.script(s);
  s.Tap(menu.at, plat::VK_F1).Tap(menu.at + 1000, plat::VK_F2);
  s.Start();
  s.RunUntil(menu.at + 1000 + kHelpMs + 1000);
  EXPECT_EQ(s.FirstStart(HelpOf(HELP_MENU), menu.at + 1), int64_t(menu.at + 1000));
  EXPECT_GE(s.FirstStart(kMenuStartGame), int64_t(menu.at + 1000 + kHelpMs));
}

// The level's clock runs on under the help: a level won after it scores what it would have,
// whether a key cut the help or the help had ended.
TEST(HelpKey, LeavesTheLevelsClockRunning) {
  for (const uint64_t stopAt : {2600u, 4500u}) {
    int32_t score[2];
    for (int helped = 0; helped < 2; ++helped) {
      Scenario s(LongHelp());
      ToRunningLevel(s);
      if (helped) s.Tap(1500, plat::VK_F1);
      // Control held, the clock stopped (the board goes home) and a row turned there and back.
      s.Press(stopAt - 100, plat::VK_CONTROL).Tap(stopAt, plat::VK_SPACE);
      s.Tap(stopAt + 100, plat::VK_RIGHT).Tap(stopAt + 400, plat::VK_LEFT);
      s.Start();
      s.RunUntil(stopAt + 1000);
      EXPECT_EQ(g_mode, MODE_LEVEL_END) << "stop at " << stopAt;
      score[helped] = g_lastScore;
    }
    EXPECT_GT(score[0], 0);
    EXPECT_EQ(score[1], score[0]) << "stop at " << stopAt;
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
      {"nothing said yet", Nothing, 0, {kIntro}},  // the introduction only starts
      {"the introduction starts again", Nothing, 1000, {kIntro}},
      {"the menu entry",
       [](Scenario& s) { s.Tap(100, plat::VK_CONTROL).Tap(2500, plat::VK_DOWN); }, 3500,
       {"menu\\test_speakers.vgz"}},
      {"the send-score question", ToSendScore, 2000, {kSendPrompt}},
      {"the cell in a level", ToLevel, 1500, {"level1\\next.vgz", "level1\\1_1.vgz"}},
      {"the whole final score", ToLevelEnd, 2500, {kFinalOpening, "score\\0.vgz", kPoints}},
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
  ToBestScores(s);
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
