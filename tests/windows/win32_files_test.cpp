// The Windows file layer: UTF-8 names inside, UTF-16 at the system call, so a game folder
// named in any script works; files are only ever written in place.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/win32/utf16.h"

namespace {

using plat::SystemReadFileHead;
using plat::SystemWriteFileHead;

// Fixture files are made and read with the wide calls directly, apart from the code under
// test.
void WriteWide(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // ASSERT_ in a void helper ends only the helper, not the test.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
  CloseHandle(h);
}

std::string ReadWide(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // A marker that no test writes as content, for a file that is missing.
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  // A single read of at most 64 KiB, then trimmed to the bytes actually read.
  std::string bytes(1 << 16, '\0');
  DWORD got = 0;
  ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(h);
  bytes.resize(got);
  return bytes;
}

std::string Utf8(const std::wstring& text) { return plat::Utf16ToUtf8(text); }

TEST(Utf16, RoundTripsEveryScriptAndRefusesMalformedUtf8) {
  const std::wstring good[] = {
      L"",
      L"Chimebox",
      L"C:\\Users\\Zo\u00eb\\Bureau\\jeux d'\u00e9t\u00e9",
      L"\u0416\u0443\u043a \u65e5\u672c\u8a9e \u0639\u0631\u0628\u064a",
      L"\U0001F3B5 notes",  // outside the basic plane: a surrogate pair
  };
  for (const std::wstring& text : good) {
    std::wstring back;
    // Each string must survive UTF-16 to UTF-8 and back unchanged.
    ASSERT_TRUE(plat::Utf8ToUtf16(Utf8(text), &back));
    EXPECT_EQ(back, text);
  }
  EXPECT_EQ(Utf8(L"\u00e9"), "\xc3\xa9");
  // A character outside the basic plane, stored as a surrogate pair in UTF-16, must become one
  // four-byte UTF-8 sequence.
  EXPECT_EQ(Utf8(L"\U0001F3B5"), "\xf0\x9f\x8e\xb5");

  // A lone continuation byte, a two-byte and a three-byte sequence each cut short, an overlong
  // encoding, an encoded surrogate, and a byte never valid in UTF-8.
  const std::string bad[] = {"\x80", "a\xc3", "\xc0\xaf", "\xe2\x82", "\xed\xa0\x80", "\xff"};
  for (const std::string& text : bad) {
    std::wstring out = L"stale";
    EXPECT_FALSE(plat::Utf8ToUtf16(text, &out)) << testing::PrintToString(text);
    // Failure also empties the output, even when it held something before.
    EXPECT_TRUE(out.empty());
  }
}

// A game folder whose name mixes scripts and blanks, as a player may unzip into.
class Win32FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    // The process id makes the name unique for each test process.
    folderW_ = std::wstring(temp) + L"chimebox \u00c9t\u00e9 \u0416\u0443\u043a \u65e5\u672c " +
               std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folderW_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folderW_ + L"\\Menu").c_str(), nullptr));
    // Inside the game: UTF-8 and '/' separators, as the executable's path is given.
    folder_ = plat::ResolveGamePath(Utf8(folderW_).c_str()) + "/";
  }
  void TearDown() override {
    // Every file any test here may create; deleting one that does not exist simply fails.
    for (const wchar_t* name : {L"\\Menu\\Arrows.vgz", L"\\best.dat", L"\\Réglages\\Жук\\settings.ini"}) {
      // The read-only attribute, set by one test, is cleared first, or the delete would fail.
      SetFileAttributesW((folderW_ + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW((folderW_ + name).c_str());
    }
    // Folders are removed innermost first, since RemoveDirectoryW removes only empty ones.
    RemoveDirectoryW((folderW_ + L"\\Réglages\\Жук").c_str());
    RemoveDirectoryW((folderW_ + L"\\Réglages").c_str());
    RemoveDirectoryW((folderW_ + L"\\Menu").c_str());
    RemoveDirectoryW(folderW_.c_str());
  }

  std::wstring folderW_;
  std::string folder_;
};

TEST_F(Win32FilesTest, AGameNameIsFoundInANonAsciiFolderWhateverItsCaseAndSeparators) {
  WriteWide(folderW_ + L"\\Menu\\Arrows.vgz", "RIFF-ish bytes");
  // The file on disk is "Menu\Arrows.vgz"; each spelling differs from it in case or separator.
  for (const char* name : {"menu\\arrows.vgz", "MENU\\ARROWS.VGZ", "Menu/Arrows.vgz"}) {
    char buffer[64] = {};
    // The buffer starts zeroed, so the 14 bytes read form a terminated string.
    EXPECT_EQ(SystemReadFileHead((folder_ + name).c_str(), buffer, sizeof buffer), 14) << name;
    EXPECT_EQ(std::string(buffer), "RIFF-ish bytes") << name;
    char head[4] = {};
    // The read stops at the buffer size: 4 of the 14 bytes.
    EXPECT_EQ(SystemReadFileHead((folder_ + name).c_str(), head, sizeof head), 4) << name;
  }
  // The program's own data file (the HRTF table) is opened the same way.
  std::FILE* f = plat::SystemOpenFile(folder_ + "menu\\arrows.vgz", "rb");
  ASSERT_NE(f, nullptr);
  char first = 0;
  EXPECT_EQ(std::fread(&first, 1, 1, f), 1u);
  EXPECT_EQ(first, 'R');
  std::fclose(f);
}

TEST_F(Win32FilesTest, WhatIsNotAReadableFileReadsAsMinusOne) {
  char buffer[16];
  // None of these is a readable file: a missing file, a folder, a device, an invalid UTF-8 name
  // and an empty path.
  const std::string cases[] = {
      folder_ + "menu\\missing.vgz",
      folder_ + "menu",        // a folder
      "NUL",                   // a device
      folder_ + "bad\xc3name", // not UTF-8: names no file
      "",
  };
  for (const std::string& path : cases)
    EXPECT_EQ(SystemReadFileHead(path.c_str(), buffer, sizeof buffer), -1) << path;
}

TEST_F(Win32FilesTest, WritesInPlaceNeverCreatingNorTruncating) {
  const std::wstring best = folderW_ + L"\\best.dat";
  WriteWide(best, "0123456789");
  // The name's case differs from the file on disk; only the first 4 bytes are replaced and the
  // rest of "0123456789" stays.
  EXPECT_TRUE(SystemWriteFileHead((folder_ + "BEST.DAT").c_str(), "abcd", 4));
  EXPECT_EQ(ReadWide(best), "abcd456789");
  // A write longer than the file extends it.
  EXPECT_TRUE(SystemWriteFileHead((folder_ + "best.dat").c_str(), "ABCDEFGHIJKL", 12));
  EXPECT_EQ(ReadWide(best), "ABCDEFGHIJKL");

  // A file that does not exist is not created.
  EXPECT_FALSE(SystemWriteFileHead((folder_ + "config.dat").c_str(), "x", 1));
  EXPECT_EQ(GetFileAttributesW((folderW_ + L"\\config.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32FilesTest, AReadOnlyBestDatIsKeptAsItIs) {
  const std::wstring best = folderW_ + L"\\best.dat";
  WriteWide(best, "scores kept");
  ASSERT_TRUE(SetFileAttributesW(best.c_str(), FILE_ATTRIBUTE_READONLY));
  // Writing fails and the content stays, while reading still works below.
  EXPECT_FALSE(SystemWriteFileHead((folder_ + "best.dat").c_str(), "lost", 4));
  EXPECT_EQ(ReadWide(best), "scores kept");
  char buffer[32] = {};
  EXPECT_EQ(SystemReadFileHead((folder_ + "best.dat").c_str(), buffer, sizeof buffer), 11);
}

// The player's settings: replaced whole through a new file renamed over the old, in
// folders made on the way.
TEST_F(Win32FilesTest, SettingsAreReplacedWholeInFoldersMadeOnTheWay) {
  // The same folders as pathW, spelled in UTF-8 bytes with '/' separators.
  const std::string path = folder_ + "R\xc3\xa9glages/\xd0\x96\xd1\x83\xd0\xba/settings.ini";
  const std::wstring pathW = folderW_ + L"\\Réglages\\Жук\\settings.ini";
  std::string text = "stale";
  // Neither the file nor its folders exist yet.
  EXPECT_FALSE(plat::SystemReadWholeFile(path, &text, 100));

  ASSERT_TRUE(plat::SystemReplaceFile(path, "speech=-600\nmusic=-1200\n"));
  // Shorter than the first content, so a leftover tail would show.
  ASSERT_TRUE(plat::SystemReplaceFile(path, "speech=0\n"));  // shorter: nothing of the old left
  EXPECT_EQ(ReadWide(pathW), "speech=0\n");
  // No ".new" file is left beside the settings.
  EXPECT_EQ(GetFileAttributesW((pathW + L".new").c_str()), INVALID_FILE_ATTRIBUTES);

  ASSERT_TRUE(plat::SystemReadWholeFile(path, &text, 100));
  EXPECT_EQ(text, "speech=0\n");
  // The limit cuts the text to its first 6 bytes.
  ASSERT_TRUE(plat::SystemReadWholeFile(path, &text, 6));
  EXPECT_EQ(text, "speech");
  EXPECT_FALSE(plat::SystemReadWholeFile(folder_ + "Menu", &text, 100));  // a folder
}

// The settings, and an installed game's best.dat and config.dat beside them.
TEST(Win32PlayerFolders, AreChimeboxInThePlayersRoamingApplicationData) {
  wchar_t appData[MAX_PATH + 1] = {};
  // The length is compared rather than the text; 0 means the variable is not set.
  ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH + 1), 0u);
  const std::string folder = plat::ResolveGamePath(Utf8(appData).c_str()) + "/Chimebox/";
  const std::pair<std::string, std::string> cases[] = {
      {plat::SystemSettingsPath(), folder + "settings.ini"},
      {plat::SystemPlayerDataFolder(), folder},
      {plat::SystemPlayerConfigFolder(), folder},
  };
  // Taken by value, so lowercasing changes only these copies.
  for (auto [path, expected] : cases) {
    // Both sides are lowercased, since the two paths may differ in case.
    for (std::string* s : {&path, &expected})
      for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(path, expected);
  }
}

TEST(Win32ExecutablePath, IsTheRunningProgramWithForwardSlashes) {
  const std::string exe = plat::SystemExecutablePath();
  ASSERT_FALSE(exe.empty());
  // Backslashes have all been turned into '/'.
  EXPECT_EQ(exe.find('\\'), std::string::npos) << exe;
  const size_t slash = exe.rfind('/');
  ASSERT_NE(slash, std::string::npos) << exe;
  std::string name = exe.substr(slash + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(name, "win32_files_tests.exe");
  char mz[2] = {};
  // Every Windows executable begins with the two bytes "MZ".
  EXPECT_EQ(SystemReadFileHead(exe.c_str(), mz, sizeof mz), 2);
  EXPECT_EQ(std::string(mz, 2), "MZ");
}

}  // namespace
