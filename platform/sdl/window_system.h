// What the window system needs around SDL, one file per system chosen by the build: X11
// on Linux (x11_errors.cpp), the program's icon on Windows (win32/win32_window_system.cpp),
// the page in a browser (web/web_window_system.cpp).
#pragma once

struct SDL_Window;

namespace plat {

// What the window system needs before SDL's video starts.
void BeforeSdlVideo();
// Gives the window the program's own icon, where the system keeps one in the program file
// (Windows: icon 128, the one Explorer shows); false where the game's picture must serve.
bool SetProgramIcon(SDL_Window* window);

// Whether a thread of its own watches the audio output and reopens a device that went
// away: on the desktop; a page has no thread for it, and its output never goes away.
bool WatchAudioOutput();

}  // namespace plat
