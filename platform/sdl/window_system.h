// What differs between window systems around SDL's video, one file per system chosen by
// the build: X11 on Linux (x11_errors.cpp), Windows (win32/win32_window_system.cpp).
#pragma once

struct SDL_Window;

namespace plat {

// What the window system needs before SDL's video starts.
void BeforeSdlVideo();
// Gives the window the program's own icon, where the system keeps one in the program file
// (Windows: icon 128, the one Explorer shows); false where the game's picture must serve.
bool SetProgramIcon(SDL_Window* window);

}  // namespace plat
