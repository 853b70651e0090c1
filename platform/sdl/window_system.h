// What the window system needs around SDL, one file per system chosen by the build: X11
// on Linux (x11_errors.cpp), nothing on Windows (win32/win32_window_system.cpp), the page
// in a browser (web/web_window_system.cpp).
#pragma once

namespace plat {

// Before SDL's video starts.
void BeforeSdlVideo();

// Whether a thread of its own watches the audio output and reopens a device that went
// away: on the desktop; a page has no thread for it, and its output never goes away.
bool WatchAudioOutput();

}  // namespace plat
