/*
 * Runs the whole game on the virtual platform against a fixture folder. The constructor makes the
 * folder, resets all game state, points the platform's executable path into the folder and
 * installs the platform as the global one. The destructor undoes this in reverse: it closes the
 * window, removes the global pointer and deletes the folder. The query methods all read the
 * platform's log of sound starts and message boxes.
 */
#include "tests/support/scenario.h"

#include "state/game_state.h"

namespace testing_support {

Scenario::Scenario(const FixtureOptions& options) : folder(MakeGameFolder(options)) {
  // State is reset before the platform is installed, so nothing left over from an earlier scenario
  // carries into this one.
  ResetAllState();
  // The executable path lies inside the folder, so the game finds its data beside it.
  vp.SetExecutablePath(folder + "chimebox");
  vp.SetHrtfTablePath(CHIMEBOX_HRTF_TABLE);
  plat::g_platform = &vp;
}

Scenario::~Scenario() {
  // The window is closed while the platform is still installed, before g_platform is cleared.
  m_dlg.Close();
  plat::g_platform = nullptr;
  RemoveGameFolder(folder);
}

void Scenario::Start() { m_dlg.OnInitDialog(); }

bool Scenario::RunUntil(uint64_t ms) { return m_dlg.PumpUntil(ms); }

void Scenario::RunToEnd() {
  vp.SetCloseWhenScriptEnds(true);
  // Pumps until PumpUntil returns false, which it does once the window has closed; the script's
  // end closes it.
  while (m_dlg.PumpUntil(plat::VirtualPlatform::kForever)) {
  }
}

std::vector<Heard> Scenario::Starts() const {
  std::vector<Heard> out;
  for (const plat::LogEntry& e : vp.Log())
    if (e.op == "play" || e.op == "loop") out.push_back(Heard{e.ms, e.name, e.op == "loop", e.a});
  return out;
}

std::vector<std::string> Scenario::StartedNames(uint64_t fromMs, uint64_t toMs) const {
  std::vector<std::string> out;
  for (const Heard& h : Starts())
    if (h.ms >= fromMs && h.ms <= toMs) out.push_back(h.name);
  return out;
}

int64_t Scenario::FirstStart(const std::string& name, uint64_t fromMs) const {
  for (const Heard& h : Starts())
    if (h.name == name && h.ms >= fromMs) return static_cast<int64_t>(h.ms);
  return -1;
}

int Scenario::CountStarts(const std::string& name) const {
  int n = 0;
  for (const Heard& h : Starts()) n += h.name == name;
  return n;
}

std::vector<std::string> Scenario::MessageBoxes() const {
  std::vector<std::string> out;
  for (const plat::LogEntry& e : vp.LogOf("messagebox")) out.push_back(e.name);
  return out;
}

Scenario& FuzzGameWithFile(const std::string& fileName, const uint8_t* data, size_t size) {
  // A static local, so a single game and folder serve every fuzz input in the process; the lambda
  // builds its options: data files only, in memory, no best.dat.
  static Scenario game([] {
    FixtureOptions options = DataFilesOnly();
    options.inMemory = true;
    options.writeBestDat = false;
    return options;
  }());
  // The log is emptied and g_programFolder set again for each input, so earlier inputs leave no
  // trace.
  game.vp.ClearLog();
  g_programFolder = game.folder;
  WriteBytes(game.folder + fileName, std::vector<unsigned char>(data, data + size));
  return game;
}

std::vector<std::string> Scenario::StartedNamesExcept(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& name : StartedNames())
    if (name.rfind(prefix, 0) != 0) out.push_back(name);
  return out;
}

bool ScreenState::operator==(const ScreenState& o) const {
  return mode == o.mode && menuItem == o.menuItem && learnItem == o.learnItem &&
         bestCursor == o.bestCursor && cursorRow == o.cursorRow && cursorColumn == o.cursorColumn &&
         moveMode == o.moveMode && board == o.board;
}

ScreenState CurrentScreenState() {
  ScreenState s{g_mode, g_menuItem, g_learnItem, g_bestCursor, g_cursorRow, g_cursorColumn, g_moveMode, {}};
  // The board is flattened row by row, so operator== compares every square.
  for (const auto& row : g_board) s.board.insert(s.board.end(), std::begin(row), std::end(row));
  return s;
}

// The board is not printed, only the scalar fields.
void PrintTo(const ScreenState& s, std::ostream* out) {
  *out << "mode " << s.mode << ", menu " << s.menuItem << ", learn " << s.learnItem << ", best "
       << s.bestCursor << ", cursor " << s.cursorRow << "/" << s.cursorColumn << ", move " << s.moveMode;
}

}  // namespace testing_support
