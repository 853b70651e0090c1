#include "tools/databuild/speech.h"

#include <festival/festival.h>
#include <siod_est.h>
#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "tools/databuild/loudness.h"

namespace {

// The clearest English voice Debian ships (bench/voice_comparison.py): statistical
// parametric (HTS), 32 kHz.
constexpr const char* kVoice = "voice_cmu_us_slt_arctic_hts";
constexpr const char* kVoiceParams = "cmu_us_slt_arctic_hts::hts_engine_params";
// The interpreter's heap, in cells: the default of festival's own command.
constexpr int kFestivalHeap = 10000000;
// A faster rate's length is held within this of the voice's own over the pace, within a
// few tries and below a speed where words stop being words.
constexpr double kPaceTolerance = 0.03;
constexpr int kPaceTries = 4;
constexpr double kFastestSpeed = 3.0;

// Every utterance the engine makes of a text is appended to chimebox_wave. The engine cuts a
// text into sentences at its punctuation and speaks each as one utterance, with the voice's
// own pauses around it, as its text-to-speech command does. Spoken as a single utterance,
// "Top row: bells." runs on without a break and is heard as "taco bells".
constexpr const char* kJoinUtterances =
    "(set! tts_hooks (list utt.synth (lambda (utt) (set! chimebox_wave (if chimebox_wave "
    "(wave.append chimebox_wave (utt.wave utt)) (wave.copy (utt.wave utt)))))))";

struct Trim {
  double thresholdDb;  // below the loudest moment
  double padSeconds;   // kept before the first and after the last sound above it
  double fadeSeconds;  // at both ends, so that the cut never clicks
};
// Words are cut closely so that "twelve", "thousand", "three" run on as one phrase;
// a sentence keeps its soft first and last consonants whole.
constexpr Trim kSentenceTrim = {46.0, 0.025, 0.006};
constexpr Trim kWordTrim = {40.0, 0.006, 0.004};

// Rare peaks above this are brought down to it by a short dip in gain around them, not by
// bending the wave: a sentence whose level is raised to the others' may have a moment 4 dB
// above full scale, which a sample-by-sample curve flattens into a clipped, buzzing peak.
constexpr float kPeakCeiling = 0.9f;
constexpr double kLimitHoldSeconds = 0.005;  // the dip reaches this far either side of a peak

std::vector<float> Resample(const std::vector<float>& in, double fromRate) {
  if (fromRate == SPEECH_RATE) return in;
  std::vector<float> out(static_cast<size_t>(in.size() * SPEECH_RATE / fromRate) + 16);
  size_t done = 0;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t err = soxr_oneshot(fromRate, SPEECH_RATE, 1, in.data(), in.size(), nullptr,
                                  out.data(), out.size(), &done, nullptr, &quality, nullptr);
  if (err) throw std::runtime_error(std::string("resampling speech: ") + err);
  out.resize(done);
  return out;
}

// Cuts the silence at both ends, judged on a 5 ms envelope so that single samples of noise
// do not count as sound.
void TrimSilence(std::vector<float>& s, const Trim& trim) {
  if (s.empty()) return;
  const size_t window = SPEECH_RATE / 200;
  std::vector<float> envelope(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const size_t lo = i >= window / 2 ? i - window / 2 : 0;
    const size_t hi = std::min(s.size(), i + window / 2 + 1);
    float m = 0;
    for (size_t j = lo; j < hi; ++j) m = std::max(m, std::fabs(s[j]));
    envelope[i] = m;
  }
  const float loudest = *std::max_element(envelope.begin(), envelope.end());
  const float threshold = loudest * static_cast<float>(std::pow(10.0, -trim.thresholdDb / 20));
  size_t first = 0;
  while (first < s.size() && envelope[first] < threshold) ++first;
  size_t last = s.size();
  while (last > first && envelope[last - 1] < threshold) --last;
  const size_t pad = static_cast<size_t>(trim.padSeconds * SPEECH_RATE);
  first = first > pad ? first - pad : 0;
  last = std::min(s.size(), last + pad);
  s = std::vector<float>(s.begin() + first, s.begin() + last);

  const size_t fade = std::min(s.size() / 2, static_cast<size_t>(trim.fadeSeconds * SPEECH_RATE));
  for (size_t i = 0; i < fade; ++i) {
    const float g = 0.5f - 0.5f * std::cos(static_cast<float>(M_PI) * (i + 0.5f) / fade);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

// A string as the interpreter reads it back.
std::string Quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// The engine's sentence cutting reads a file, not a string.
class TextFile {
 public:
  explicit TextFile(const std::string& text)
      : path_((std::filesystem::temp_directory_path() / "chimebox-speech-XXXXXX").string()) {
    const int fd = mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("cannot make a file in " + path_);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written) {
      std::remove(path_.c_str());
      throw std::runtime_error("cannot write " + path_);
    }
  }
  ~TextFile() { std::remove(path_.c_str()); }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The text as the engine speaks it, sentence by sentence; false when it made nothing.
bool SpeakSentences(const std::string& text, EST_Wave* wave) {
  const TextFile file(text);
  if (!festival_eval_command("(set! chimebox_wave nil)") ||
      !festival_eval_command(("(tts_file " + Quoted(file.path()) + " nil)").c_str())) {
    return false;
  }
  const LISP joined = siod_get_lval("chimebox_wave", nullptr);
  if (!wave_p(joined)) return false;
  *wave = *::wave(joined);
  return wave->num_samples() > 0;
}

// Each sample's gain is the least any peak within the hold needs, then averaged over the
// same span: the average of values no greater than a peak's own need stays within it, so
// no sample passes the ceiling, and the gain glides down and back up.
void LimitPeaks(std::vector<float>& s) {
  const size_t hold = static_cast<size_t>(kLimitHoldSeconds * SPEECH_RATE);
  std::vector<float> gain(s.size(), 1.0f);
  bool any = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const float a = std::fabs(s[i]);
    if (a <= kPeakCeiling) continue;
    any = true;
    const float need = kPeakCeiling / a;
    for (size_t j = i > hold ? i - hold : 0; j < std::min(s.size(), i + hold + 1); ++j) {
      gain[j] = std::min(gain[j], need);
    }
  }
  if (!any) return;
  double sum = 0;
  size_t count = 0;
  std::vector<float> smooth(s.size());
  // A running mean over [i - hold, i + hold], shortened at the ends.
  for (size_t i = 0; i < std::min(s.size(), hold); ++i) sum += gain[i], ++count;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i + hold < s.size()) sum += gain[i + hold], ++count;
    if (i > hold) sum -= gain[i - hold - 1], --count;
    smooth[i] = static_cast<float>(sum / count);
  }
  for (size_t i = 0; i < s.size(); ++i) s[i] *= smooth[i];
}

}  // namespace

SpeechSynth::SpeechSynth() {
  // The interpreter lives until the process ends: festival cannot be started twice.
  festival_initialize(1, kFestivalHeap);
  if (!festival_eval_command((std::string("(") + kVoice + ")").c_str())) {
    throw std::runtime_error(std::string("speech voice ") + kVoice + " not available (festvox-us-slt-hts)");
  }
  if (!festival_eval_command(kJoinUtterances)) throw std::runtime_error("cannot collect the engine's speech");
}

std::vector<int16_t> SpeechSynth::Speak(const std::string& text, SpeechStyle style, double pace,
                                        size_t ownLength) {
  if (pace == 1.0) return SpeakAtSpeed(text, style, 1.0);
  // The engine rounds every state to whole frames, so short words shrink less than the
  // speed asked: the speed is corrected until the length is the voice's own over pace.
  if (ownLength == 0) ownLength = SpeakAtSpeed(text, style, 1.0).size();
  const double wanted = ownLength / pace;
  double speed = pace;
  std::vector<int16_t> out = SpeakAtSpeed(text, style, speed);
  for (int tries = 0; tries < kPaceTries && !out.empty() && std::fabs(out.size() - wanted) > kPaceTolerance * wanted;
       ++tries) {
    speed = std::min(kFastestSpeed, speed * out.size() / wanted);
    out = SpeakAtSpeed(text, style, speed);
  }
  return out;
}

std::vector<int16_t> SpeechSynth::SpeakAtSpeed(const std::string& text, SpeechStyle style, double speed) {
  // The engine's own speed: shorter frames, the same pitch contour.
  char command[160];
  std::snprintf(command, sizeof command, "(set! hts_engine_params (append %s '((\"-r\" %.4f))))",
                kVoiceParams, speed);
  if (!festival_eval_command(command)) throw std::runtime_error("cannot set the speaking rate");
  EST_Wave wave;
  if (!SpeakSentences(text, &wave)) return {};
  std::vector<float> s(static_cast<size_t>(wave.num_samples()));
  for (size_t i = 0; i < s.size(); ++i) s[i] = wave.a_no_check(static_cast<int>(i), 0) / 32768.0f;
  const double rate = wave.sample_rate();

  s = Resample(s, rate);
  TrimSilence(s, style == SpeechStyle::kWord ? kWordTrim : kSentenceTrim);
  const double level = ActiveLevelDb(s.data(), s.size(), 1, SPEECH_RATE);
  if (level < -150) return {};
  const float gain = static_cast<float>(std::pow(10.0, (SPEECH_LEVEL_DB - level) / 20.0));

  for (float& x : s) x *= gain;
  LimitPeaks(s);
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<int16_t>(std::lround(s[i] * 32767.0f));
  return out;
}
