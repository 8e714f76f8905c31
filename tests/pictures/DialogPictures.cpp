// Pictures of both dialogs as the user sees them, written beside the test
// programs (build/bin/screenshots) for a person to look at; copies are kept
// in tests/reference. Not a test: nothing is compared. Run by
// scripts/pictures.sh.
#include "tests/e2e/CommandFixture.h"

#include <cstdio>

using namespace testing_support;

namespace {
// In the prefix of another desktop (tests/desktop/run-in-prefix.sh), the
// pictures are named after it: select-contrast.bmp.
std::string ShotPath(const char *name) {
  std::string dir = ProgramDir() + "screenshots\\";
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string file = name;
  if (const char *desktop = getenv("PARCELON_DESKTOP"))
    file.insert(file.rfind('.'), std::string("-") + desktop);
  return dir + file;
}
} // namespace

namespace {

// The plug-in, its data folder and the fake host of the tests, driven once.
class Pictures : public CommandFixture {
public:
  void TestBody() override {}
  bool Take();
};

bool Pictures::Take() {
  SetUp();
  // Japanese folder names: 受信箱 and 仕事\見積り, plus all special folders.
  for (const char *d : {"\x8e\xf3\x90\x4d\x94\xa0.mb\\!!!!Inbox", "\x8e\xf3\x90\x4d\x94\xa0.mb\\!!!!Outbox",
                        "\x8e\xf3\x90\x4d\x94\xa0.mb\\!!!Draft", "\x8e\xf3\x90\x4d\x94\xa0.mb\\!!!Sent",
                        "\x8e\xf3\x90\x4d\x94\xa0.mb\\!!!XReminder", "\x8e\xf3\x90\x4d\x94\xa0.mb\\!Trash",
                        "\x8e\xf3\x90\x4d\x94\xa0.mb\\\x8e\x64\x8e\x96\\\x8c\xa9\x90\xcf\x82\xe8"})
    MakeDirs(Data() + d);
  SetIni("Current", "Mode", "1");
  SetIni("Current", "box1", Data() + "\x8e\xf3\x90\x4d\x94\xa0.mb\\\x8e\x64\x8e\x96\\\x8c\xa9\x90\xcf\x82\xe8\\");
  bool saved = false;
  RunCommand([&](HWND dialog) {
    SendMessageA(driver::Tree(dialog), TVM_EXPAND, TVE_EXPAND,
                 reinterpret_cast<LPARAM>(driver::FindItem(driver::Tree(dialog), "box1")));
    UpdateWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    saved = SaveScreenshot(ShotPath("select.bmp"));
    // The focus on a button: the chosen folder still shows.
    SetFocus(driver::Button(dialog, driver::MoveCaption));
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    saved &= SaveScreenshot(ShotPath("select-unfocused.bmp"));
    driver::Click(driver::Button(dialog, driver::CancelCaption));
  });
  // Maximised from the system menu: every control drawn.
  ModalScript maximised;
  maximised.OnWindow(driver::SelectCaption, [](HWND d) { SendMessageA(d, WM_SYSCOMMAND, SC_MAXIMIZE, 0); });
  maximised.Then([] { return true; }); // the loop paints
  maximised.Then([&] {
    HWND d = FindThreadWindow(driver::SelectCaption);
    saved &= SaveScreenshot(ShotPath("select-maximised.bmp"));
    SendMessageA(d, WM_SYSCOMMAND, SC_RESTORE, 0);
    driver::Click(driver::Button(d, driver::CancelCaption));
    return true;
  });
  maximised.Start();
  plugin.RunCommand();

  ModalScript script;
  bool setupSaved = false;
  script.OnWindow(driver::SetupCaption, [&](HWND d) {
    RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    setupSaved = SaveScreenshot(ShotPath("setup.bmp"));
    driver::Click(driver::Button(d, driver::CancelCaption));
  });
  script.Start();
  plugin.PlugInSetup();
  return saved && setupSaved;
}

} // namespace

int main() {
  Pictures pictures;
  const bool taken = pictures.Take();
  std::printf("%s the pictures of both dialogs in %sscreenshots\n", taken ? "wrote" : "could not write",
              ProgramDir().c_str());
  return taken ? 0 : 1;
}
