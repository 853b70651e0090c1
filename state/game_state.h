// Every global of the game, grouped by how long it lives, each group with the one place
// that wipes it. All of it belongs to the game thread.
//
// A group is a table: one line a global, giving its type, name, array extent (empty for
// none) and the value it starts with. The table declares the globals here, defines them in
// game_state.cpp and is what the group's reset puts back, so adding a global to a group is
// one line in its table. Comments inside a table are C comments: the table is a macro.
//
// The layers below the screens (sound/) read this header too; it includes nothing of the
// game's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/audio_device.h"

typedef plat::VoiceId SoundBuffer;         // a mixer voice holding one whole sound; 0: none
typedef plat::VoiceId SoundBuffer3D;       // the positional side of a positional sound
typedef plat::ListenerId SoundListener3D;  // 0: none

class CMainDlg;

// Screen modes: which handlers receive keys and ticks. No other value is ever stored.
enum : int32_t {
  MODE_INTRO = 0,          // the introduction plays
  MODE_MENU = 1,           // the spoken main menu
  MODE_SPEAKER_TEST = 4,   // the positional speaker test runs
  MODE_LEARN = 5,          // the player learns the game's sounds
  MODE_FINAL_SCORE = 6,    // the last score is spoken
  MODE_BEST_SCORES = 7,    // the best-score table is walked
  MODE_SEND_SCORE = 8,     // the score submission asks for Y or N
  MODE_LEVEL_END = 10,     // the game-over announcement plays
  MODE_LEVEL = 100,        // a level is played
};

// The sizes of the tables below; each screen's header names the slots.
constexpr size_t SOUND_FILE_BUFFER_SIZE = 10000000;  // ten million, as the files were sized for
constexpr int MENU_SOUND_COUNT = 12;
constexpr int SCORE_SOUND_COUNT = 38;
constexpr int SAY_SEQUENCE_LENGTH = 20;
constexpr int BEST_TABLE_SIZE = 11;
constexpr int LEARN_SOUND_COUNT = 17;
constexpr int SEND_SOUND_COUNT = 3;
constexpr int SPEAKER_TEST_CHANNELS = 4;
constexpr int LEVEL_SOUND_COUNT = 17;
constexpr int BOARD_SIZE = 3;
constexpr int LEVEL_KEY_SOUND_COUNT = 3;
constexpr int HELP_SOUND_COUNT = 9;  // one for each screen

// Says again what the game said last (F2), as the screen that said it would.
typedef void (*RepeatFunction)();

constexpr int RATE_KEY_SOUND_COUNT = 3;  // one name a speaking rate

// A spoken sound's handle outlives a change of the speaking rate: the voice behind it is
// read again at the new rate the next time it starts.
struct SpokenSound {
  std::string name;       // the game's name, at the voice's own pace
  int32_t rate = 0;       // the speaking rate the voice was read at
  plat::VoiceId voice = 0;
  bool positional = false;
  // Where the game put a positional one, given again to a new voice.
  float minDistance = -1;  // below 0: never set
  bool placed = false;
  float x = 0, y = 0, z = 0;
};
typedef std::map<SoundBuffer, SpokenSound> SpokenSoundTable;

struct SpeakerTestChannel {
  SoundBuffer sound = 0;
  SoundBuffer3D position = 0;
};

// Every sound in its home cell: sound n at row (n - 2) / 3, column (n - 2) % 3.
#define CHIMEBOX_HOME_BOARD {{2, 3, 4}, {5, 6, 7}, {8, 9, 10}}

// ---- For the whole run ------------------------------------------------------------------
// Set by start-up (InitPaths, the two start-up stages) and by the screens as they hand over
// from one to the next. A run starts with them as written here and nothing wipes them while
// it lasts; ResetRunState() gives a second run in one process (tests, tools) the same start.
#define CHIMEBOX_RUN_STATE(X)                                                               \
  X(int32_t, g_mode, , MODE_INTRO)                                                          \
  X(int32_t, g_tickEnabled, , 0)         /* 0: no tick handler runs; keys still dispatch */ \
  X(std::string, g_programFolder, , {})  /* the data's folder, ending in the separator */   \
  /* An installed game's data is read-only: best.dat and config.dat are then the player's, \
     in these folders ("": the system names none, and nothing is kept). A portable game  \
     keeps them beside its data. */                                                         \
  X(bool, g_installed, , false)                                                             \
  X(std::string, g_playerDataFolder, , {})                                                  \
  X(std::string, g_playerConfigFolder, , {})                                                \
  X(bool, g_windowReady, , false)        /* the window exists and the first stage succeeded */ \
  X(bool, g_introStarted, , false)       /* start-up or the first paint began the intro */  \
  X(bool, g_startupDone, , false)        /* the second stage completed */                   \
  X(CMainDlg*, g_mainWindow, , nullptr)  /* null until the first start-up stage succeeds */ \
  /* The score of the last level: 0 before any level, from the start of every level, and  \
     after an abandoned one. */                                                             \
  X(int32_t, g_lastScore, , 0)                                                              \
  X(int32_t, g_menuItem, , 0)            /* the menu's entry, kept while other screens run */ \
  X(uint32_t, g_randomState, , 1)        /* the shuffle's generator, seeded at start-up */  \
  /* The player's own levels, hundredths of a dB from the game's (VOLUME_SILENT: off), read \
     from the settings file at start-up and changed by the level keys; the file's lines    \
     the game does not read, kept to be written back. */                                   \
  X(int32_t, g_musicLevel, , 0)                                                             \
  X(int32_t, g_masterLevel, , 0)                                                            \
  X(int32_t, g_speakingRate, , 0)        /* SPEAKING_RATES index, from the settings file */ \
  X(std::string, g_settingsKept, , {})                                                      \
  /* What F2 repeats: set by whatever spoke last, null until anything has spoken. */       \
  X(RepeatFunction, g_repeatLast, , nullptr)                                                \
  X(int, g_helpShown, , -1)  /* the screen whose help F1 spoke last */                      \
  X(int, g_placeSaid, , -1)  /* the place the score server gave, as last said */            \
  X(int32_t, g_heldLevelTicks, , 0)  /* the level's ticks held while F1 or F2 was heard */ \
  X(size_t, g_soundFileBytes, , 0)       /* how much of g_soundFileBuffer the last read gave */

// The last sound file read, head restored; bytes past g_soundFileBytes keep what an earlier,
// longer file left there. Loaders copy what they need before the next read. Whole run, never
// wiped: g_soundFileBytes says what of it counts.
extern uint8_t g_soundFileBuffer[SOUND_FILE_BUFFER_SIZE];

// ---- From start-up to shut-down ---------------------------------------------------------
// Made by the second start-up stage (the sound device, the menu's and the score words'
// sounds, the controller) and released by OnDestroy as the window goes; ResetDeviceState()
// forgets them without releasing anything.
#define CHIMEBOX_DEVICE_STATE(X)                                                            \
  X(plat::AudioDevice*, g_soundDevice, , nullptr)                                           \
  X(std::set<plat::VoiceId>, g_positionalSounds, , {})  /* voices made by LoadSound3D */    \
  X(SoundBuffer, g_menuSounds, [MENU_SOUND_COUNT], {})                                      \
  X(SoundBuffer, g_scoreSounds, [SCORE_SOUND_COUNT], {})                                    \
  X(SoundBuffer, g_levelKeySounds, [LEVEL_KEY_SOUND_COUNT], {}) /* loaded at the first use */ \
  X(SoundBuffer, g_rateKeySounds, [RATE_KEY_SOUND_COUNT], {})   /* loaded at the first use */ \
  X(SpokenSoundTable, g_spokenSounds, , {})  /* every loaded spoken sound, by handle */     \
  X(std::set<plat::VoiceId>, g_musicSounds, , {})  /* voices of the music category */       \
  X(std::set<plat::VoiceId>, g_speechSounds, , {}) /* voices of the speech category */      \
  X(SoundBuffer, g_helpSounds, [HELP_SOUND_COUNT], {})  /* loaded at the first F1 */         \
  /* The sounds started while the noting was on (the help's or a repeat's), released ones \
     forgotten: the screens' ticks wait while one plays. */                                 \
  X(bool, g_notingStarts, , false)                                                          \
  X(std::set<SoundBuffer>, g_notedSounds, , {})                                             \
  X(bool, g_controllerEnabled, , false)  /* a controller is set up and polled every tick */ \
  X(uint32_t, g_controllerKeysHeld, , 0)   /* one bit per mapped key it holds down */      \
  X(uint32_t, g_controllerStickHeld, , 0)  /* one bit per arrow the stick alone would hold */ \
  X(int, g_controllerRepeatVk, , 0)        /* the direction that repeats; 0 for none */    \
  X(uint64_t, g_controllerRepeatAtMs, , 0) /* when it repeats next */

// ---- Per screen -------------------------------------------------------------------------
// Set by a screen's start operation and released by the key or tick that leaves it; only
// one screen runs at a time. ResetScreenState() forgets every screen's state.
#define CHIMEBOX_SCREEN_STATE(X)                                                            \
  /* The introduction, from start-up to the key or tick that ends it; the farewell          \
     while it plays. */                                                                     \
  X(SoundBuffer, g_introSound, , 0)                                                         \
  X(SoundBuffer, g_exitSound, , 0)                                                          \
  /* The speaker test, while it runs. */                                                    \
  X(SpeakerTestChannel, g_speakerTest, [SPEAKER_TEST_CHANNELS], {})                         \
  /* The learn screen, from StartLearn to the key that leaves it. */                        \
  X(SoundBuffer, g_learnSounds, [LEARN_SOUND_COUNT], {})                                    \
  X(int32_t, g_learnItem, , 0)                                                              \
  /* The score screens: the table is read again from best.dat at every visit of the best  \
     scores and at every won level; the word list is rebuilt for every entry spoken. */     \
  X(int32_t, g_bestScores, [BEST_TABLE_SIZE], {})                                           \
  X(int32_t, g_bestLastIndex, , 0)                                                          \
  X(int32_t, g_bestCursor, , 0)                                                             \
  X(int32_t, g_saySequence, [SAY_SEQUENCE_LENGTH], {})                                      \
  X(int32_t, g_sayPosition, , 0)                                                            \
  /* Score submission, from StartSendScore to the key that leaves it. The address is      \
     rebuilt from config.dat on every Y and afterwards holds the last one requested. */     \
  X(SoundBuffer, g_sendSounds, [SEND_SOUND_COUNT], {})                                      \
  X(std::string, g_scoreUrl, , {})                                                          \
  /* The end of a level, while the game-over announcement plays. */                         \
  X(SoundBuffer, g_gameOverSound, , 0)

// ---- Per level --------------------------------------------------------------------------
// Set by StartLevel and the level's keys and tick; the sounds are released when the level
// is won or abandoned. The board stays as the last level left it until the next one starts.
// ResetLevelState() puts the board home and forgets the rest.
#define CHIMEBOX_LEVEL_STATE(X)                                                             \
  X(SoundBuffer, g_levelSounds, [LEVEL_SOUND_COUNT], {})                                    \
  X(SoundListener3D, g_levelListener, , 0)                                                  \
  X(int32_t, g_levelRunning, , 0)  /* the clock runs */                                     \
  X(uint8_t, g_moveMode, , 0)      /* Control is held while the clock runs: arrows rotate */ \
  X(int32_t, g_levelTicks, , 0)    /* tenths of a second on the clock */                    \
  X(int32_t, g_board, [BOARD_SIZE][BOARD_SIZE], CHIMEBOX_HOME_BOARD)  /* [row][column] */   \
  X(int32_t, g_cursorRow, , 0)                                                              \
  X(int32_t, g_cursorColumn, , 0)

#define CHIMEBOX_DECLARE_STATE(type, name, extent, initial) extern type name extent;
CHIMEBOX_RUN_STATE(CHIMEBOX_DECLARE_STATE)
CHIMEBOX_DEVICE_STATE(CHIMEBOX_DECLARE_STATE)
CHIMEBOX_SCREEN_STATE(CHIMEBOX_DECLARE_STATE)
CHIMEBOX_LEVEL_STATE(CHIMEBOX_DECLARE_STATE)
#undef CHIMEBOX_DECLARE_STATE

void ResetRunState();
void ResetDeviceState();
void ResetScreenState();
void ResetLevelState();
// All four: the state of a process that has just started.
void ResetAllState();
