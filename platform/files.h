// The system's file calls, shared by both back ends so that tests read and write the same
// files a player's game would. One implementation per system, chosen by the build:
// posix/posix_files.cpp on Linux, win32/win32_files.cpp on Windows. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace plat {

// The path as the file system will find it: backslashes in the game's relative names
// stand for the separator, and where the exact spelling does not exist each component is
// matched without regard to case (on Windows the file system itself does that).
std::string ResolveGamePath(const char* path);

// The file calls behind Platform::ReadFileHead, WriteFileHead and ExecutablePath, with
// the same meaning. The executable's path uses '/' between folders on every system
// (Windows takes it as well as '\'), so the game finds its folder the same way.
long SystemReadFileHead(const char* path, void* buffer, size_t maxBytes);
bool SystemWriteFileHead(const char* path, const void* data, size_t bytes);
std::string SystemExecutablePath();

// The player's settings file: on Linux $XDG_CONFIG_HOME/chimebox/settings.ini, or
// $HOME/.config/chimebox/settings.ini; on Windows %APPDATA%\Chimebox\settings.ini. ""
// when the system names no such folder.
std::string SystemSettingsPath();
// The player's own folders, ending in the separator: on Linux $XDG_DATA_HOME/chimebox/
// (~/.local/share when unset or relative) and $XDG_CONFIG_HOME/chimebox/ (~/.config); on
// Windows both are %APPDATA%\Chimebox\, beside the settings; "" when the system names no
// such folder.
std::string SystemPlayerDataFolder();
std::string SystemPlayerConfigFolder();
// Copies the regular file from to a path where nothing is, making the folders on the way:
// written beside to under another name and linked there, so that a crash leaves no half
// copy, and an existing to (even one made meanwhile) is never replaced.
bool SystemCopyToNewFile(const std::string& from, const std::string& to);
// The whole file, at most maxBytes; false when it cannot be opened or is no regular file.
bool SystemReadWholeFile(const std::string& path, std::string* text, size_t maxBytes);
// Writes text to a new file beside path, flushes it to the disk and renames it over path,
// making the folders on the way.
bool SystemReplaceFile(const std::string& path, const std::string& text);

// fopen for the program's own data and tools' output (mode as fopen's).
std::FILE* SystemOpenFile(const std::string& path, const char* mode);

}  // namespace plat
