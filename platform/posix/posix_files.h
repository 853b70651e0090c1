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

// The player's own folder of one kind, ending in '/': $<variable>/chimebox/, or
// $HOME/<underHome>/chimebox/ when the variable is unset or relative (the XDG rule); ""
// when neither gives an absolute folder.
std::string PosixPlayerFolder(const char* variable, const char* underHome);
std::string PosixPlayerDataFolder();    // $XDG_DATA_HOME, ~/.local/share
std::string PosixPlayerConfigFolder();  // $XDG_CONFIG_HOME, ~/.config
// The player's settings file: settings.ini in the configuration folder.
std::string PosixSettingsPath();
// Copies the regular file from to a path where nothing is, making the folders on the way:
// written beside to under another name and linked there, so that a crash leaves no half
// copy, and an existing to (even one made meanwhile) is never replaced.
bool PosixCopyToNewFile(const std::string& from, const std::string& to);
// The whole file, at most maxBytes; false when it cannot be opened or is no regular file.
bool PosixReadWholeFile(const std::string& path, std::string* text, size_t maxBytes);
// Writes text to a new file beside path, syncs it and renames it over path, making the
// folders on the way.
bool PosixReplaceFile(const std::string& path, const std::string& text);

}  // namespace plat
