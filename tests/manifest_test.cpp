// The manifest of data files against the game's own tables of sounds, and its parser on
// lists that are wrong.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/game_sound_files.h"
#include "data/manifest.h"

namespace {

// Each name in every table of GAME_SOUND_TABLES must be found by FindDataFile. The failure message
// names the table's owner, so a missing entry points straight at the screen that loads it.
TEST(Manifest, ListsEverySoundEveryScreenLoads) {
  for (const GameSoundTable& table : GAME_SOUND_TABLES)
    for (int i = 0; i < table.count; ++i)
      EXPECT_NE(FindDataFile(table.names[i]), nullptr)
          << table.names[i] << ", loaded by " << table.owner << ", is not in data/manifest.txt";
}

TEST(Manifest, ListsNoSoundThatNoScreenLoads) {
  // Gathers, by address, the manifest entries that the tables' names resolve to. Every non-picture
  // entry must then be among them. A name that finds nothing adds nullptr, which matches no entry,
  // so that case is left to the test above.
  std::set<const DataFile*> loaded;
  for (const GameSoundTable& table : GAME_SOUND_TABLES)
    for (int i = 0; i < table.count; ++i) loaded.insert(FindDataFile(table.names[i]));
  for (const DataFile& file : DataManifest()) {
    // Pictures are exempt because no sound table names them.
    if (file.kind == DataKind::kPicture) continue;
    EXPECT_TRUE(loaded.count(&file)) << file.name << " is made, but no screen loads it";
  }
}

TEST(Manifest, MatchesNamesAsTheGameDoes) {
  // A lookup with mixed case and backslashes finds the entry stored in lower case with forward
  // slashes.
  const DataFile* file = FindDataFile("Level1\\MOVE1.vgz");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->name, "level1/move1.vgz");
  EXPECT_EQ(file->kind, DataKind::kEffect);
  EXPECT_EQ(FindDataFile("level1\\move9.vgz"), nullptr);
}

TEST(Manifest, CarriesLongTextsOnAndKeepsTheirWords) {
  std::vector<DataFile> files;
  std::string error;
  // An indented line carries the entry above on, joined with one space; a comment line and a blank
  // line yield no entry.
  ASSERT_TRUE(ParseDataManifest("# a comment\n\n"
                                "a/one.vgz  speech  First half,\n"
                                "                   second half.\n"
                                "b.bmp      picture icon 16\n",
                                &files, &error))
      << error;
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].source, "First half, second half.");
  EXPECT_EQ(files[1].kind, DataKind::kPicture);
  // For a picture, everything after the kind is its source, spaces included.
  EXPECT_EQ(files[1].source, "icon 16");
}

TEST(Manifest, RefusesAListThatIsWrong) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  // Line numbers count every line of the text, comments included. Two names that differ only by
  // case and slash direction are refused as the same name.
  const Case cases[] = {
      {"an unknown kind", "a.vgz sound hello\n", "line 1: unknown kind 'sound'"},
      {"nothing to make it from", "a.vgz speech\n", "line 1: a.vgz says nothing of what it is made from"},
      {"a text carried on with no entry", "# list\n   more words\n",
       "line 2: a carried-on text with no entry before it"},
      {"a generator carried on", "a.vgz effect cue\n  more\n", "line 2: only a text carries on"},
      {"a name twice, in another case", "a/b.vgz word one\nA\\B.vgz word two\n",
       "line 2: A\\B.vgz is listed twice"},
  };
  for (const Case& c : cases) {
    std::vector<DataFile> files;
    std::string error;
    EXPECT_FALSE(ParseDataManifest(c.text, &files, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

}  // namespace
