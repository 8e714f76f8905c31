// The release archive as a user gets it: unpacked (by the test fixture) into
// an empty folder, its four files, their checksums, a readme that names what
// the library really shows, and the unpacked library working in a host. Also
// the library's reproducible bytes: no time stamp, no build path.
#include "tests/e2e/DialogDriver.h"
#include "tests/e2e/PluginHarness.h"

#include <gtest/gtest.h>

#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using testing_support::FindChild;
using testing_support::ModalScript;
using testing_support::PumpMessages;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WindowText;

namespace {

// Where the fixture unpacked build/dist/Parcelon-<release>.zip.
std::string Unpacked() { return testing_support::ProgramDir() + "..\\release-check\\"; }

std::string Sha256Hex(const std::string &bytes) {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  std::string hex;
  if (CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
    if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
      BYTE digest[32];
      DWORD size = sizeof digest;
      if (CryptHashData(hash, reinterpret_cast<const BYTE *>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
          CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
        char two[3];
        for (DWORD i = 0; i < size; ++i) {
          snprintf(two, sizeof two, "%02x", digest[i]);
          hex += two;
        }
      }
      CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
  }
  return hex;
}

// The names of the files directly in `dir`.
std::set<std::string> FilesIn(const std::string &dir) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((dir + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE)
    return names;
  do {
    if (strcmp(found.cFileName, ".") && strcmp(found.cFileName, ".."))
      names.insert(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t at = 0, end;
  while ((end = text.find("\r\n", at)) != std::string::npos) {
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  if (at < text.size())
    lines.push_back(text.substr(at));
  return lines;
}

// A caption as the user reads it: "&" marks the underlined letter.
std::string Shown(std::string caption) {
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  return caption;
}

// The captions of every button-class child (buttons, check boxes, radio
// buttons) of a dialog.
std::vector<std::string> ButtonCaptions(HWND dialog) {
  std::vector<std::string> captions;
  for (HWND c = FindWindowExA(dialog, nullptr, "Button", nullptr); c; c = FindWindowExA(dialog, c, "Button", nullptr))
    if (!WindowText(c).empty())
      captions.push_back(Shown(WindowText(c)));
  return captions;
}

// Everything the unpacked library shows a user, read from the library
// itself: the menu item, both dialogs with their controls, the message of a
// refused settings write, and the version it tells the host.
struct ShownTexts {
  std::string MenuItem;
  std::vector<std::string> Dialogs; // captions of the dialogs and their controls
  std::string WriteRefused;         // the message box's text
  std::string Version;              // from the plug-in information
};

ShownTexts ReadWhatTheLibraryShows() {
  ShownTexts shown;
  PluginCopy plugin("Parcelon.dll", Unpacked() + "Parcelon.dll");

  HMENU menu = CreatePopupMenu();
  plugin.MenuInit(menu, 1);
  char item[256] = "";
  GetMenuStringA(menu, 0, item, sizeof item, MF_BYPOSITION);
  DestroyMenu(menu);
  shown.MenuItem = Shown(item);

  TempDir data("data");
  testing_support::MakeDirs(data / "box.mb\\folder");
  fakehost::Host().DataFolder = data.Path();
  for (const char *caption : {driver::SelectCaption, driver::SetupCaption}) {
    ModalScript script;
    script.OnWindow(caption, [&](HWND dialog) {
      shown.Dialogs.push_back(WindowText(dialog));
      for (const std::string &c : ButtonCaptions(dialog))
        shown.Dialogs.push_back(c);
      driver::Click(driver::Button(dialog, driver::CancelCaption));
    });
    script.Start();
    if (caption == driver::SelectCaption)
      plugin.RunCommand();
    else
      plugin.PlugInSetup();
    EXPECT_TRUE(script.Done()) << caption;
    EXPECT_FALSE(script.TimedOut()) << caption;
    PumpMessages();
  }

  // A folder where the settings file should be makes every write fail.
  DeleteFileA(plugin.IniPath().c_str());
  CreateDirectoryA(plugin.IniPath().c_str(), nullptr);
  ModalScript script;
  script.OnWindow(driver::SetupCaption, [](HWND dialog) { driver::Click(driver::Button(dialog, "OK")); });
  script.Then([&] {
    HWND box = driver::FindMessageBox();
    if (!box)
      return false;
    shown.WriteRefused = driver::MessageBoxText(box);
    driver::Click(FindWindowExA(box, nullptr, "Button", nullptr));
    return true;
  });
  script.Start();
  plugin.PlugInSetup();
  EXPECT_TRUE(script.Done());
  PumpMessages();
  RemoveDirectoryA(plugin.IniPath().c_str());

  char info[320] = {};
  plugin.PlugInInfo(info);
  shown.Version = info + 160;
  return shown;
}

} // namespace

TEST(Release, TheArchiveHoldsTheFourFilesAndTheirChecksums) {
  const std::string dir = Unpacked();
  EXPECT_EQ((std::set<std::string>{"LICENSE.txt", "Parcelon.dll", "SHA256SUMS.txt", "readme.txt"}), FilesIn(dir));

  // One line per other file, "<sha-256>  <name>", each matching the file.
  const std::vector<std::string> lines = Lines(ReadFile(dir + "SHA256SUMS.txt"));
  std::set<std::string> listed;
  for (const std::string &line : lines) {
    ASSERT_GT(line.size(), 66u) << line;
    ASSERT_EQ("  ", line.substr(64, 2)) << line;
    const std::string name = line.substr(66);
    listed.insert(name);
    const std::string bytes = ReadFile(dir + name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(Sha256Hex(bytes), line.substr(0, 64)) << name;
  }
  EXPECT_EQ((std::set<std::string>{"LICENSE.txt", "Parcelon.dll", "readme.txt"}), listed);

  // The library in the archive is the one this build made.
  EXPECT_EQ(ReadFile(testing_support::ProgramDir() + "Parcelon.dll"), ReadFile(dir + "Parcelon.dll"));
  const std::string license = ReadFile(dir + "LICENSE.txt");
  EXPECT_NE(std::string::npos, license.find("MIT License\r\n"));
  EXPECT_NE(std::string::npos, license.find("the Parcelon authors"));
}

TEST(Release, TheReadmeIsShiftJisWithCrlfAndNamesWhatTheLibraryShows) {
  const std::string readme = ReadFile(Unpacked() + "readme.txt");
  ASSERT_FALSE(readme.empty());
  // Decodes as code page 932, strictly.
  EXPECT_GT(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, readme.data(), static_cast<int>(readme.size()), nullptr, 0),
            0);
  // CRLF only: no lone CR, no lone LF.
  for (size_t i = 0; i < readme.size(); ++i) {
    if (readme[i] == '\n') {
      ASSERT_TRUE(i > 0 && readme[i - 1] == '\r') << "a bare LF at byte " << i;
    }
    if (readme[i] == '\r') {
      ASSERT_TRUE(i + 1 < readme.size() && readme[i + 1] == '\n') << "a bare CR at byte " << i;
    }
  }

  const ShownTexts shown = ReadWhatTheLibraryShows();
  std::vector<std::string> named = {"Parcelon.dll", "Parcelon.ini", "LICENSE.txt", "SHA256SUMS.txt", shown.MenuItem};
  for (const std::string &text : shown.Dialogs)
    named.push_back(text);
  // The refused write's message, from the file's own name on.
  const size_t name = shown.WriteRefused.rfind('\\');
  ASSERT_NE(std::string::npos, name) << shown.WriteRefused;
  named.push_back(shown.WriteRefused.substr(name + 1));
  named.push_back("Version " + shown.Version);
  // Every section and key of the settings file.
  for (const char *key : {"[Window]", "[Current]", "[Menu]", "Top", "Left", "Height", "Width", "Mode", "Folder",
                          "MList", "MListTop", "MView", "MViewTop"})
    named.push_back(key);
  // The folder dialog: its caption and 3 buttons; the setup: its caption,
  // 3 check boxes, 2 x 2 options, OK and Cancel.
  ASSERT_EQ(14u, shown.Dialogs.size());

  for (const std::string &text : named) {
    if (text.rfind("Version ", 0) == 0) {
      EXPECT_NE(std::string::npos, readme.find("Parcelon " + text.substr(8) + "\r\n")) << "the readme's title";
    } else {
      EXPECT_NE(std::string::npos, readme.find(text)) << "the readme does not name: " << text;
    }
  }
}

TEST(Release, TheUnpackedLibraryLoadsIntoAHostAndRuns) {
  PluginCopy plugin("Parcelon.dll", Unpacked() + "Parcelon.dll");
  for (const char *name : {"LVC_OnStart", "LVC_OnExit", "LVC_OnMenuInit", "LVC_OnOpenFolder", "LVC_OnOpenMail",
                           "LVC_OnEveryMinute", "LVC_OnOpenCompose", "LVC_OnOutgoing", "LVC_OnKeyDispatch",
                           "LVC_OnRetrieve", "LVC_OnSend", "LVC_OnFinishRetrieve", "LVC_OnPlugInSetup",
                           "LVC_OnPlugInInfo", "LVC_OnDragDrop"})
    EXPECT_NE(nullptr, plugin.Export(name)) << name;

  HMENU menu = CreatePopupMenu();
  EXPECT_EQ(0, plugin.MenuInit(menu, 1));
  EXPECT_EQ(1, GetMenuItemCount(menu));
  DestroyMenu(menu);

  TempDir data("data");
  testing_support::MakeDirs(data / "box.mb\\folder");
  fakehost::Host().DataFolder = data.Path();
  bool shown = false;
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [&](HWND dialog) {
    shown = driver::Items(driver::Tree(dialog)).size() == 2;
    driver::Click(driver::Button(dialog, driver::CancelCaption));
  });
  script.Start();
  plugin.RunCommand();
  EXPECT_TRUE(shown) << "the folder dialog did not show the mailbox and its folder";
  EXPECT_FALSE(script.TimedOut());
  PumpMessages();
  EXPECT_TRUE(fakehost::Host().CallsOf("LVA_MoveSelectedMessages").empty());
  EXPECT_TRUE(testing_support::ThreadWindows().empty()) << "the dialog is still shown";
}

TEST(Release, TheLibraryHasNoTimeStampAndNoBuildPath) {
  const std::string dll = ReadFile(testing_support::ProgramDir() + "Parcelon.dll");
  ASSERT_GT(dll.size(), sizeof(IMAGE_DOS_HEADER));
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(dll.data());
  ASSERT_EQ(IMAGE_DOS_SIGNATURE, dos->e_magic);
  ASSERT_LT(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32), dll.size());
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(dll.data() + dos->e_lfanew);
  ASSERT_EQ(IMAGE_NT_SIGNATURE, nt->Signature);
  EXPECT_EQ(0u, nt->FileHeader.TimeDateStamp);

  for (const char *path : {PARCELON_SOURCE_DIR, PARCELON_BINARY_DIR})
    EXPECT_EQ(std::string::npos, dll.find(path)) << "the library holds the build path " << path;
}
