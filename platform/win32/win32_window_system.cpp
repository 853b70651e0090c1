// Windows: SDL's start needs nothing more from the window system here.
#include "platform/sdl/window_system.h"

namespace plat {

void BeforeSdlVideo() {}

bool WatchAudioOutput() { return true; }

}  // namespace plat
