// Linux: the X11 specifics of SDL's start.
#include "platform/sdl/window_system.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

XErrorHandler g_previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  // A request about a window or drawable that has just been destroyed changes nothing the
  // player can hear or see: say so and go on.
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    std::fprintf(stderr, "X error %d (request %d) about a vanished window 0x%lx ignored\n",
                 error->error_code, error->request_code, error->resourceid);
    return 0;
  }
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

void BeforeSdlVideo() {
  // The game reads keys and never text, yet the X input method SDL opens parses the
  // locale's whole table of compose sequences first: about 7 ms before the introduction
  // can start. An empty table costs nothing; a player's own choice of table is kept.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  // A late X protocol error about a window that is already gone must not end the program:
  // Xlib's default handler exits on any error, and SDL's own requests can race the
  // destruction of a message box or of the main window. Installed before SDL's video
  // starts: SDL keeps the handler it finds and puts it back as it shuts down, which is
  // exactly when a late error about the destroyed window can still arrive. Harmless where
  // SDL runs on no X server.
  XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) g_previousHandler = previous;
}

// An X program file carries no icon: the window takes the game's picture.
bool SetProgramIcon(SDL_Window*) { return false; }

bool WatchAudioOutput() { return true; }

}  // namespace plat
