// The browser: SDL takes its keys from the page's game element, not from the whole window,
// so that the page's own form keeps its keys.
#include "platform/sdl/window_system.h"

#include <SDL.h>

namespace plat {

void BeforeSdlVideo() { SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#game"); }

// The page carries its own icon; the canvas has none to take.
bool SetProgramIcon(SDL_Window*) { return false; }

bool WatchAudioOutput() { return false; }

}  // namespace plat
