// File access shared by both back ends: the real file system on every platform, so that
// tests read and write the same files a player's game would.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// The path as the file system will find it: backslashes become '/', and where the exact
// spelling does not exist each component is matched without regard to case.
std::string ResolveGamePath(const char* path);

long PosixReadFileHead(const char* path, void* buffer, size_t maxBytes);
bool PosixWriteFileHead(const char* path, const void* data, size_t bytes);
std::string PosixExecutablePath();

// The player's settings file: $XDG_CONFIG_HOME/chimebox/settings.ini, or
// $HOME/.config/chimebox/settings.ini; "" when neither variable gives an absolute folder.
std::string PosixSettingsPath();
// The whole file, at most maxBytes; false when it cannot be opened or is no regular file.
bool PosixReadWholeFile(const std::string& path, std::string* text, size_t maxBytes);
// Writes text to a new file beside path, syncs it and renames it over path, making the
// folders on the way.
bool PosixReplaceFile(const std::string& path, const std::string& text);

}  // namespace plat
