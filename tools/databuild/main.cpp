// chimebox-databuild <output-folder>: makes every file data/manifest.txt lists (the
// recordings the game plays and the pictures its window shows) beside the game's
// executable, after checking that the list holds every sound the game loads.
// chimebox-databuild --icons <folder> <file.ico>: the icon for the desktop's menus, and the
// Windows program's icon.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/game_sound_files.h"
#include "data/manifest.h"
#include "sound/sound_file_format.h"
#include "tools/databuild/music.h"
#include "tools/databuild/pictures.h"
#include "tools/databuild/speech.h"

#ifndef CHIMEBOX_VERSION
#define CHIMEBOX_VERSION "0"
#endif

namespace {

namespace fs = std::filesystem;

// Packs interleaved 16-bit samples into a sound file through EncodeSoundFile, with two bytes per
// channel in each frame, so a stereo frame is 4 bytes. An empty sample list throws before any file
// is opened. The single stream check after the write catches a failed open as well as a failed
// write.
void WriteSound(const fs::path& path, uint16_t channels, uint32_t rate,
                const std::vector<int16_t>& samples) {
  if (samples.empty()) throw std::runtime_error("no sound made for " + path.string());
  plat::PcmFormat format;
  format.channels = channels;
  format.sampleRate = rate;
  format.bitsPerSample = 16;
  format.blockAlign = static_cast<uint16_t>(2 * channels);
  const std::vector<uint8_t> file =
      EncodeSoundFile(format, samples.data(), samples.size() * sizeof(int16_t));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The generators of effects and music, by the name the manifest gives them.
StereoSound Generate(const std::string& generator) {
  // The table is built once, on the first call, by a lambda that runs at once; later calls only
  // look names up. The nested loops make the nine names "cell 1 1" to "cell 3 3", which count from
  // one, and pass indices that count from zero, so "cell 2 3" calls CellSound(1, 2). Each lambda
  // captures row and column by value, so it keeps its own pair after the loop moves on.
  static const std::map<std::string, std::function<StereoSound()>> kGenerators = [] {
    std::map<std::string, std::function<StereoSound()>> g;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        g["cell " + std::to_string(row + 1) + " " + std::to_string(column + 1)] = [=] {
          return CellSound(row, column);
        };
    g["cue"] = CueSound;
    g["move row-left"] = [] { return MoveSound(Move::kRowLeft); };
    g["move row-right"] = [] { return MoveSound(Move::kRowRight); };
    g["move column-up"] = [] { return MoveSound(Move::kColumnUp); };
    g["move column-down"] = [] { return MoveSound(Move::kColumnDown); };
    g["start-signal"] = StartSignal;
    g["stop-signal"] = StopSignal;
    g["level-step"] = LevelStep;
    g["level-end"] = LevelEnd;
    g["menu-loop"] = MenuLoop;
    g["level-loop"] = LevelLoop;
    return g;
  }();
  const auto it = kGenerators.find(generator);
  // An unknown name throws, and main reports it and exits with 1.
  if (it == kGenerators.end()) throw std::runtime_error("no sound is made by '" + generator + "'");
  return it->second();
}

std::string WithVersion(std::string text) {
  const std::string mark = "{version}";
  // Every occurrence is replaced, searching again from the start each time; with the default
  // version, "Chimebox {version}" becomes "Chimebox 0".
  for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), CHIMEBOX_VERSION);
  return text;
}

// A sound the game loads that the list does not make would leave a screen silent for good.
void CheckEveryGameSoundIsListed() {
  // Every absent name is gathered with its owner before anything is thrown, so one run reports all
  // of them rather than only the first.
  std::string missing;
  for (const GameSoundTable& table : GAME_SOUND_TABLES)
    for (int i = 0; i < table.count; ++i)
      if (!FindDataFile(table.names[i])) missing += std::string("\n  ") + table.names[i] + " (" + table.owner + ")";
  if (!missing.empty())
    throw std::runtime_error("data/manifest.txt does not list these sounds the game loads:" + missing);
}

int Build(const fs::path& folder) {
  // The check runs before any file is written, so an incomplete manifest leaves the output folder
  // untouched.
  CheckEveryGameSoundIsListed();
  // One synthesiser serves every speech and word entry in the manifest.
  SpeechSynth speech;
  int sounds = 0;
  int pictures = 0;
  for (const DataFile& file : DataManifest()) {
    const fs::path path = folder / file.name;
    // A manifest name may contain subfolders, and these are created before the file is written.
    fs::create_directories(path.parent_path());
    switch (file.kind) {
      case DataKind::kSpeech:
      case DataKind::kWord:
      {
        const std::string text = WithVersion(file.source);
        const SpeechStyle style = file.kind == DataKind::kWord ? SpeechStyle::kWord : SpeechStyle::kSentence;
        // The recording at pace 1.0 is written under the manifest's own name. Its length in
        // samples is then passed to each of the other rates' Speak calls.
        const std::vector<int16_t> own = speech.Speak(text, style, 1.0);
        WriteSound(path, 1, SPEECH_RATE, own);
        // Rate index 0 is the file just written. Indices 1 to SPEAKING_RATE_COUNT - 1 each add a
        // file named by AtSpeakingRate, so the count grows by SPEAKING_RATE_COUNT for each entry.
        for (int rate = 1; rate < SPEAKING_RATE_COUNT; ++rate) {
          WriteSound(folder / AtSpeakingRate(file.name, rate), 1, SPEECH_RATE,
                     speech.Speak(text, style, SPEAKING_RATES[rate].pace, own.size()));
        }
        sounds += SPEAKING_RATE_COUNT;
        break;
      }
      case DataKind::kEffect:
      case DataKind::kMusic:
        // Effects and music are stereo at MUSIC_RATE. The generator's float samples are clamped
        // and rounded to 16 bits by ToPcm16.
        WriteSound(path, 2, MUSIC_RATE, ToPcm16(Generate(file.source)));
        ++sounds;
        break;
      case DataKind::kPicture:
        // The version is passed on because the about picture prints it.
        WritePicture(path.string(), file.source, CHIMEBOX_VERSION);
        ++pictures;
        break;
    }
  }
  std::printf("chimebox-databuild: %d sounds and %d pictures in %s\n", sounds, pictures,
              folder.string().c_str());
  return 0;
}

}  // namespace

// The desktop's icons, in the icon theme's folders: <size>x<size>/apps/chimebox.png, and
// scalable/apps/chimebox.svg; and the Windows program's, in the sizes Explorer, the
// taskbar and Alt+Tab ask for.
int BuildIcons(const fs::path& folder, const fs::path& ico) {
  // Each PNG goes to <folder>/<size>x<size>/apps, and the folder is created first, so 48 gives
  // 48x48/apps/chimebox.png.
  for (int size : {48, 128}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    fs::create_directories(folder / name / "apps");
    WriteIconPng((folder / name / "apps" / "chimebox.png").string(), size);
  }
  fs::create_directories(folder / "scalable" / "apps");
  WriteIconSvg((folder / "scalable" / "apps" / "chimebox.svg").string());
  // A bare file name has no parent folder to create.
  if (ico.has_parent_path()) fs::create_directories(ico.parent_path());
  WriteIconIco(ico.string(), {16, 24, 32, 48, 256});
  return 0;
}

int main(int argc, char** argv) {
  // The icon mode needs exactly three arguments, the first being "--icons". Any other call with
  // one argument is taken as a data build.
  const bool icons = argc == 4 && std::string(argv[1]) == "--icons";
  if (argc != 2 && !icons) {
    std::fprintf(stderr, "usage: %s <output-folder>\n       %s --icons <icon-theme-folder> <file.ico>\n", argv[0], argv[0]);
    // A usage error exits with 2, which keeps it apart from the 1 that a failed build returns.
    return 2;
  }
  try {
    // The argv strings convert to fs::path implicitly. Every failure that either builder throws as
    // a std::exception is reported on one line.
    return icons ? BuildIcons(argv[2], argv[3]) : Build(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "chimebox-databuild: %s\n", e.what());
    return 1;
  }
}
