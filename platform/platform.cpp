/*
 * Holds the platform pointer and finds the game's data folder: the executable's folder, or the
 * installed data folder relative to it when the marker file there opens.
 */
#include "platform/platform.h"

namespace plat {

Platform* g_platform = nullptr;

const char kInstalledDataFolder[] = CHIMEBOX_INSTALLED_DATA_FOLDER;

std::string Platform::GameDataFolder(bool* installed) {
  *installed = false;
  const std::string own = FolderOf(ExecutablePath());
  // A bare name runs from the current folder, which marks nothing.
  if (own.empty()) return own;
  const std::string data = own + kInstalledDataFolder;
  char byte;
  // Reading zero bytes only tests that the marker opens; -1 leaves the game portable.
  if (ReadFileHead((data + kInstalledMarker).c_str(), &byte, 0) < 0) return own;
  *installed = true;
  return data;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The separator is kept: "/usr/games/chimebox" gives "/usr/games/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace plat
