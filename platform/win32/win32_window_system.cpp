// Windows: SDL's start needs nothing more; the window's icon is the program file's own.
#include "platform/sdl/window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

namespace plat {

void BeforeSdlVideo() {}

bool SetProgramIcon(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return false;
  // Each size drawn for it (res/windows/chimebox.rc), not one picture scaled: the big one
  // for Alt+Tab, the small one for the title bar and the taskbar.
  const HINSTANCE program = GetModuleHandleW(nullptr);
  const auto load = [&](int width, int height) {
    return static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(128), IMAGE_ICON,
                                         GetSystemMetrics(width), GetSystemMetrics(height), LR_SHARED));
  };
  const HICON large = load(SM_CXICON, SM_CYICON);
  const HICON little = load(SM_CXSMICON, SM_CYSMICON);
  if (!large || !little) return false;
  SendMessageW(info.info.win.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  SendMessageW(info.info.win.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
  return true;
}

bool WatchAudioOutput() { return true; }

}  // namespace plat
