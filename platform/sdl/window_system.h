// What the window system needs around SDL's start, one file per system chosen by the
// build: X11 on Linux (x11_errors.cpp), nothing on Windows (win32/win32_window_system.cpp).
#pragma once

namespace plat {

// Before SDL's video starts.
void BeforeSdlVideo();

// Once SDL's video runs.
void AfterSdlVideo();

}  // namespace plat
