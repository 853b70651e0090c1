#include "scores/player_files.h"

#include "platform/platform.h"
#include "state/game_state.h"

namespace {

constexpr char BEST_FILE_NAME[] = "best.dat";
constexpr char CONFIG_FILE_NAME[] = "config.dat";

std::string PlayerFilePath(const std::string& playerFolder, const char* name) {
  if (!g_installed) return g_programFolder + name;
  return playerFolder.empty() ? std::string() : playerFolder + name;
}

}  // namespace

void FindGameFolders() {
  bool installed = false;
  g_programFolder = plat::g_platform->GameDataFolder(&installed);
  g_installed = installed;
  g_playerDataFolder.clear();
  g_playerConfigFolder.clear();
  if (!installed) return;
  g_playerDataFolder = plat::g_platform->PlayerDataFolder();
  g_playerConfigFolder = plat::g_platform->PlayerConfigFolder();
  // Without a folder of their own (or one that cannot be made) the player plays on, and no
  // score is kept, as with a portable game that has no best.dat.
  if (!g_playerDataFolder.empty())
    plat::g_platform->CopyToNewFile((g_programFolder + BEST_FILE_NAME).c_str(), BestFilePath().c_str());
}

std::string BestFilePath() { return PlayerFilePath(g_playerDataFolder, BEST_FILE_NAME); }

std::string ConfigFilePath() { return PlayerFilePath(g_playerConfigFolder, CONFIG_FILE_NAME); }
