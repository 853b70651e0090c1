// Windows: SDL's start needs nothing more from the window system here.
#include "platform/sdl/window_system.h"

namespace plat {

void BeforeSdlVideo() {}

}  // namespace plat
