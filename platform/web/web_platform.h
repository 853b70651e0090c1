// The browser's back end: the SDL one, compiled with emscripten, with what a page changes.
// The game's data lies on the server and each file is fetched when first read (or before,
// in the background): a read waits for it as for a slow disk. The player's files live in
// the browser's storage (IndexedDB, mounted over the home folder), and every write reaches
// it before the game goes on. The waits give the page its turn (emscripten's Asyncify).
#pragma once

#include "platform/sdl/sdl_platform.h"

namespace plat {

class WebPlatform : public SdlPlatform {
 public:
  WebPlatform();
  // Tells the page that the game has ended, so that it can offer to start again.
  ~WebPlatform() override;

  // Before the game starts: waits until firstFile (a path in the data folder) is here, so
  // that the start key is heard at once; then has the page fetch the files start-up loads
  // next (spoken ones at the rate whose file-name mark is given, "" for the normal one),
  // say its prompt, and wait for the start key, which the page keeps from the game.
  void WaitForStartKey(const std::string& firstFile, const char* rateMark);

  // The installed layout's place: the data is in ../share/games/chimebox/ from it.
  std::string ExecutablePath() override;
  long ReadFileHead(const char* path, void* buffer, size_t maxBytes) override;
  bool WriteFileHead(const char* path, const void* data, size_t bytes) override;
  bool WritePlayerSettings(const std::string& text) override;
  bool CopyToNewFile(const char* from, const char* to) override;
  // Gives SDL a page's audio context at the mixer's rate first.
  AudioDevice* OpenAudioDevice() override;

 protected:
  bool WaitSdlEvent(SDL_Event* event, int timeoutMs) override;
};

}  // namespace plat
