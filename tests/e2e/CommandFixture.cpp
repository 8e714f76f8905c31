/*
 * Sets up the shared state for the end-to-end command tests. SetUp builds a small data folder and
 * points the fake host's data folder, current mailbox and display names at it. Ini and SetIni read
 * and write the plug-in's settings file through the profile API. RunCommand arms a ModalScript on
 * the folder dialog's caption, starts it, and then runs the plug-in's command, so the script acts
 * from inside the dialog's modal loop.
 */
#include "tests/e2e/CommandFixture.h"

#include <deque>

using namespace testing_support;

const std::string CannotWrite = "\x20\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1";

ModalScript::Step DismissMessageBox(std::string &text) {
  // The lambda holds `text` by reference, so the caller's string must outlive the script that runs
  // this step. The step returns false while no message box can be found.
  return [&text] {
    HWND box = driver::FindMessageBox();
    if (!box)
      return false;
    text = driver::MessageBoxText(box);
    driver::Click(FindWindowExA(box, nullptr, "Button", nullptr));
    return true;
  };
}

void CommandFixture::SetUp() {
  for (const char *dir : {"box1.mb\\sub\\deep", "box1.mb\\!!!!Inbox", "box2.mb\\other"})
    MakeDirs(data / dir);
  fakehost::Host().DataFolder = data.Path();
  fakehost::Host().CurrentMailBox = "box1";
  // Mailboxes "[name] " (the caption drops the first byte and the last
  // two), folders "[box]/a/b".
  fakehost::Host().DisplayName = [](const std::string &id) -> const char * {
    // Function-static, so the returned pointer stays valid after the call returns. A deque is used
    // because push_back never moves the elements it already holds, so earlier c_str pointers stay
    // valid.
    static std::deque<std::string> kept;
    // One backslash marks a mailbox id. For example, "box1.mb\" gives "box1" and the caption
    // "[box1] ". A folder id such as "box1.mb\sub\" has two backslashes and falls through to the
    // default.
    if (std::count(id.begin(), id.end(), '\\') == 1) {
      std::string box = id.substr(0, id.find(".mb"));
      kept.push_back("[" + box + "] ");
      return kept.back().c_str();
    }
    return fakehost::DefaultDisplayName(id);
  };
}

std::string CommandFixture::Ini(const char *section, const std::string &key) const {
  char value[4096];
  GetPrivateProfileStringA(section, key.c_str(), "<none>", value, sizeof value, plugin.IniPath().c_str());
  return value;
}

void CommandFixture::SetIni(const char *section, const std::string &key, const std::string &value) const {
  WritePrivateProfileStringA(section, key.c_str(), value.c_str(), plugin.IniPath().c_str());
}

void CommandFixture::RunCommand(std::function<void(HWND)> inDialog, int timeoutMs) {
  ModalScript script(timeoutMs);
  bool shown = false;
  script.OnWindow(driver::SelectCaption, [&](HWND dialog) {
    shown = true;
    inDialog(dialog);
  });
  script.Start();
  plugin.RunCommand();
  EXPECT_TRUE(shown) << "the folder dialog never showed";
  EXPECT_FALSE(script.TimedOut()) << "the dialog was still open at the time limit";
  PumpMessages(); // whatever the host's own loop would deliver next
}
