// Where the game's files are. A portable game (a build tree, a copied folder) keeps every
// file beside its executable. An installed one reads its data from the installed data
// folder, which players cannot write, and keeps each player's best.dat and config.dat in
// that player's own folders.
#pragma once

#include <string>

// Sets the data folder and, for an installed game, the player's folders; on a player's
// first start copies the installed empty best.dat to the player's data folder. A best.dat
// already there is the player's own and is never replaced.
void FindGameFolders();

// The full path of a player's own file: beside the data when portable, in the player's
// folder when installed; "" (which opens nothing) when installed without such a folder.
std::string BestFilePath();
std::string ConfigFilePath();
