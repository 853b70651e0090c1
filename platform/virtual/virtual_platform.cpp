/*
 * Runs the program on a virtual clock. Scripted events sit in a map keyed by (time, order);
 * PollEvent and WaitEvent move the due ones into a queue, and WaitEvent moves the clock on to the
 * next event. Each move of the clock renders the real mixer offline, in periods, up to the frame
 * that matches m_now, and can keep the rendered samples. LoggingAudio wraps that mixer and writes
 * each call to the log, and every log entry carries m_now. Files go to the real file system
 * through the shared System* helpers.
 */
#include "platform/virtual/virtual_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/audio/mixer.h"
#include "platform/files.h"

namespace plat {

namespace {
// The number of frames per virtual millisecond, by integer division. The mixer's target frame is
// always the clock's milliseconds times this.
constexpr uint64_t kFramesPerMs = Mixer::kDeviceRate / 1000;
}  // namespace

// The mixer as the game sees it, with every call written to the log. Status queries are
// not logged: PlayAndWait and the tick handlers ask them hundreds of times a second. A call
// on a voice or listener that was never made, or was already destroyed, is logged as
// "bad-voice" or "bad-listener" with the call's name, so tests can assert there are none.
class VirtualPlatform::LoggingAudio : public AudioDevice {
 public:
  LoggingAudio(VirtualPlatform& owner, Mixer& mixer) : m_owner(owner), m_mixer(mixer) {}

  // A failed create is still logged, with kNoVoice, but it gets no name. Later calls on kNoVoice
  // then log as bad-voice.
  VoiceId CreateVoice(const char* label, const PcmFormat& format, const uint8_t* data,
                      uint32_t bytes, bool positional) override {
    const VoiceId v = m_mixer.CreateVoice(label, format, data, bytes, positional);
    if (v != kNoVoice) m_names[v] = label ? label : "";
    m_owner.Record(positional ? "create3d" : "create", label ? label : "", v, bytes);
    return v;
  }
  // The voice is logged before it is destroyed, while Name can still find it. Its name and pan are
  // then dropped, so later calls on this id log as bad-voice unless a new voice takes the id.
  void DestroyVoice(VoiceId v) override {
    if (!Known(v, "destroy")) return;
    m_owner.Record("destroy", Name(v), v);
    m_mixer.DestroyVoice(v);
    m_names.erase(v);
    m_pan.erase(v);
  }
  void SetCurrentPosition(VoiceId v, uint32_t frame) override {
    if (Known(v, "position")) m_mixer.SetCurrentPosition(v, frame);
  }
  // The pan is kept only so that Play can log it. A voice that was never panned logs 0.
  void SetPan(VoiceId v, int32_t pan) override {
    if (!Known(v, "pan")) return;
    m_pan[v] = pan;
    m_mixer.SetPan(v, pan);
  }
  void SetVolume(VoiceId v, int32_t volume) override {
    if (Known(v, "volume")) m_mixer.SetVolume(v, volume);
  }
  void SetCategory(VoiceId v, SoundCategory category) override {
    if (Known(v, "category")) m_mixer.SetCategory(v, category);
  }
  // The names are indexed by the category's numeric value, so their order must follow the
  // SoundCategory enum.
  void SetCategoryLevel(SoundCategory category, int32_t level) override {
    static const char* const kNames[kSoundCategories] = {"effects", "speech", "music"};
    m_owner.Record("level", kNames[static_cast<int>(category)], level);
    m_mixer.SetCategoryLevel(category, level);
  }
  void SetMasterLevel(int32_t level) override {
    m_owner.Record("level", "master", level);
    m_mixer.SetMasterLevel(level);
  }
  void Play(VoiceId v, bool looped) override {
    if (!Known(v, looped ? "loop" : "play")) return;
    m_owner.Record(looped ? "loop" : "play", Name(v), m_pan.count(v) ? m_pan[v] : 0);
    m_mixer.Play(v, looped);
  }
  void Stop(VoiceId v) override {
    if (!Known(v, "stop")) return;
    // Only stops of a sounding voice are news; screens stop all their sounds on every key.
    if (m_mixer.GetStatus(v) != 0) m_owner.Record("stop", Name(v));
    m_mixer.Stop(v);
  }
  void Mute(VoiceId v) override {
    if (!Known(v, "mute")) return;
    m_owner.Record("mute", Name(v));
    m_mixer.Mute(v);
  }
  uint32_t GetStatus(VoiceId v) override {
    return Known(v, "status") ? m_mixer.GetStatus(v) : 0;
  }
  void Set3DPosition(VoiceId v, float x, float y, float z) override {
    if (!Known(v, "position3d")) return;
    // Only x and z are logged, in thousandths and truncated toward zero: x = 1.2345 logs as 1234.
    m_owner.Record("position3d", Name(v), static_cast<int64_t>(x * 1000), static_cast<int64_t>(z * 1000));
    m_mixer.Set3DPosition(v, x, y, z);
  }
  void SetMinDistance(VoiceId v, float distance) override {
    if (!Known(v, "mindistance3d")) return;
    m_owner.Record("mindistance3d", Name(v), static_cast<int64_t>(distance * 1000));
    m_mixer.SetMinDistance(v, distance);
  }
  // A failed create is logged as well, but only real listeners are kept as alive.
  ListenerId CreateListener() override {
    const ListenerId l = m_mixer.CreateListener();
    if (l != kNoListener) m_listeners.insert(l);
    m_owner.Record("listener", "", l);
    return l;
  }
  // An unknown or second release logs bad-listener and never reaches the mixer.
  void ReleaseListener(ListenerId l) override {
    if (!m_listeners.erase(l)) {
      m_owner.Record("bad-listener", "release-listener", l);
      return;
    }
    m_owner.Record("release-listener", "", l);
    m_mixer.ReleaseListener(l);
  }

 private:
  // The single gate for every voice call. A voice is known exactly while m_names holds it.
  bool Known(VoiceId v, const char* call) {
    if (m_names.count(v)) return true;
    m_owner.Record("bad-voice", call, v);
    return false;
  }
  std::string Name(VoiceId v) const {
    auto it = m_names.find(v);
    return it == m_names.end() ? std::string("?") : it->second;
  }

  VirtualPlatform& m_owner;
  Mixer& m_mixer;
  std::map<VoiceId, std::string> m_names;  // the voices alive
  std::map<VoiceId, int32_t> m_pan;
  std::set<ListenerId> m_listeners;        // the listeners alive
};

VirtualPlatform::VirtualPlatform() = default;

VirtualPlatform::~VirtualPlatform() = default;

// The sequence number breaks ties, so events at the same millisecond come out in the order they
// were added. m_lastScriptedMs keeps the latest time ever scheduled, even after that event has
// been taken.
void VirtualPlatform::Schedule(uint64_t ms, const Event& event) {
  m_script.emplace(std::make_pair(ms, m_sequence++), event);
  m_lastScriptedMs = std::max(m_lastScriptedMs, ms);
}

void VirtualPlatform::PressAt(uint64_t ms, int vk, bool systemKey) {
  Schedule(ms, Event{EventType::KeyDown, vk, systemKey});
}
void VirtualPlatform::ReleaseAt(uint64_t ms, int vk, bool systemKey) {
  Schedule(ms, Event{EventType::KeyUp, vk, systemKey});
}
void VirtualPlatform::PaintAt(uint64_t ms) { Schedule(ms, Event{EventType::Paint, 0, false}); }
void VirtualPlatform::CloseAt(uint64_t ms) { Schedule(ms, Event{EventType::Close, 0, false}); }

void VirtualPlatform::Record(const std::string& op, const std::string& name, int64_t a, int64_t b) {
  m_log.push_back(LogEntry{m_now, op, name, a, b});
}

std::vector<LogEntry> VirtualPlatform::LogOf(const std::string& op) const {
  std::vector<LogEntry> out;
  for (const LogEntry& e : m_log)
    if (e.op == op) out.push_back(e);
  return out;
}

std::string VirtualPlatform::LogText() const {
  std::ostringstream out;
  for (const LogEntry& e : m_log)
    out << e.ms << ' ' << e.op << ' ' << e.name << ' ' << e.a << ' ' << e.b << '\n';
  return out.str();
}

// The clock never goes back. Before an audio device is open there is no mixer, and nothing is
// rendered.
void VirtualPlatform::AdvanceTo(uint64_t ms) {
  if (ms <= m_now) return;
  m_now = ms;
  if (m_mixer) MixUntil(m_now * kFramesPerMs, m_captureMix);
}

// The loss frame splits a period. For example, with the loss 10 frames ahead, n is cut to 10 so
// that the period ends exactly at the loss. Periods from then on start at or after it and are
// silenced once rendered. The mixer still renders them, so voices keep their timing and end on
// time.
void VirtualPlatform::MixUntil(uint64_t target, bool keep) {
  m_scratch.resize(2 * Mixer::kPeriodFrames);
  const uint64_t lostFrame = m_outputLostMs == kForever ? UINT64_MAX : m_outputLostMs * kFramesPerMs;
  while (m_mixer->FramesRendered() < target) {
    const uint64_t at = m_mixer->FramesRendered();
    uint64_t n = std::min<uint64_t>(Mixer::kPeriodFrames, target - at);
    if (at < lostFrame) n = std::min(n, lostFrame - at);  // no period straddles the loss
    m_mixer->Render(m_scratch.data(), static_cast<uint32_t>(n));
    if (!keep) continue;
    // The mixer has already advanced. Only the captured copy becomes silence.
    if (at >= lostFrame) std::fill(m_scratch.begin(), m_scratch.begin() + 2 * n, 0.0f);
    m_mix.insert(m_mix.end(), m_scratch.begin(), m_scratch.begin() + 2 * n);
  }
}

void VirtualPlatform::Sleep(uint32_t ms) { AdvanceTo(m_now + ms); }

bool VirtualPlatform::SetTimer(uint32_t timerId, uint32_t intervalMs) {
  Record("settimer", "", timerId, intervalMs);
  return m_timerAvailable;
}

void VirtualPlatform::KillTimer(uint32_t timerId) { Record("killtimer", "", timerId); }

// Every event whose time has come moves to the queue, oldest first, with ties in the order they
// were added.
void VirtualPlatform::TakeDueEvents() {
  while (!m_script.empty() && m_script.begin()->first.first <= m_now) {
    m_queue.push_back(m_script.begin()->second);
    m_script.erase(m_script.begin());
  }
}

// The queue is read through a head index. Once it is drained it is emptied, so it does not grow
// over a long run.
bool VirtualPlatform::PollEvent(Event* event) {
  TakeDueEvents();
  if (m_queueHead >= m_queue.size()) {
    m_queue.clear();
    m_queueHead = 0;
    return false;
  }
  *event = m_queue[m_queueHead++];
  return true;
}

// WaitEvent returns at once if an event is waiting. Otherwise it wakes at the earlier of untilMs
// and the next scripted event. For example, at now 5000, with the last event at 4000 and a grace
// of 10000, the closing event is scheduled for 15000. That closing event is scheduled only once.
void VirtualPlatform::WaitEvent(uint64_t untilMs) {
  TakeDueEvents();
  if (m_queueHead < m_queue.size()) return;
  if (m_script.empty() && m_closeWhenScriptEnds && !m_closeSent) {
    m_closeSent = true;
    Schedule(std::max(m_now, m_lastScriptedMs) + m_scriptEndGraceMs, Event{EventType::Close, 0, false});
  }
  uint64_t wake = untilMs;
  if (!m_script.empty()) wake = std::min(wake, m_script.begin()->first.first);
  if (wake == kForever) {
    // Nothing can ever happen again: rather than hang, the player closes the window.
    m_queue.push_back(Event{EventType::Close, 0, false});
    return;
  }
  // If wake is not after m_now, AdvanceTo leaves the clock where it is.
  AdvanceTo(wake);
}

bool VirtualPlatform::CreateMainWindow(const char* caption, int width, int height, const char* iconPath) {
  Record("window", caption, width, height);
  (void)iconPath;
  return true;
}

// A picture counts as drawable when its first two bytes are "BM". The log's number is 1 or 0.
bool VirtualPlatform::DrawPicture(const char* bmpPath) {
  char head[2] = {};
  const bool ok = SystemReadFileHead(bmpPath, head, sizeof head) == 2 && head[0] == 'B' && head[1] == 'M';
  Record("paint", bmpPath, ok);
  return ok;
}

void VirtualPlatform::ShowAboutBox(const char* bmpPath, bool show) { Record("about", bmpPath, show); }

void VirtualPlatform::ShowMessageBox(const char* caption, const char* text) {
  Record("messagebox", text);
  (void)caption;
}

void VirtualPlatform::DestroyMainWindow() { Record("destroywindow", ""); }

// With no settings path there is no file. The log gets the text's size, or -1 on failure.
bool VirtualPlatform::ReadPlayerSettings(std::string* text) {
  const bool ok = !m_settingsPath.empty() && SystemReadWholeFile(m_settingsPath, text, kMaxSettingsBytes);
  Record("settings-read", m_settingsPath, ok ? static_cast<int64_t>(text->size()) : -1);
  return ok;
}

bool VirtualPlatform::WritePlayerSettings(const std::string& text) {
  const bool ok = !m_settingsPath.empty() && SystemReplaceFile(m_settingsPath, text);
  Record("settings-write", m_settingsPath, ok ? static_cast<int64_t>(text.size()) : -1);
  return ok;
}

long VirtualPlatform::ReadFileHead(const char* path, void* buffer, size_t maxBytes) {
  // The read's cost is charged before the read, and the mixer renders through it like any other
  // passing time.
  AdvanceTo(m_now + m_fileReadCostMs);
  const long read = SystemReadFileHead(path, buffer, maxBytes);
  Record("read", path, read);
  return read;
}

bool VirtualPlatform::WriteFileHead(const char* path, const void* data, size_t bytes) {
  // The check is made on both the resolved path and the path as given, so a test may mark either
  // one read-only.
  if (m_readOnly.count(ResolveGamePath(path)) || m_readOnly.count(path)) {
    Record("write-refused", path);
    return false;
  }
  Record("write", path, static_cast<int64_t>(bytes));
  return SystemWriteFileHead(path, data, bytes);
}

bool VirtualPlatform::CopyToNewFile(const char* from, const char* to) {
  // Both paths are resolved. Only the destination is logged, with 1 or 0.
  const bool ok = SystemCopyToNewFile(ResolveGamePath(from), ResolveGamePath(to));
  Record("copy", to, ok);
  return ok;
}

// Later opens return the same device. A new mixer starts at frame 0, so it is rendered and
// discarded up to the current time. The capture is filled with that many frames of silence, so
// Mix() stays indexed from time 0. For example, at 2500 ms the capture holds 2 × 2500 ×
// kFramesPerMs zeros.
AudioDevice* VirtualPlatform::OpenAudioDevice() {
  Record("opendevice", "", m_audioAvailable);
  if (!m_audioAvailable) return nullptr;
  if (!m_mixer) {
    m_mixer = std::make_unique<Mixer>(Mixer::kDeviceRate, m_hrtfTablePath);
    // The mixer's clock starts where the virtual clock stands.
    const uint64_t skip = m_now * kFramesPerMs;
    MixUntil(skip, false);
    if (m_captureMix) m_mix.assign(skip * 2, 0.0f);
    m_audio = std::make_unique<LoggingAudio>(*this, *m_mixer);
  }
  return m_audio.get();
}

// The logging device goes first because it holds a reference to the mixer. A later open builds a
// new mixer and, when capturing, replaces the captured mix with silence up to that time.
void VirtualPlatform::CloseAudioDevice() {
  Record("closedevice", "");
  m_audio.reset();
  m_mixer.reset();
}

bool VirtualPlatform::OpenController() {
  Record("opencontroller", "", m_controllerAttached);
  m_controllerOpen = m_controllerAttached;
  return m_controllerOpen;
}

// The log's number shows only the forced failure. A read on a closed controller logs 0 but returns
// -1.
int VirtualPlatform::ReadController(ControllerState* state) {
  Record("readcontroller", "", m_controllerReadsFail ? -1 : 0);
  if (!m_controllerOpen || m_controllerReadsFail) return -1;
  // upper_bound finds the first state set after now, and the one before it is in force. With
  // states at 0 and 3000, a read at 2999 gets the first one and a read at 3000 gets the second.
  auto after = m_controllerStates.upper_bound(m_now);
  *state = after == m_controllerStates.begin() ? ControllerState{} : std::prev(after)->second;
  return 0;
}

void VirtualPlatform::CloseController() {
  Record("closecontroller", "");
  m_controllerOpen = false;
}

// With no handler every request gets NoAnswer. The log holds the result and the body's size, or -1
// when no body was asked for.
HttpResult VirtualPlatform::HttpGet(const std::string& url, std::string* body, size_t maxBody) {
  HttpResult result = HttpResult::NoAnswer;
  if (m_http) result = m_http(url, body, maxBody);
  Record("http", url, static_cast<int>(result), body ? static_cast<int64_t>(body->size()) : -1);
  return result;
}

bool VirtualPlatform::WriteMixWav(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t frames = static_cast<uint32_t>(m_mix.size() / 2);
  const uint32_t dataBytes = frames * 4;  // 16-bit stereo
  auto put32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto put16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  put32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(16);
  put16(1);
  put16(2);
  put32(Mixer::kDeviceRate);
  put32(Mixer::kDeviceRate * 4);
  put16(4);
  put16(16);
  std::fwrite("data", 1, 4, f);
  put32(dataBytes);
  for (float s : m_mix) {
    const float c = std::max(-1.0f, std::min(1.0f, s));
    const int16_t v = static_cast<int16_t>(c * 32767.0f);
    std::fwrite(&v, 2, 1, f);
  }
  return std::fclose(f) == 0;
}

}  // namespace plat
