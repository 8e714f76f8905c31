// Unloading the library: loaded, used, unloaded and loaded again in one
// process; what the unload does (nothing of the windowing system, since
// nothing of its dialogs outlives the host's call, and nothing at all when
// the process is ending); and a dialog of another thread.
#include "tests/e2e/DialogDriver.h"
#include "tests/e2e/PluginHarness.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace testing_support;

namespace {

// Runs the command once and closes the dialog; returns whether it showed.
bool RunOnce(PluginCopy &plugin) {
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); });
  script.Start();
  plugin.RunCommand();
  return script.Done() && !script.TimedOut();
}


// Runs exit_host.exe on a copy of the library in `mode` and returns its
// report's lines.
std::vector<std::string> ExitHostReport(const std::string &mode) {
  TempDir dir("exit");
  const std::string dll = dir / "Parcelon.dll", report = dir / "report.txt";
  EXPECT_TRUE(CopyFileA((ProgramDir() + "Parcelon.dll").c_str(), dll.c_str(), FALSE));
  std::string command = "\"" + ProgramDir() + "exit_host.exe\" \"" + dll + "\" " + mode + " \"" + report + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << command;
    return {};
  }
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 60000));
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(0u, code) << mode;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(report));
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string> &lines) {
  std::string all;
  for (const std::string &l : lines)
    all += l + "\n";
  return all;
}

} // namespace

// Each dialog is gone when the host's call returns, so a host may unload
// the library at once, as often as it likes.
TEST(Unload, NoDialogOutlivesTheCallSoTheLibraryCanBeUnloadedAtOnceAndLoadedAgain) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    PluginCopy plugin;
    ASSERT_TRUE(RunOnce(plugin));
    EXPECT_EQ(0, driver::FormWindows()) << "the dialog outlived the call";
    plugin.Unload(false);
    EXPECT_EQ(0, driver::FormWindows()) << "a window of the unloaded library is left";
    PumpMessages(); // nothing of the library is waiting for the loop
  }
  // And the setup dialog, likewise.
  for (int round = 0; round < 2; ++round) {
    PluginCopy plugin;
    ModalScript script;
    script.OnWindow(driver::SetupCaption, [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); });
    script.Start();
    EXPECT_EQ(1, plugin.PlugInSetup());
    EXPECT_EQ(0, driver::FormWindows());
    plugin.Unload(false);
    EXPECT_EQ(0, driver::FormWindows());
  }
}

// The process-detach notification runs under the loader lock: no window,
// GDI or common-controls function there (nothing is left for one to do),
// and at process exit nothing at all, not even freeing memory (the system
// takes it back; other threads may have been stopped holding the heap).
TEST(Unload, NeitherFreeLibraryNorTheProcessEndCallsAWindowFunction) {
  const std::vector<std::string> unload = ExitHostReport("unload");
  ASSERT_GE(unload.size(), 3u) << Joined(unload);
  EXPECT_EQ("used", unload[0]);
  EXPECT_EQ("unloading", unload[1]);
  EXPECT_EQ("unloaded", unload.back());
  for (const std::string &line : unload) {
    const bool windowing = line.find("USER32") != std::string::npos || line.find("GDI32") != std::string::npos ||
                           line.find("COMCTL32") != std::string::npos;
    EXPECT_FALSE(windowing) << line;
  }

  const std::vector<std::string> exit = ExitHostReport("exit");
  EXPECT_EQ("used\nexiting\n", Joined(exit)) << "the library did work at process exit";
}

// A dialog made on another thread than the one that loaded the library
// keeps the library mapped for the rest of the process: that thread may
// still run the library's code when the loader's thread unloads it.
TEST(Unload, AFormOfAnotherThreadKeepsTheLibraryMappedUntilItIsGone) {
  PluginCopy plugin;
  testing_support::TempDir data("data");
  MakeDirs(data / "box.mb\\a");
  fakehost::Host().DataFolder = data.Path();
  HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr), unloaded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool shown = false, goneAfterPump = false;
  // The other thread runs the command and then does not pump its messages
  // until the library has been unloaded.
  std::thread other([&] {
    ModalScript script;
    script.OnWindow(driver::SelectCaption, [&](HWND d) {
      shown = true;
      driver::Click(driver::Button(d, driver::CancelCaption));
    });
    script.Start();
    plugin.RunCommand();
    SetEvent(closed);
    WaitForSingleObject(unloaded, 10000);
    PumpMessages(); // whatever the library left for the loop: nothing
    goneAfterPump = ThreadWindows(false).empty();
  });
  WaitForSingleObject(closed, 10000);
  const std::string path = plugin.DllPath();
  plugin.Unload(false);
  const bool stillMapped = GetModuleHandleA(path.c_str()) != nullptr;
  SetEvent(unloaded);
  other.join();
  CloseHandle(closed);
  CloseHandle(unloaded);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(stillMapped) << "the library was unmapped under another thread's window";
  EXPECT_TRUE(goneAfterPump) << "the other thread's dialog was left";
}
