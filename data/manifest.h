// The list of every file the data builder makes (data/manifest.txt, compiled in), read
// once: the data builder makes what it names, the tests' game folder holds what it names.
#pragma once

#include <string>
#include <vector>

enum class DataKind {
  kSpeech,   // a phrase heard on its own
  kWord,     // a word joined to others at play time (scores)
  kEffect,   // a generated sound
  kMusic,    // a generated seamless loop
  kPicture,  // a generated picture
};

struct DataFile {
  std::string name;    // relative to the game folder, '/' between folders, as on disk
  DataKind kind;
  std::string source;  // the text spoken, or the generator's name and its arguments
};

// Every entry, in the list's order. Aborts the program with a message on a malformed list:
// the list is part of the source, so a fault in it is a build fault.
const std::vector<DataFile>& DataManifest();

// The same parse of any text, for tests of the parser; false with a message on a fault.
bool ParseDataManifest(const std::string& text, std::vector<DataFile>* files, std::string* error);

// The game's own spelling of a file, "menu\\arrows.vgz", matched as the game matches it:
// backslashes as separators and letters without regard to case. Null when not listed.
const DataFile* FindDataFile(const std::string& gameName);
