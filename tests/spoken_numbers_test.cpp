/*
 * Checks that BuildScoreSequence turns a score into the list of sound indexes said for it, for
 * both the final-score and the best-scores announcement. Each helper sets the globals the builder
 * reads (g_lastScore for the final score, slot 3 of g_bestScores with cursor and last index for
 * the best scores), runs it, and reads g_saySequence up to its first SAY_END. A table gives the
 * words for each number, which both kinds must say between their own opening sound and
 * SND_SAY_POINTS. Other tests cover a cursor past the last index and numbers far beyond any score.
 */
#include "scores/spoken_numbers.h"

#include <gtest/gtest.h>

#include <vector>

#include "scores/best_scores.h"
#include "state/game_state.h"

namespace {

// The list up to its first end marker, after checking the marker fills the rest.
std::vector<int32_t> SpokenList() {
  std::vector<int32_t> list;
  // k stops at the first end marker, or at SAY_SEQUENCE_LENGTH when there is none.
  int k = 0;
  while (k < SAY_SEQUENCE_LENGTH && g_saySequence[k] != SAY_END) list.push_back(g_saySequence[k++]);
  // Every entry after the first end marker must also be one, so a list written past its marker
  // fails here.
  for (; k < SAY_SEQUENCE_LENGTH; ++k) EXPECT_EQ(g_saySequence[k], SAY_END) << "entry " << k;
  return list;
}

std::vector<int32_t> FinalScoreList(int32_t score) {
  // Cursor 0 and last index 0 keep the cursor within the list, unlike the return-to-menu test,
  // where cursor 3 passes last index 2.
  g_bestCursor = 0;
  g_bestLastIndex = 0;
  g_lastScore = score;
  BuildScoreSequence(ANNOUNCE_FINAL_SCORE);
  return SpokenList();
}

std::vector<int32_t> BestScoreList(int32_t score) {
  // Every slot is cleared to -1, the empty entry; only slot 3 holds the number, and the cursor and
  // last index both point at it.
  for (int32_t& entry : g_bestScores) entry = -1;
  g_bestScores[3] = score;
  g_bestLastIndex = 3;
  g_bestCursor = 3;
  g_lastScore = 0;
  BuildScoreSequence(ANNOUNCE_BEST_SCORES);
  return SpokenList();
}

struct NumberCase {
  int32_t number;
  std::vector<int32_t> words;  // between the opening and points
};

// Rows read as a count and then its scale word; for example, 100500 is one hundred thousand and
// then five hundred, giving 1, 28, 29 followed by 5, 28.
const NumberCase kNumbers[] = {
    {0, {0}},
    {7, {7}},
    {20, {20}},
    {21, {20, 1}},
    {99, {27, 9}},
    {100, {1, 28}},
    {105, {1, 28, 5}},
    {110, {1, 28, 10}},
    {999, {9, 28, 27, 9}},
    {1000, {1, 29}},
    {1001, {1, 29, 1}},
    {10000, {10, 29}},
    {12345, {12, 29, 3, 28, 22, 5}},
    {17999, {17, 29, 9, 28, 27, 9}},
    {18000, {18, 29}},
    {21000, {20, 1, 29}},
    {23456, {20, 3, 29, 4, 28, 23, 6}},
    {30000, {21, 29}},
    {100000, {1, 28, 29}},
    {100500, {1, 28, 29, 5, 28}},
    {120000, {1, 28, 20, 29}},
    {999999, {9, 28, 27, 9, 29, 9, 28, 27, 9}},
    // Negative numbers, the empty entry -1 among them, are said as zero.
    {-1, {0}},
    {-99999, {0}},
};

TEST(SpokenNumbersTest, EveryNumberForBothKinds) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.number);
    // The same words are expected for both kinds; only the first entry, the opening sound,
    // differs.
    std::vector<int32_t> expected = {SND_SAY_FINAL_SCORE};
    expected.insert(expected.end(), c.words.begin(), c.words.end());
    expected.push_back(SND_SAY_POINTS);
    EXPECT_EQ(FinalScoreList(c.number), expected);

    expected.front() = SND_SCORE_ARROWS;
    EXPECT_EQ(BestScoreList(c.number), expected);
  }
}

TEST(SpokenNumbersTest, ReturnToMenuEntryWritesOnlyTwoEntries) {
  // Every entry is filled with 5 so that any entry the builder leaves untouched can be seen.
  for (int32_t& entry : g_saySequence) entry = 5;
  g_bestLastIndex = 2;
  g_bestCursor = 3;
  // With the cursor (3) past the last index (2), both kinds give only the return-to-menu sound and
  // an end marker.
  for (int kind : {ANNOUNCE_BEST_SCORES, ANNOUNCE_FINAL_SCORE}) {
    BuildScoreSequence(kind);
    EXPECT_EQ(g_saySequence[0], SND_RETURN_TO_MENU);
    EXPECT_EQ(g_saySequence[1], SAY_END);
    EXPECT_EQ(g_saySequence[2], 5);  // the rest keeps what it held
  }
}

// Numbers no score reaches still make a well-formed list of real sounds.
TEST(SpokenNumbersTest, HugeNumbersStayWithinTheSounds) {
  // INT32_MIN is here as well; by the table, negative numbers are said as zero.
  for (int32_t number : {1000000, 2000000000, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(number);
    const std::vector<int32_t> list = FinalScoreList(number);
    // At least the opening, one word and the points sound.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list.back(), SND_SAY_POINTS);
    for (int32_t index : list) {
      EXPECT_GE(index, 0);
      EXPECT_LT(index, SCORE_SOUND_COUNT);
    }
  }
}

}  // namespace
