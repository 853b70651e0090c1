// Score submission played on the virtual platform with the whole game: the menu's entry 8,
// Y, N and Escape, config.dat read from the game folder, and the two requests sent through
// the real HTTP client to the reference server on the loopback interface.
#include "scores/send_score.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "state/game_state.h"
#include "tests/net/support/score_server_runner.h"
#include "tests/net/support/silent_port.h"
#include "tests/support/loopback_http.h"
#include "tests/support/scenario.h"
#include "tests/support/sound_names.h"

namespace {

using namespace testing_support::sounds;

using plat::HttpResult;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing_support::FixtureOptions;
using testing_support::LoopbackHttp;
using testing_support::Scenario;
using Names = std::vector<std::string>;


constexpr uint64_t kEnterAt = 500;  // Enter on entry 8
constexpr uint64_t kKeyAt = 1000;   // the key answering the prompt

// The fields go into the URL exactly as read, with no escaping, and the result ends at "score=" so
// a test appends the score itself.
std::string SubmitUrl(const std::string& first, const std::string& last, const std::string& addr,
                      const std::string& country) {
  return CHIMEBOX_SCORE_SERVER "/chimebox/top1.php?first_name=" + first +
         "&last_name=" + last + "&addr=" + addr + "&country=" + country + "&score=";
}

// Replaces only the first "top1.php" (8 characters), which is the page in the path because it
// comes before the fields.
std::string PlaceUrl(std::string url) {
  return url.replace(url.find("top1.php"), 8, "top2.php");
}

// Names the sound of a place, for example Word(4) is "score\4.vgz".
std::string Word(int n) { return "score\\" + std::to_string(n) + ".vgz"; }

std::string ConfigPath(const Scenario& s) { return s.folder + "config.dat"; }

void WriteConfig(const Scenario& s, const std::string& text) {
  testing_support::WriteBytes(ConfigPath(s), std::vector<unsigned char>(text.begin(), text.end()));
}

// Counts the virtual platform's logged reads of this scenario's config.dat.
int ConfigReads(const Scenario& s) {
  int n = 0;
  for (const plat::LogEntry& e : s.vp.LogOf("read")) n += e.name == ConfigPath(s);
  return n;
}

// Cuts the introduction short, walks up from the prompt to entry 8 (1, 9, 8), chooses it,
// then answers the prompt with key.
void ScriptAnswer(Scenario& s, int key) {
  s.Tap(100, plat::VK_CONTROL).Tap(200, plat::VK_UP).Tap(300, plat::VK_UP).Tap(400, plat::VK_UP);
  s.Tap(kEnterAt, plat::VK_RETURN);
  s.Tap(kKeyAt, key);
}

// Start-up, then a last score as if a level had just been won.
void StartWithScore(Scenario& s, int score) {
  s.Start();
  // The score is set after start-up and before the run reaches the Enter at kEnterAt.
  g_lastScore = score;
}

// ---- config.dat and the address built from it

TEST(SendScoreDetails, ConfigFileGivesTheFourFieldsUnescaped) {
  // "Ann\nLee\nX\n" is 10 bytes, so with tail10000 the file is exactly 10000 bytes long.
  const std::string field5000(5000, 'q');
  const std::string tail10000(10000 - 10, 'c');
  struct Case {
    const char* what;
    bool exists;
    std::string file;
    int result;
    std::string url;  // when result is 1
  };
  const Case cases[] = {
      {"four lines", true, "Ann\nLee\n1 Main St\nUK\n", 1, SubmitUrl("Ann", "Lee", "1 Main St", "UK")},
      {"a single line", true, "Ann\n", 1, SubmitUrl("Ann", "", "", "")},
      {"no final line feed loses the last character", true, "Ann\nLee", 1,
       SubmitUrl("Ann", "Le", "", "")},
      {"a blank inside a field", true, "Ann Marie\nLee\n", 1, SubmitUrl("Ann Marie", "Lee", "", "")},
      {"carriage returns stay in their fields", true, "Ann\r\nLee\r\nX\r\nUK\r\n", 1,
       SubmitUrl("Ann\r", "Lee\r", "X\r", "UK\r")},
      {"a grave accent separates", true, "Ann`Lee\nX\nY\nZ\n", 1, SubmitUrl("Ann", "Lee", "X", "Y")},
      {"lines after the fourth ignored", true, "A\nB\nC\nD\nE\nF\n", 1, SubmitUrl("A", "B", "C", "D")},
      {"empty lines give empty fields", true, "\n\nC\n\n", 1, SubmitUrl("", "", "C", "")},
      {"a zero byte ends the text", true, std::string("Ann\0Lee\nX\n", 10), 1,
       SubmitUrl("Ann", "", "", "")},
      {"a field of 5000 bytes", true, field5000 + "\nLee\nX\nUK\n", 1,
       SubmitUrl(field5000, "Lee", "X", "UK")},
      {"a file of 10000 bytes", true, "Ann\nLee\nX\n" + tail10000, 1,
       SubmitUrl("Ann", "Lee", "X", tail10000.substr(1))},
      {"only the first 10000 bytes are read", true, std::string(20000, 'x'), 1,
       SubmitUrl(std::string(CONFIG_READ_BYTES - 1, 'x'), "", "", "")},
      {"a single byte", true, "A", 0, ""},
      {"a single line feed", true, "\n", 0, ""},
      {"an empty file", true, "", 0, ""},
      {"no file", false, "", 0, ""},
  };
  Scenario s(testing_support::DataFilesOnly());
  // Points ReadPlayerDetails at this scenario's folder.
  g_programFolder = s.folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed before each case, so "no file" really has none and earlier cases leave nothing
    // behind.
    std::filesystem::remove(ConfigPath(s));
    if (c.exists) WriteConfig(s, c.file);
    // A marker that shows the URL is left alone whenever reading fails.
    g_scoreUrl = "untouched";
    const int readsBefore = ConfigReads(s);
    EXPECT_EQ(ReadPlayerDetails(), c.result);
    EXPECT_EQ(g_scoreUrl, c.result == 1 ? c.url : "untouched");
    // Exactly one read per call, and a missing file still logs one attempt.
    EXPECT_EQ(ConfigReads(s), readsBefore + 1);
  }
  // A count beyond the buffer is held to it.
  EXPECT_EQ(ParsePlayerDetails(std::string(CONFIG_READ_BYTES, 'y').c_str(), 1 << 20), 1);
  EXPECT_EQ(g_scoreUrl, SubmitUrl(std::string(CONFIG_READ_BYTES - 1, 'y'), "", "", ""));
}

// ---- the place page's reply, as heard

TEST(SendScorePlace, PlaceIsSpokenFromTheReplysFirstCharacter) {
  struct Case {
    const char* reply;
    Names heard;
  };
  // A first character of 1 to 9 names the place. A 1 followed by any second character gives 10,
  // while a second character after 2 to 9 is ignored ("99" gives 9). A 0, a non-digit, a leading
  // blank or an empty reply give silence.
  const Case cases[] = {
      {"1", {kMadeIt, Word(1)}},  {"10", {kMadeIt, Word(10)}}, {"1x", {kMadeIt, Word(10)}},
      {"2", {kMadeIt, Word(2)}},  {"3", {kMadeIt, Word(3)}},   {"4", {kMadeIt, Word(4)}},
      {"5", {kMadeIt, Word(5)}},  {"6", {kMadeIt, Word(6)}},   {"7", {kMadeIt, Word(7)}},
      {"8", {kMadeIt, Word(8)}},  {"9", {kMadeIt, Word(9)}},   {"99", {kMadeIt, Word(9)}},
      {"0", {}},                  {"x", {}},                   {" 1", {}},
      {"", {}},
  };
  Scenario s;
  s.Start();
  s.RunUntil(1);  // past the introduction's start, which is not what is heard here
  for (const Case& c : cases) {
    // Only sounds started from this moment belong to this reply.
    const uint64_t from = s.vp.NowMs();
    SayPlaceFromReply(c.reply);
    EXPECT_THAT(s.StartedNames(from), ElementsAreArray(c.heard)) << '"' << c.reply << '"';
  }
}

TEST(SendScorePlace, PlaceRequestGoesToTop2EverywhereAndReadsTheReplyAsText) {
  struct Case {
    const char* what;
    HttpResult result;
    std::string body;
    Names heard;
  };
  // An empty body on Ok says not enough, but a body that starts with a NUL says nothing. A handler
  // that ignores the limit still gives "1" then "7", which is read as 10. Failed requests stay
  // silent even when they carry a body.
  const Case cases[] = {
      {"a place", HttpResult::Ok, "4", {kMadeIt, Word(4)}},
      {"an empty body", HttpResult::Ok, "", {kNotEnough}},
      {"the text ends at a zero byte", HttpResult::Ok, std::string("1\0" "0", 3), {kMadeIt, Word(1)}},
      {"a zero byte first", HttpResult::Ok, std::string("\0" "5", 2), {}},
      {"a reply beyond the limit", HttpResult::Ok, "1" + std::string(300000, '7'), {kMadeIt, Word(10)}},
      {"no answer", HttpResult::NoAnswer, "", {}},
      {"the read failed", HttpResult::ReadFailed, "3", {}},
  };
  Scenario s;
  s.Start();
  const std::string placeUrl =
      CHIMEBOX_SCORE_SERVER "/chimebox/top2.php?first_name=top2.php&last_name=B"
      "&addr=C&country=D&score=";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t askedFor = 0;
    // Records the limit the game asked for, and ignores it when writing the body.
    s.vp.SetHttpHandler([&](const std::string&, std::string* body, size_t maxBody) {
      askedFor = maxBody;
      if (body != nullptr) *body = c.body;  // a platform that ignores the limit
      return c.result;
    });
    // The first name "top1.php" shows the page name is replaced everywhere: placeUrl has top2.php
    // both in the path and in first_name.
    ASSERT_EQ(BuildScoreUrl("top1.php`B`C`D"), 1);
    s.vp.ClearLog();
    QueryPlace();
    EXPECT_EQ(g_scoreUrl, placeUrl);
    ASSERT_EQ(s.vp.LogOf("http").size(), 1u);
    EXPECT_EQ(s.vp.LogOf("http")[0].name, placeUrl);
    EXPECT_EQ(askedFor, PLACE_REPLY_MAX_BYTES);
    EXPECT_THAT(s.StartedNames(), ElementsAreArray(c.heard));
  }
}

// ---- the screen from the menu, without the network

TEST(SendScoreScreen, EscapeAndNLeaveWithoutReadingConfigAndOtherKeysAreIgnored) {
  for (int key : {int{plat::VK_ESCAPE}, int{plat::VK_N}}) {
    SCOPED_TRACE(key);
    Scenario s;
    WriteConfig(s, "Ann\nLee\nX\nUK\n");
    ScriptAnswer(s, key);
    uint64_t t = kEnterAt;
    for (int ignored : {int{plat::VK_RETURN}, int{plat::VK_SPACE}, int{plat::VK_CONTROL},
                        int{plat::VK_UP}, int{'A'}}) {
      // Keys at 580 to 900 ms, all before kKeyAt, each of which the prompt ignores.
      s.Tap(t += 80, ignored);
    }
    StartWithScore(s, 1234);
    // Just before the answer, the send screen is still waiting.
    s.RunUntil(kKeyAt - 1);
    EXPECT_EQ(g_mode, MODE_SEND_SCORE);
    s.RunUntil(kKeyAt + 3000);

    EXPECT_THAT(s.StartedNames(kEnterAt), ElementsAre(kSendPrompt, kMenuSendScore));
    // The menu speaks its entry at the very millisecond of the answering key.
    EXPECT_EQ(s.FirstStart(kMenuSendScore, kKeyAt), static_cast<int64_t>(kKeyAt));
    EXPECT_EQ(ConfigReads(s), 0);
    EXPECT_TRUE(s.vp.LogOf("http").empty());
    EXPECT_EQ(g_mode, MODE_MENU);
    // Every loaded send sound has been released back to 0.
    for (SoundBuffer sound : g_sendSounds) EXPECT_EQ(sound, 0u);
  }
}

TEST(SendScoreScreen, WithoutDetailsYSaysConfigureFirstAndSendsNothing) {
  // No file, an empty file and a single byte all fail to give details, as the config test shows.
  for (const char* file : {static_cast<const char*>(nullptr), "", "A"}) {
    SCOPED_TRACE(file ? file : "(no file)");
    Scenario s;
    if (file != nullptr) WriteConfig(s, file);
    ScriptAnswer(s, plat::VK_Y);
    StartWithScore(s, 1234);
    s.RunUntil(kKeyAt + 3000);
    EXPECT_THAT(s.StartedNames(kKeyAt), ElementsAre(kConfigureFirst, kMenuSendScore));
    EXPECT_EQ(ConfigReads(s), 1);
    EXPECT_TRUE(s.vp.LogOf("http").empty());
    EXPECT_EQ(g_mode, MODE_MENU);
  }
}

TEST(SendScoreScreen, WithALastScoreOfZeroTheMenuSaysNotEnoughAndStays) {
  Scenario s;
  WriteConfig(s, "Ann\n");
  // With a last score of 0, Enter is refused in the menu itself, so the send screen never opens
  // and the Y falls to the menu.
  ScriptAnswer(s, plat::VK_Y);  // Y in the menu does nothing
  StartWithScore(s, 0);
  s.RunUntil(kKeyAt + 3000);
  EXPECT_THAT(s.StartedNames(kEnterAt), ElementsAre(kNotEnough));
  EXPECT_EQ(g_mode, MODE_MENU);
  EXPECT_EQ(ConfigReads(s), 0);
  EXPECT_TRUE(s.vp.LogOf("http").empty());
}

TEST(SendScoreScreen, ASoundThatFailsToLoadKeepsTheMenu) {
  FixtureOptions options;
  // The Sending sound is missing, so opening the screen fails and the menu stays.
  options.missing = {kSending};
  Scenario s(options);
  WriteConfig(s, "Ann\n");
  ScriptAnswer(s, plat::VK_Y);
  StartWithScore(s, 1234);
  s.RunUntil(kKeyAt + 3000);
  EXPECT_EQ(g_mode, MODE_MENU);
  EXPECT_TRUE(s.StartedNames(kEnterAt).empty());
  EXPECT_EQ(ConfigReads(s), 0);
  for (SoundBuffer sound : g_sendSounds) EXPECT_EQ(sound, 0u);
}

// ---- the whole exchange with the reference server on the loopback interface

std::vector<score_server::Submission> StoredSubmissions(const std::string& dbPath) {
  std::vector<score_server::Submission> rows;
  sqlite3* db = nullptr;
  // Opens the file read-only, so the running server's data is only looked at. If opening fails, no
  // rows are returned.
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT first_name, last_name, addr, country, score FROM scores ORDER BY id",
                       -1, &select, nullptr);
    // Reads each column as a blob of its byte count, so embedded NULs and carriage returns come
    // back whole. The blob is fetched before its size is asked for.
    auto text = [&](int column) {
      return std::string(static_cast<const char*>(sqlite3_column_blob(select, column)),
                         static_cast<size_t>(sqlite3_column_bytes(select, column)));
    };
    while (select != nullptr && sqlite3_step(select) == SQLITE_ROW) {
      rows.push_back({text(0), text(1), text(2), text(3), sqlite3_column_int(select, 4)});
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return rows;
}

// Starts the reference server with these scores already stored.
void StartServer(testing_support::ScoreServerRunner& server, const std::string& db,
                 const std::vector<int>& stored) {
  ASSERT_TRUE(server.Start(db));
  // These scores go straight into the store instead of through HTTP.
  for (int score : stored) ASSERT_TRUE(server.Store().Add({"X", "Y", "Z", "W", score}));
}

// The player answers Y with these details and this last score; the requests made.
std::vector<plat::LogEntry> AnswerYes(Scenario& s, plat::VirtualPlatform::HttpHandler http,
                                      const std::string& config, int score) {
  // The handler is installed before start-up, so both requests go through it.
  s.vp.SetHttpHandler(std::move(http));
  WriteConfig(s, config);
  ScriptAnswer(s, plat::VK_Y);
  StartWithScore(s, score);
  // The extra 10 s cover the sending sound, the 6 s wait and the place sound.
  s.RunUntil(kKeyAt + 10000);
  return s.vp.LogOf("http");
}

TEST(SendScoreExchange, TheScoreIsStoredAndThePlaceSpokenSixSecondsLater) {
  testing_support::ScoreServerRunner server;
  const std::string db = testing_support::FreshDatabasePath("send_made_it");
  StartServer(server, db, {9000, 8000});
  Scenario s;
  const std::vector<plat::LogEntry> http = AnswerYes(
      s, LoopbackHttp(server.Port(), 2000, 5000), "Ann Marie\nLee\r\n1 Main St\nUK\n", 8500);

  ASSERT_EQ(http.size(), 2u);
  // The carriage return of "Lee\r\n" stays in the last name.
  const std::string submitUrl = SubmitUrl("Ann Marie", "Lee\r", "1 Main St", "UK") + "8500";
  EXPECT_EQ(http[0].name, submitUrl);
  EXPECT_EQ(http[0].a, static_cast<int>(HttpResult::Ok));
  // Sent once the player has heard that the score is being sent.
  const uint64_t sendingEnds = kKeyAt + testing_support::FixtureDurationMs(kSending);
  EXPECT_GE(http[0].ms, sendingEnds);
  // The submission starts within 20 ms of the sending sound ending.
  EXPECT_LT(http[0].ms, sendingEnds + 20);
  EXPECT_EQ(http[1].name, PlaceUrl(submitUrl));
  EXPECT_EQ(http[1].a, static_cast<int>(HttpResult::Ok));
  // In virtual time, the place request comes exactly 6000 ms after the submission.
  EXPECT_EQ(http[1].ms, http[0].ms + 6000);

  EXPECT_THAT(s.StartedNames(kKeyAt), ElementsAre(kSending, kMadeIt, Word(2), kMenuSendScore));
  EXPECT_EQ(s.FirstStart(kMadeIt), static_cast<int64_t>(http[1].ms));
  EXPECT_EQ(g_mode, MODE_MENU);

  const std::vector<score_server::Submission> rows = StoredSubmissions(db);
  // The two scores stored beforehand come first by id, so the game's submission is row 2.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].firstName, "Ann Marie");
  EXPECT_EQ(rows[2].lastName, "Lee\r");
  EXPECT_EQ(rows[2].addr, "1 Main St");
  EXPECT_EQ(rows[2].country, "UK");
  EXPECT_EQ(rows[2].score, 8500);
}

TEST(SendScoreExchange, OutsideTheTenBestSaysNotEnough) {
  testing_support::ScoreServerRunner server;
  // Ten scores of 18000 fill the ranking, so a score of 10 is eleventh.
  StartServer(server, testing_support::FreshDatabasePath("send_not_enough"),
              std::vector<int>(10, 18000));
  Scenario s;
  const std::vector<plat::LogEntry> http =
      AnswerYes(s, LoopbackHttp(server.Port(), 2000, 5000), "Ann\nLee\nX\nUK\n", 10);

  ASSERT_EQ(http.size(), 2u);
  EXPECT_EQ(http[1].a, static_cast<int>(HttpResult::Ok));
  EXPECT_EQ(http[1].b, 0);  // an empty body
  EXPECT_THAT(s.StartedNames(kKeyAt), ElementsAre(kSending, kNotEnough, kMenuSendScore));
}

TEST(SendScoreExchange, NoServerOrASilentOneGivesTheMenuBackInSilence) {
  constexpr long kConnectMs = 300;
  constexpr long kTotalMs = 700;
  // Slack keeps a slow machine from failing the upper bounds.
  constexpr long kSlackMs = 1500;  // a loaded machine's scheduling, not the game's doing
  struct Case {
    const char* what;
    bool listening;
    long atLeastMs;
    long belowMs;
  };
  // With nothing listening, the request fails within the connect limit. A silent listener holds it
  // until the total limit, so at least 650 ms.
  const Case cases[] = {
      {"nothing listening", false, 0, kConnectMs + kSlackMs},
      {"accepts and never answers", true, kTotalMs - 50, kTotalMs + kSlackMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::SilentPort port(c.listening);
    Scenario s;
    std::vector<long> realMs;  // each request's own time, apart from the rest of the run
    // Wraps the loopback handler to measure the wall-clock time of each request, which virtual
    // time does not show.
    auto timed = [&realMs, real = LoopbackHttp(port.Port(), kConnectMs, kTotalMs)](
                     const std::string& url, std::string* body, size_t maxBody) {
      const auto start = std::chrono::steady_clock::now();
      const HttpResult result = real(url, body, maxBody);
      realMs.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count()));
      return result;
    };
    const std::vector<plat::LogEntry> http = AnswerYes(s, timed, "Ann\n", 100);

    // After a failed submission, no place request is made.
    ASSERT_EQ(http.size(), 1u);
    EXPECT_EQ(http[0].name, SubmitUrl("Ann", "", "", "") + "100");
    EXPECT_EQ(http[0].a, static_cast<int>(HttpResult::NoAnswer));
    ASSERT_EQ(realMs.size(), 1u);
    EXPECT_GE(realMs[0], c.atLeastMs);
    EXPECT_LT(realMs[0], c.belowMs);
    // Nothing more is said: the menu speaks its entry as soon as the request has failed.
    EXPECT_THAT(s.StartedNames(kKeyAt), ElementsAre(kSending, kMenuSendScore));
    // The menu entry starts at the failed request's virtual time.
    EXPECT_EQ(s.FirstStart(kMenuSendScore, kKeyAt), static_cast<int64_t>(http[0].ms));
    EXPECT_EQ(g_mode, MODE_MENU);
  }
}

}  // namespace
