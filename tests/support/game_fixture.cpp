/*
 * Builds throwaway game folders for tests. It takes every non-picture file of the data manifest
 * and gives each a length, a channel count and a sample rate. It then writes each one as a 16-bit
 * tone or noise sound file inside a freshly made, uniquely named folder. GameSoundFiles builds
 * that list once and keeps it. MakeGameFolder walks the list and applies the options: files left
 * out, other lengths, no sounds at all, an empty best.dat, and /dev/shm. RemoveGameFolder deletes
 * only folders whose name carries the fixture prefix. Names in the list use the game's
 * backslashes, and OnDisk turns them back into '/' for the file system.
 */
#include "tests/support/game_fixture.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <utility>

#include "data/manifest.h"
#include "sound/sound_file_format.h"

namespace fs = std::filesystem;

namespace testing_support {
namespace {

// How long the fixture makes a sound: short, and apart where tests time what follows it.
int FixtureLengthMs(const DataFile& file) {
  // Exact names are looked up first, then folder prefixes, then a 500 ms default.
  static const std::map<std::string, int> kLengths = {
      {"menu/arrows.vgz", 1500}, {"menu/bgrn.vgz", 2000},    {"game/game_intro.vgz", 3000},
      {"level1/bgrn.vgz", 2000}, {"level1/start.vgz", 500},  {"level1/stop.vgz", 500},
      {"level1/next.vgz", 100},
  };
  // Prefixes are tried in order, so "level1/move" has to come before the broader "level1/".
  static const std::pair<const char*, int> kByFolder[] = {
      {"menu/", 500}, {"game/", 500}, {"learn/", 600}, {"TestSpk/", 400},
      {"level1/move", 200}, {"level1/", 300}};
  const auto it = kLengths.find(file.name);
  if (it != kLengths.end()) return it->second;
  // Under "score/", a name whose seventh character is a digit gets 300 ms; any other gets 400 ms.
  if (file.name.rfind("score/", 0) == 0) return std::isdigit(static_cast<unsigned char>(file.name[6])) ? 300 : 400;
  for (const auto& [folder, ms] : kByFolder)
    if (file.name.rfind(folder, 0) == 0) return ms;
  return 500;
}

// Every sound of the manifest, spelled as the game spells it: speech mono at 22,050 Hz,
// effects and music stereo at 44,100 Hz, as the data builder makes them.
std::vector<GameFileSpec> BuildList() {
  std::vector<GameFileSpec> files;
  for (const DataFile& file : DataManifest()) {
    // Pictures are not sounds, so they get no entry.
    if (file.kind == DataKind::kPicture) continue;
    std::string gameName = file.name;
    for (char& c : gameName)
      if (c == '/') c = '\\';
    const bool spoken = file.kind == DataKind::kSpeech || file.kind == DataKind::kWord;
    // Speech and word files are mono at 22050 Hz; everything else is stereo at 44100 Hz.
    files.push_back({gameName, FixtureLengthMs(file), spoken ? 1 : 2, spoken ? 22050 : 44100});
  }
  return files;
}

std::string OnDisk(const std::string& name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

void PrintTo(const GameFileSpec& spec, std::ostream* out) { *out << spec.name; }

const std::vector<GameFileSpec>& GameSoundFiles() {
  // A function-local static, so the manifest is walked only on the first call.
  static const std::vector<GameFileSpec> files = BuildList();
  return files;
}

int FixtureDurationMs(const std::string& name) {
  // A linear search by game name, backslashes included; -1 for a name not in the list.
  for (const GameFileSpec& f : GameSoundFiles())
    if (f.name == name) return f.durationMs;
  return -1;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  // Missing parent folders are made first, so a nested game name can be written directly.
  fs::create_directories(fs::path(path).parent_path());
  // trunc replaces any earlier content completely.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file; a file that cannot be opened yields an empty vector.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteToneFile(const std::string& path, int durationMs, int channels, int sampleRate,
                   double frequency) {
  // The product is taken in 64 bits before dividing; for example, 22050 Hz at 300 ms gives 6615
  // frames.
  const size_t frames = static_cast<size_t>(static_cast<int64_t>(sampleRate) * durationMs / 1000);
  std::vector<int16_t> samples(frames * channels);
  // A fixed seed makes the noise identical on every run.
  uint32_t noise = 12345;
  for (size_t i = 0; i < frames; ++i) {
    double v;
    if (frequency > 0) {
      v = 0.25 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate);
    } else {
      // A linear congruential step; the 32-bit wrap-around is part of it.
      noise = noise * 1664525u + 1013904223u;
      // The top 24 bits divided by 2^23 fall in [0, 2), so after subtracting 1 the value lies in
      // [-1, 1) and is scaled to a quarter of full level.
      v = 0.25 * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
    }
    // Every channel of a frame gets the same sample, interleaved frame by frame.
    for (int c = 0; c < channels; ++c) samples[i * channels + c] = static_cast<int16_t>(v * 32767);
  }
  plat::PcmFormat format;
  format.channels = static_cast<uint16_t>(channels);
  format.sampleRate = static_cast<uint32_t>(sampleRate);
  format.bitsPerSample = 16;
  // Bytes per frame: two for each 16-bit channel.
  format.blockAlign = static_cast<uint16_t>(2 * channels);
  // The size is passed in bytes, two per sample.
  const std::vector<uint8_t> file = EncodeSoundFile(format, samples.data(), samples.size() * 2);
  WriteBytes(path, std::vector<unsigned char>(file.begin(), file.end()));
}

FixtureOptions DataFilesOnly() {
  FixtureOptions options;
  options.writeSounds = false;
  return options;
}

namespace {

const char kFolderPrefix[] = "chimebox-test-";

// A new empty folder in parent, named kFolderPrefix and six random letters (as mkdtemp
// makes them, on every system); "" when none can be made.
std::string MakeUniqueFolder(const fs::path& parent) {
  // Seeded once per process from random_device.
  static std::mt19937 random(std::random_device{}());
  const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = kFolderPrefix;
    // The size minus one leaves out the terminating null, so each letter is one of 36.
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    std::error_code error;
    // If the name is taken, create_directory returns false with no error and another name is
    // tried; any real error gives up at once.
    if (fs::create_directory(parent / name, error)) return (parent / name).generic_string();
    if (error) return std::string();
  }
  return std::string();
}

}  // namespace

std::string MakeGameFolder(const FixtureOptions& options) {
  // /dev/shm is used only when inMemory is asked for and that folder exists.
  const fs::path parent = options.inMemory && fs::is_directory("/dev/shm")
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
  const std::string dir = MakeUniqueFolder(parent);
  // Tests cannot run without a folder, so the process stops here.
  if (dir.empty()) std::abort();
  const std::string folder = std::string(dir) + "/";
  double frequency = 300.0;
  for (const GameFileSpec& f : GameSoundFiles()) {
    // The frequency goes up 17 Hz per manifest entry, even for skipped files, so each file keeps
    // the same tone whatever the options leave out.
    frequency += 17.0;
    if (!options.writeSounds || options.missing.count(f.name)) continue;
    auto it = options.durationMs.find(f.name);
    const int ms = it == options.durationMs.end() ? f.durationMs : it->second;
    // The speaker test's sounds are broadband, like the speech they stand for: a pure tone
    // would hide how much louder the near ear hears.
    const bool broadband = f.name.rfind("TestSpk", 0) == 0;
    WriteToneFile(folder + OnDisk(f.name), ms, f.channels, f.sampleRate, broadband ? 0.0 : frequency);
  }
  // An empty best.dat, written even when the sounds are not.
  if (options.writeBestDat) WriteBytes(folder + "best.dat", {});
  return folder;
}

void RemoveGameFolder(const std::string& folder) {
  // Only a folder this fixture made.
  const fs::path path = fs::path(folder).parent_path();
  // Anything without the fixture prefix is left alone.
  if (path.filename().string().rfind(kFolderPrefix, 0) != 0) return;
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace testing_support
