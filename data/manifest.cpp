/*
 * Parses the compiled-in manifest text line by line into DataFile entries and answers lookups by
 * the game's own file names. An entry line gives a name, a kind word and, as the rest of the line,
 * its source. An indented line appends to the source of the speech or word entry before it.
 * DataManifest parses once and aborts on a fault. FindDataFile indexes that same static vector
 * once, so the pointers it returns stay valid for the program's life.
 */
#include "data/manifest.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unordered_map>

#include "data/manifest_text.h"

namespace {

bool KindFromWord(const std::string& word, DataKind* kind) {
  static const struct {
    const char* word;
    DataKind kind;
  } kKinds[] = {{"speech", DataKind::kSpeech}, {"word", DataKind::kWord},
                {"effect", DataKind::kEffect}, {"music", DataKind::kMusic},
                {"picture", DataKind::kPicture}};
  for (const auto& k : kKinds)
    if (word == k.word) {
      *kind = k.kind;
      return true;
    }
  return false;
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// As the game matches names: separators either way, letters in any case.
std::string MatchKey(const std::string& name) {
  std::string key = name;
  // Backslashes become slashes and every other character is lowercased, so "Menu\\Arrows.vgz" and
  // "menu/arrows.vgz" give the same key.
  for (char& c : key) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

bool ParseDataManifest(const std::string& text, std::vector<DataFile>* files, std::string* error) {
  files->clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // Blank and whitespace-only lines are skipped. '#' marks a comment only in the first column,
    // so an indented '#' line carries on a text.
    if (Trimmed(line).empty() || line[0] == '#') continue;
    if (line[0] == ' ' || line[0] == '\t') {
      if (files->empty()) return fail("a carried-on text with no entry before it");
      DataFile& last = files->back();
      if (last.kind != DataKind::kSpeech && last.kind != DataKind::kWord)
        return fail("only a text carries on");
      last.source += " " + Trimmed(line);
      continue;
    }
    std::istringstream fields(line);
    DataFile file;
    std::string kind;
    // Reads the first two whitespace-separated words. The getline below takes the remainder with
    // its leading space, which Trimmed removes.
    fields >> file.name >> kind;
    if (!KindFromWord(kind, &file.kind)) return fail("unknown kind '" + kind + "'");
    std::getline(fields, file.source);
    file.source = Trimmed(file.source);
    if (file.source.empty()) return fail(file.name + " says nothing of what it is made from");
    // Duplicates are compared by match key, so names that differ only in case or separator are
    // refused as well.
    for (const DataFile& other : *files)
      if (MatchKey(other.name) == MatchKey(file.name)) return fail(file.name + " is listed twice");
    files->push_back(file);
  }
  return true;
}

const std::vector<DataFile>& DataManifest() {
  static const std::vector<DataFile> files = [] {
    std::vector<DataFile> parsed;
    std::string error;
    if (!ParseDataManifest(kDataManifestText, &parsed, &error)) {
      std::fprintf(stderr, "data/manifest.txt, %s\n", error.c_str());
      std::abort();
    }
    return parsed;
  }();
  return files;
}

const DataFile* FindDataFile(const std::string& gameName) {
  static const std::unordered_map<std::string, const DataFile*> byKey = [] {
    std::unordered_map<std::string, const DataFile*> index;
    // Keys are unique here because the parse has already refused duplicates, so no entry
    // overwrites another.
    for (const DataFile& file : DataManifest()) index[MatchKey(file.name)] = &file;
    return index;
  }();
  const auto it = byKey.find(MatchKey(gameName));
  return it == byKey.end() ? nullptr : it->second;
}
