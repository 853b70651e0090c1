// Windows: SDL's own start needs nothing more from the window system here.
#include "platform/sdl/window_system.h"

namespace plat {

void BeforeSdlVideo() {}

void AfterSdlVideo() {}

}  // namespace plat
