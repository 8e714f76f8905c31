// The library as a guest in a process it does not own: another runtime
// loaded there first, a host that destroys the library's windows, a host
// with no data folder.
#include "tests/e2e/CommandFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace testing_support;

namespace {

// The toolchain's shared C++ runtime support library, as another plug-in or
// the host itself may have loaded it (copied beside the tests at build
// time, with the threads library it needs).
std::string OtherRuntime() { return ProgramDir() + "other-runtime\\libgcc_s_dw2-1.dll"; }

// How many FreeLibrary calls it takes until `name` is unloaded: the module's
// reference count, read by spending it.
int ReferencesSpent(const char *name) {
  int n = 0;
  while (HMODULE m = GetModuleHandleA(name)) {
    FreeLibrary(m);
    if (++n > 100)
      break;
  }
  return n;
}


bool FormClassRegistered(HMODULE library) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  return GetClassInfoExW(library, L"ParcelonForm", &wc) != FALSE;
}

} // namespace

// With another module's copy of the runtime loaded first, the library's own
// errors still reach its own handlers: a refused settings write is told to
// the user and the host's call returns (before, the exception found no
// frame tables and the host's process was ended). Loading the library takes
// no reference on that runtime.
TEST(Guest, ARuntimeLoadedFirstLeavesTheLibrarysErrorsToItsOwnUnwinder) {
  ASSERT_TRUE(LoadLibraryExA(OtherRuntime().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
      << "cannot load " << OtherRuntime();
  {
    PluginCopy plugin;
    TempDir data("data");
    MakeDirs(data / "box.mb\\sub");
    fakehost::Host().DataFolder = data.Path();
    LockedFile lock(plugin.IniPath());
    ASSERT_TRUE(lock.Locked());
    std::string message;
    ModalScript script;
    script.OnWindow(driver::SelectCaption, [](HWND d) { driver::Click(driver::Button(d, driver::CancelCaption)); });
    script.Then(DismissMessageBox(message));
    script.Start();
    plugin.RunCommand(); // returns: the process lives
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(plugin.IniPath() + CannotWrite, message);
    EXPECT_TRUE(fakehost::Host().CallsOf("LVA_MoveSelectedMessages").empty());
    // The runtime's references while the library is loaded, against what
    // it holds loaded alone (it takes one on itself): the library took none.
    const int withLibrary = ReferencesSpent("libgcc_s_dw2-1.dll");
    ASSERT_TRUE(LoadLibraryExA(OtherRuntime().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    EXPECT_EQ(ReferencesSpent("libgcc_s_dw2-1.dll"), withLibrary);
  }
}

// A host may destroy any window of its thread while the library's dialog
// is shown (closing all windows at exit, automation). The host's call then
// returns as after a cancel: nothing is moved or saved as chosen, no window
// or class of the library is left, and the next use works.
TEST(Guest, AHostThatDestroysTheShownDialogGetsItsCallBackAndNothingIsChosen) {
  struct Case {
    const char *dialog;
    const char *caption;
    int (*call)(PluginCopy &plugin);
  } cases[] = {
      {"the folder dialog", driver::SelectCaption,
       [](PluginCopy &p) {
         p.RunCommand();
         return 0;
       }},
      {"the setup dialog", driver::SetupCaption, [](PluginCopy &p) { return p.PlugInSetup(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dialog);
    PluginCopy plugin;
    TempDir data("data");
    MakeDirs(data / "box.mb\\sub");
    fakehost::Host().DataFolder = data.Path();
    fakehost::Host().CurrentMailBox = "box";
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ModalScript script;
      script.OnWindow(c.caption, [](HWND d) {
        // The host's timer, on the user-interface thread.
        if (HWND tree = driver::Tree(d))
          driver::Select(tree, driver::FindItem(tree, "box/sub"));
        DestroyWindow(d);
      });
      script.Start();
      const int result = c.call(plugin);
      EXPECT_TRUE(script.Done());
      EXPECT_FALSE(script.TimedOut()) << "the call did not return";
      if (c.caption == driver::SetupCaption) {
        EXPECT_EQ(1, result);
      }
      EXPECT_TRUE(fakehost::Host().CallsOf("LVA_MoveSelectedMessages").empty());
      EXPECT_EQ(0, driver::FormWindows()) << "a window of the library is left";
      EXPECT_FALSE(FormClassRegistered(plugin.Module())) << "the dialog class is still registered";
    }
    // Nothing was chosen: the setup saved nothing, the command remembered
    // no folder.
    char value[64] = "";
    GetPrivateProfileStringA("Current", "box", "<none>", value, sizeof value, plugin.IniPath().c_str());
    EXPECT_TRUE(std::string(value) == "<none>" || std::string(value).empty()) << value;
    GetPrivateProfileStringA("Menu", "MList", "<none>", value, sizeof value, plugin.IniPath().c_str());
    EXPECT_EQ("<none>", std::string(value));
  }
}

// Without a data folder there is no tree: the search must not list the
// host's current directory and hand the host identifiers of folders the
// user never saw. The dialog still opens and Cancel still closes it.
TEST(Guest, AnEmptyDataFolderGivesAnEmptyTreeAndAsksTheHostNothing) {
  PluginCopy plugin;
  TempDir current("cwd");
  MakeDirs(current / "stray.mb\\folder");
  char saved[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
  fakehost::Host().DataFolder = "";
  size_t items = 99;
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [&](HWND dialog) {
    items = driver::Items(driver::Tree(dialog)).size();
    driver::Click(driver::Button(dialog, driver::MoveCaption)); // nothing selected: stays open
    driver::Click(driver::Button(dialog, driver::CancelCaption));
  });
  script.Start();
  plugin.RunCommand();
  SetCurrentDirectoryA(saved);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(0u, items);
  EXPECT_TRUE(fakehost::Host().CallsOf("LVA_GetFolderDisplayName").empty());
  EXPECT_TRUE(fakehost::Host().CallsOf("LVA_MoveSelectedMessages").empty());
}
