// Where the game's files are: beside the executable when portable; for an installed game,
// the data in the installed folder and best.dat and config.dat in the player's own folders,
// the installed empty best.dat copied there on the player's first start.
#include "scores/player_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/files.h"
#include "scores/best_scores.h"
#include "scores/send_score.h"
#include "state/game_state.h"
#include "tests/support/best_file_bytes.h"
#include "tests/support/scenario.h"
#include "tests/support/sound_names.h"

namespace {

namespace fs = std::filesystem;
using best_file::Bytes;
using best_file::Plain;
using best_file::Stored;
using testing_support::ReadBytes;
using testing_support::Scenario;
using testing_support::WriteBytes;

// A system the game is installed on: the executable in games/, the fixture's game folder as
// the installed data folder where the executable looks for it, marked as installed, and a
// player's home with nothing in it yet.
struct InstalledGame {
  explicit InstalledGame(Scenario& s)
      : root(testing::TempDir() + "chimebox-installed-" + std::to_string(::getpid()) + "/"),
        data(s.folder),
        playerData(root + "home/.local/share/chimebox/"),
        playerConfig(root + "home/.config/chimebox/") {
    fs::remove_all(root);
    WriteBytes(data + plat::kInstalledMarker, {});
    s.vp.SetPlayerFolders(playerData, playerConfig);
    // A build configured to install its data beside the program.
    if (*plat::kInstalledDataFolder == '\0') return;
    fs::create_directories(root + "games");
    const fs::path link = fs::path(root + "games/" + plat::kInstalledDataFolder).lexically_normal();
    fs::create_directories(link.parent_path().parent_path());
    fs::create_directory_symlink(fs::path(data).parent_path(), link.parent_path());
    s.vp.SetExecutablePath(root + "games/chimebox");
  }
  ~InstalledGame() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  const std::string root;
  const std::string data;
  const std::string playerData;
  const std::string playerConfig;
};

TEST(PlayerFiles, APortableGameKeepsEverythingBesideItsExecutable) {
  Scenario s;
  InstalledGame system(s);
  // The same data, but reached as a folder of its own: portable. A marker beside the
  // executable is not where an install puts it (unless the build installs there).
  if (*plat::kInstalledDataFolder == '\0') fs::remove(s.folder + plat::kInstalledMarker);
  s.vp.SetExecutablePath(s.folder + "chimebox");
  s.Start();
  s.RunUntil(500);
  EXPECT_FALSE(g_installed);
  EXPECT_EQ(g_programFolder, s.folder);
  EXPECT_EQ(BestFilePath(), s.folder + "best.dat");
  EXPECT_EQ(ConfigFilePath(), s.folder + "config.dat");
  EXPECT_TRUE(s.vp.LogOf("copy").empty());
  EXPECT_FALSE(fs::exists(system.root + "home"));
  EXPECT_TRUE(s.MessageBoxes().empty());
}

// Starts the installed game on the player's folder as the case leaves it, wins a level of
// 1234 and says what the player's best.dat holds; the installed one never changes and the
// game plays on in every case.
TEST(PlayerFiles, AnInstalledGameKeepsScoresInThePlayersFolderOnly) {
  const Bytes theirs = Stored(Plain({"900", "500"}));
  struct Case {
    const char* what;
    std::function<void(Scenario&, const InstalledGame&)> prepare;
    std::optional<Bytes> after;  // the player's best.dat afterwards; none: no file at all
    const char* name = "best.dat";  // as the player's file is spelt
  };
  const Case cases[] = {
      {"no folder yet: the empty table is copied, then today's rules",
       [](Scenario&, const InstalledGame&) {}, Stored(Plain({"1234", "0"}))},
      {"a best.dat of the player's own is never replaced",
       [&](Scenario&, const InstalledGame& g) { WriteBytes(g.playerData + "best.dat", theirs); },
       Stored(Plain({"1234", "900", "500"}))},
      {"a BEST.DAT of the player's own is theirs too, whatever its case",
       [&](Scenario&, const InstalledGame& g) { WriteBytes(g.playerData + "BEST.DAT", theirs); },
       Stored(Plain({"1234", "900", "500"})), "BEST.DAT"},
      {"a read-only best.dat is kept as it is",
       [&](Scenario& s, const InstalledGame& g) {
         WriteBytes(g.playerData + "best.dat", theirs);
         s.vp.SetReadOnly(g.playerData + "best.dat");
       },
       theirs},
      {"a folder that cannot be made: nothing kept, nothing elsewhere written",
       [](Scenario&, const InstalledGame& g) {
         fs::create_directories(g.root + "home/.local");
         WriteBytes(g.root + "home/.local/share", {'x'});
       },
       std::nullopt},
      {"a system that names no folder for the player",
       [](Scenario& s, const InstalledGame&) { s.vp.SetPlayerFolders("", ""); }, std::nullopt},
  };
  for (const Case& c : cases) {
    Scenario s;
    InstalledGame system(s);
    const Bytes installed = ReadBytes(system.data + "best.dat");
    c.prepare(s, system);
    s.Start();
    s.RunUntil(500);
    ASSERT_TRUE(g_installed) << c.what;
    EXPECT_TRUE(s.MessageBoxes().empty()) << c.what;
    EXPECT_EQ(s.FirstStart(testing_support::sounds::kIntro), 0) << c.what << ": the game starts as ever";

    g_lastScore = 1234;
    RecordBestScore();
    EXPECT_TRUE(s.IsOpen()) << c.what;
    const std::string players = system.playerData + c.name;
    if (c.after) {
      EXPECT_EQ(ReadBytes(players), *c.after) << c.what;
    } else {
      EXPECT_FALSE(fs::exists(players)) << c.what;
      for (const plat::LogEntry& e : s.vp.LogOf("write")) ADD_FAILURE() << c.what << ": wrote " << e.name;
    }
    EXPECT_EQ(ReadBytes(system.data + "best.dat"), installed) << c.what;
    std::error_code none;  // no folder at all in some cases
    for (const fs::directory_entry& e : fs::directory_iterator(system.playerData, none))
      EXPECT_EQ(e.path().filename(), c.name) << c.what << ": no other file, no half copy";
  }
}

TEST(PlayerFiles, AnInstalledGameReadsThePlayersConfigDatOnly) {
  const char details[] = "Ada\nLovelace\n12 St James's Square\nEngland\n";
  const Bytes bytes(details, details + sizeof details - 1);
  Scenario s;
  InstalledGame system(s);
  WriteBytes(system.data + "config.dat", bytes);  // the installer's, not a player's
  s.Start();
  s.RunUntil(100);
  EXPECT_EQ(ReadPlayerDetails(), 0);
  EXPECT_FALSE(fs::exists(system.playerConfig)) << "the game never makes the folder of a file it only reads";

  fs::create_directories(system.playerConfig);
  WriteBytes(system.playerConfig + "config.dat", bytes);
  ASSERT_EQ(ReadPlayerDetails(), 1);
  EXPECT_NE(g_scoreUrl.find("first_name=Ada&last_name=Lovelace"), std::string::npos) << g_scoreUrl;
}

// ---- The copy that never replaces, on the system's own file calls.

TEST(CopyToNewFile, CopiesWholeOrNotAtAllAndNeverReplaces) {
  const std::string dir = testing::TempDir() + "chimebox-copy-" + std::to_string(::getpid()) + "/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const Bytes table = Stored(Plain({"42"}));
  WriteBytes(dir + "from.dat", table);

  // Folders made on the way.
  EXPECT_TRUE(plat::SystemCopyToNewFile(dir + "from.dat", dir + "a/b/to.dat"));
  EXPECT_EQ(ReadBytes(dir + "a/b/to.dat"), table);
  // There already: kept, whatever it holds.
  WriteBytes(dir + "a/b/to.dat", {'m', 'i', 'n', 'e'});
  EXPECT_FALSE(plat::SystemCopyToNewFile(dir + "from.dat", dir + "a/b/to.dat"));
  EXPECT_EQ(ReadBytes(dir + "a/b/to.dat"), Bytes({'m', 'i', 'n', 'e'}));
  fs::create_directories(dir + "a/folder.dat");
  EXPECT_FALSE(plat::SystemCopyToNewFile(dir + "from.dat", dir + "a/folder.dat"));
  EXPECT_TRUE(fs::is_directory(dir + "a/folder.dat"));
  // Nothing to copy: nothing made.
  EXPECT_FALSE(plat::SystemCopyToNewFile(dir + "missing.dat", dir + "a/none.dat"));
  EXPECT_FALSE(plat::SystemCopyToNewFile(dir + "a", dir + "a/none.dat"));
  EXPECT_FALSE(plat::SystemCopyToNewFile(dir + "from.dat", "relative.dat"));
  size_t files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u) << "from.dat and to.dat, no half copies";
  fs::remove_all(dir);
}

}  // namespace
