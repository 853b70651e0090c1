// Speech for the recordings: synthesised, resampled to the game's speech rate, trimmed and
// brought to one loudness.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


enum class SpeechStyle {
  kSentence,  // a phrase heard on its own
  kWord,      // a word joined to others at play time (scores): trimmed to the bone
};

// The voice's own rate: its top octave (4 to 16 kHz, where s, f and th live) is kept.
constexpr uint32_t SPEECH_RATE = 32000;
constexpr double SPEECH_LEVEL_DB = -16.0;  // active level of every spoken file

class SpeechSynth {
 public:
  // Loads the voice once for the whole build; throws when it is not installed.
  SpeechSynth();
  // Mono 16-bit samples at SPEECH_RATE, spoken at pace times the voice's own (pitch kept),
  // as long as the voice's own over pace; empty when the synthesiser produced nothing.
  // ownLength: the length at the voice's own pace where it is known already.
  std::vector<int16_t> Speak(const std::string& text, SpeechStyle style, double pace,
                             size_t ownLength = 0);

 private:
  std::vector<int16_t> SpeakAtSpeed(const std::string& text, SpeechStyle style, double speed);
};
