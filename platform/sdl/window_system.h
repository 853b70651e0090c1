// What the window system needs before SDL's video starts, one file per system chosen by
// the build: X11 on Linux (x11_errors.cpp), nothing on Windows
// (win32/win32_window_system.cpp).
#pragma once

namespace plat {

void BeforeSdlVideo();

}  // namespace plat
