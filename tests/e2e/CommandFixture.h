// A loaded plug-in, a small data folder and the fake host's answers, for
// the tests that run the move/copy command end to end.
#pragma once

#include "tests/e2e/DialogDriver.h"
#include "tests/e2e/PluginHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A file held open without sharing, as another program might: writes to
// it are refused.
class LockedFile {
public:
  explicit LockedFile(const std::string &path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr)) {}
  ~LockedFile() { Unlock(); }
  LockedFile(const LockedFile &) = delete;
  LockedFile &operator=(const LockedFile &) = delete;
  bool Locked() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Unlock() {
    if (Locked())
      CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

private:
  HANDLE handle_;
};

// " に書き込めません" in Shift-JIS: what follows the path in the message of
// a refused write.
extern const std::string CannotWrite;

// A script step: waits for the message box, keeps its text and closes it
// with OK.
testing_support::ModalScript::Step DismissMessageBox(std::string &text);

class CommandFixture : public ::testing::Test {
protected:
  // Data folder:  box1.mb\ (sub\ (deep\), !!!!Inbox\)   box2.mb\ (other\)
  void SetUp() override;

  std::string Data() const { return data.Path(); }

  // The value of a key in the plug-in's settings file, or "<none>".
  std::string Ini(const char *section, const std::string &key) const;
  void SetIni(const char *section, const std::string &key, const std::string &value) const;

  // Runs the command; `inDialog` runs once the folder dialog is visible
  // and must close it. Fails the test when the dialog never showed or was
  // still open after the time limit.
  void RunCommand(std::function<void(HWND dialog)> inDialog, int timeoutMs = 15000);

  // The LVA_MoveSelectedMessages calls the last run made.
  std::vector<fakehost::Call> Moves() const { return fakehost::Host().CallsOf("LVA_MoveSelectedMessages"); }

  PluginCopy plugin;
  testing_support::TempDir data{"data"};
};
