#include "scores/spoken_numbers.h"

#include "state/game_state.h"
#include "scores/best_scores.h"

namespace {

constexpr int TENS_WORD_OFFSET = 18;  // tens digit d (2..9) is said by index d + 18

// Slots 0..20 say their own number, 21..27 the tens thirty to ninety, then the named words
// from SND_HUNDRED on.
const char* const SCORE_SOUND_FILES[SCORE_SOUND_COUNT] = {
    "score\\0.vgz",  "score\\1.vgz",  "score\\2.vgz",  "score\\3.vgz",  "score\\4.vgz",
    "score\\5.vgz",  "score\\6.vgz",  "score\\7.vgz",  "score\\8.vgz",  "score\\9.vgz",
    "score\\10.vgz", "score\\11.vgz", "score\\12.vgz", "score\\13.vgz", "score\\14.vgz",
    "score\\15.vgz", "score\\16.vgz", "score\\17.vgz", "score\\18.vgz", "score\\19.vgz",
    "score\\20.vgz", "score\\30.vgz", "score\\40.vgz", "score\\50.vgz", "score\\60.vgz",
    "score\\70.vgz", "score\\80.vgz", "score\\90.vgz",
    "score\\hundred.vgz",           "score\\thousand.vgz",
    "score\\say_final_score.vgz",   "score\\score_arrows.vgz",
    "score\\your_current_score.vgz", "score\\say_points.vgz",
    "score\\SayLivesRemaining.vgz", "game\\return_to_menu.vgz",
    "game\\made_it.vgz",            "game\\not_enough.vgz",
};

// Scores never exceed six digits; anything larger is said as the largest six-digit number
// so that no word index leaves the table.
constexpr int32_t LARGEST_SPOKEN_NUMBER = 999999;

// Appends to g_saySequence, never past its end (the longest list needs 11 of 20 entries).
struct SequenceWriter {
  int k = 0;
  void Append(int32_t index) {
    if (k < SAY_SEQUENCE_LENGTH) g_saySequence[k++] = index;
  }
};

}  // namespace

int LoadScoreSounds() { return LoadSoundSet(g_scoreSounds, SCORE_SOUND_FILES, SCORE_SOUND_COUNT); }

void ReleaseScoreSounds() { ReleaseSoundSet(g_scoreSounds, SCORE_SOUND_COUNT); }

void StopScoreSounds() {
  for (SoundBuffer sound : g_scoreSounds) StopSound(sound);
}

void BuildScoreSequence(int kind) {
  if (g_bestCursor > g_bestLastIndex) {
    g_saySequence[0] = SND_RETURN_TO_MENU;
    g_saySequence[1] = SAY_END;
    return;
  }

  SequenceWriter out;
  out.Append(kind == ANNOUNCE_FINAL_SCORE ? SND_SAY_FINAL_SCORE : SND_SCORE_ARROWS);

  int32_t number = 0;
  if (kind == ANNOUNCE_FINAL_SCORE) {
    number = g_lastScore;
  } else if (g_bestCursor >= 0 && g_bestCursor < BEST_TABLE_SIZE) {
    number = g_bestScores[g_bestCursor];
  }
  int32_t n = number < 0 ? 0 : (number > LARGEST_SPOKEN_NUMBER ? LARGEST_SPOKEN_NUMBER : number);

  if (n / 100000 > 0) {
    out.Append(n / 100000);
    out.Append(SND_HUNDRED);
    n %= 100000;
  }

  const int32_t tenThousands = n / 10000;
  if (tenThousands >= 2) {
    out.Append(tenThousands + TENS_WORD_OFFSET);
    n %= 10000;
    if (n >= 1000) {
      out.Append(n / 1000);
      n %= 1000;
    }
    out.Append(SND_THOUSAND);
  } else {
    const int32_t thousands = n / 1000;  // 0..19: the teens are single words
    if (thousands > 0) out.Append(thousands);
    if (out.k > 1) out.Append(SND_THOUSAND);
    n %= 1000;
  }

  if (n / 100 > 0) {
    out.Append(n / 100);
    out.Append(SND_HUNDRED);
    n %= 100;
  }

  if (n > 19) {
    out.Append(n / 10 + TENS_WORD_OFFSET);
    if (n % 10 > 0) out.Append(n % 10);
  } else {
    out.Append(n);
  }

  // A zero word is said only for the number zero itself.
  if (number > 0 && out.k > 1 && g_saySequence[out.k - 1] == 0) --out.k;

  out.Append(SND_SAY_POINTS);
  for (int k = out.k; k < SAY_SEQUENCE_LENGTH; ++k) g_saySequence[k] = SAY_END;
}
