#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <sys/stat.h>

#include "platform/audio/mixer.h"
#include "platform/files.h"

namespace plat {
namespace {

constexpr char kExecutablePath[] = "/games/chimebox";
// The largest file CopyToNewFile copies: the templates of the player's files are small.
constexpr size_t kMaxCopyBytes = 1 << 20;

// The page's side is in web_page.js (Module.chimebox): these wait for its promises.
EM_ASYNC_JS(void, WaitForDataFile, (const char* path), {
  await Module.chimebox.dataFile(UTF8ToString(path));
});

EM_ASYNC_JS(void, WaitForPagesStartKey, (const char* rateMark), {
  await Module.chimebox.startKey(UTF8ToString(rateMark));
});

EM_ASYNC_JS(int, PersistPlayerFiles, (), {
  return await Module.chimebox.persist() ? 1 : 0;
});

EM_ASYNC_JS(void, WaitForPageEvent, (int timeoutMs), {
  await Module.chimebox.nextEvent(timeoutMs);
});

// SDL's output takes the context's rate, and where that is not the mixer's it resamples
// through a buffer that holds back up to one callback of what was mixed before: a sound a
// key starts then often misses the next callback. A context at the mixer's rate (the
// browser converts to the device's on its audio thread) is given each callback as mixed.
// SDL uses a context that is already there; a browser that refuses the rate leaves SDL
// to make its own.
EM_JS(void, MakeAudioContext, (int rate), {
  var sdl = Module['SDL2'] = Module['SDL2'] || {};
  if (sdl.audioContext || typeof AudioContext === 'undefined') return;
  try {
    sdl.audioContext = new AudioContext({sampleRate: rate});
    autoResumeAudioContext(sdl.audioContext);
  } catch (e) {}
});

EM_JS(void, TellPageDataFolder, (const char* folder), {
  Module.chimebox.setDataFolder(UTF8ToString(folder));
});

EM_JS(void, TellPageGameEnded, (), {
  Module.chimebox.ended();
});

}  // namespace

WebPlatform::WebPlatform() {
  bool installed;
  TellPageDataFolder(GameDataFolder(&installed).c_str());
}

WebPlatform::~WebPlatform() { TellPageGameEnded(); }

void WebPlatform::WaitForStartKey(const std::string& firstFile, const char* rateMark) {
  WaitForDataFile(firstFile.c_str());
  WaitForPagesStartKey(rateMark);
}

bool WebPlatform::WaitSdlEvent(SDL_Event* event, int timeoutMs) {
  // SDL's own wait polls here, sleeping a millisecond at a time, and every sleep unwinds and
  // rewinds the game's stack and queues a timer on the page's thread, which the audio
  // callbacks share: one sleep until the page's next input or the deadline instead.
  if (SDL_PollEvent(event)) return true;
  WaitForPageEvent(timeoutMs);
  return SDL_PollEvent(event);
}

AudioDevice* WebPlatform::OpenAudioDevice() {
  MakeAudioContext(static_cast<int>(Mixer::kDeviceRate));
  return SdlPlatform::OpenAudioDevice();
}

std::string WebPlatform::ExecutablePath() { return kExecutablePath; }

long WebPlatform::ReadFileHead(const char* path, void* buffer, size_t maxBytes) {
  WaitForDataFile(path);
  return SdlPlatform::ReadFileHead(path, buffer, maxBytes);
}

bool WebPlatform::WriteFileHead(const char* path, const void* data, size_t bytes) {
  return SdlPlatform::WriteFileHead(path, data, bytes) && PersistPlayerFiles();
}

bool WebPlatform::WritePlayerSettings(const std::string& text) {
  return SdlPlatform::WritePlayerSettings(text) && PersistPlayerFiles();
}

bool WebPlatform::CopyToNewFile(const char* from, const char* to) {
  // Emscripten's file systems have no hard links, with which the desktop's copy appears
  // only where nothing is. Here the game is the only writer of the player's folders and
  // runs on the page's one thread: what is not at the target now is not there when the
  // new file is renamed in.
  WaitForDataFile(from);
  const std::string target = ResolveGamePath(to);
  struct stat st;
  if (target.empty() || ::stat(target.c_str(), &st) == 0) return false;
  // One byte more than allowed is read, so that a larger file is refused, never cut.
  std::string bytes;
  return SystemReadWholeFile(ResolveGamePath(from), &bytes, kMaxCopyBytes + 1) &&
         bytes.size() <= kMaxCopyBytes && SystemReplaceFile(target, bytes) &&
         PersistPlayerFiles();
}

}  // namespace plat
