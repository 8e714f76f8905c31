// The dialogs among the host's windows and the monitors: a saved position on
// no monitor, the activation after a dialog closes, a minimised close in a
// work area that does not start at 0,0, and the common controls'
// initialisation.
#include "tests/e2e/CommandFixture.h"
#include "tests/support/ImportPatch.h"

#include <commctrl.h>

using namespace testing_support;
using driver::Button;
using driver::Click;

// The loaded plug-in, its data folder and the fake host (see CommandFixture.h).
class WindowingTest : public CommandFixture {};

namespace {

RECT WorkArea() {
  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// Sets the primary monitor's work area for the life of the object.
class WorkAreaSet {
public:
  explicit WorkAreaSet(RECT area) : old_(WorkArea()) {
    ok_ = SystemParametersInfoA(SPI_SETWORKAREA, 0, &area, 0) && EqualRect(&area, &(now_ = WorkArea()));
  }
  ~WorkAreaSet() { SystemParametersInfoA(SPI_SETWORKAREA, 0, &old_, 0); }
  WorkAreaSet(const WorkAreaSet &) = delete;
  WorkAreaSet &operator=(const WorkAreaSet &) = delete;
  bool Ok() const { return ok_; }

private:
  RECT old_, now_ = {};
  bool ok_ = false;
};

HWND HostWindow(const char *title, int x) {
  return CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 0, 200, 100, nullptr, nullptr,
                         nullptr, nullptr);
}

} // namespace

TEST_F(WindowingTest, ASavedPositionOnNoMonitorIsBroughtIntoTheWorkArea) {
  const RECT work = WorkArea();
  struct Case {
    const char *name;
    int left, top;
    bool moved;
  } cases[] = {
      {"far right and above", 5000, -3000, true},
      {"far left and below", -5000, 4000, true},
      {"partly on the screen, title bar reachable: kept", static_cast<int>(work.right) - 100, 150, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetIni("Window", "Top", std::to_string(c.top));
    SetIni("Window", "Left", std::to_string(c.left));
    SetIni("Window", "Width", "393");
    SetIni("Window", "Height", "301");
    RECT seen = {};
    RunCommand([&](HWND dialog) {
      seen = driver::WindowRect(dialog);
      Click(Button(dialog, driver::CancelCaption));
    });
    EXPECT_EQ(393, seen.right - seen.left);
    EXPECT_EQ(301, seen.bottom - seen.top);
    if (c.moved) {
      EXPECT_GE(seen.left, work.left);
      EXPECT_GE(seen.top, work.top);
      EXPECT_LE(seen.right, work.right);
      EXPECT_LE(seen.bottom, work.bottom);
    } else {
      EXPECT_EQ(c.left, seen.left);
      EXPECT_EQ(c.top, seen.top);
    }
    // What was shown is what is saved.
    EXPECT_EQ(std::to_string(seen.left), Ini("Window", "Left"));
    EXPECT_EQ(std::to_string(seen.top), Ini("Window", "Top"));
  }
}

TEST_F(WindowingTest, ClosingADialogActivatesTheHostWindowThatWasActive) {
  HWND host = HostWindow("host main", 0), other = HostWindow("host other", 300);
  ASSERT_TRUE(host && other);
  SetForegroundWindow(host);
  SetActiveWindow(host);
  ASSERT_EQ(host, GetActiveWindow());
  // While the dialog is up another window comes above the host, so that the
  // system's own choice at the close would be that one.
  auto raiseOther = [&] { SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); };
  RunCommand([&](HWND dialog) {
    raiseOther();
    Click(Button(dialog, driver::CancelCaption));
  });
  EXPECT_EQ(host, GetActiveWindow()) << "after the folder dialog";

  SetActiveWindow(host);
  ModalScript script;
  script.OnWindow(driver::SetupCaption, [&](HWND d) {
    raiseOther();
    Click(Button(d, driver::CancelCaption));
  });
  script.Start();
  plugin.PlugInSetup();
  PumpMessages();
  EXPECT_EQ(host, GetActiveWindow()) << "after the setup";
  DestroyWindow(other);
  DestroyWindow(host);
}

TEST_F(WindowingTest, AMinimisedCloseSavesScreenCoordinatesWhenTheWorkAreaIsOffset) {
  // A taskbar at the top and at the left: the work area starts at 60,40.
  RECT area = WorkArea();
  area.left += 60;
  area.top += 40;
  WorkAreaSet set(area);
  if (!set.Ok())
    GTEST_SKIP() << "this system does not let the work area be set";
  SetIni("Window", "Top", "200");
  SetIni("Window", "Left", "220");
  RECT shown = {};
  RunCommand([&](HWND dialog) {
    shown = driver::WindowRect(dialog);
    ShowWindow(dialog, SW_MINIMIZE);
    Click(Button(dialog, driver::CancelCaption));
  });
  EXPECT_EQ(220, shown.left);
  EXPECT_EQ("200", Ini("Window", "Top"));
  EXPECT_EQ("220", Ini("Window", "Left"));
  EXPECT_EQ("393", Ini("Window", "Width"));
  EXPECT_EQ("301", Ini("Window", "Height"));
  // And it reopens where it was.
  RECT again = {};
  RunCommand([&](HWND dialog) {
    again = driver::WindowRect(dialog);
    Click(Button(dialog, driver::CancelCaption));
  });
  EXPECT_TRUE(EqualRect(&shown, &again));
}

namespace {

DWORD initFlags = 0;
BOOL WINAPI RecordInit(const INITCOMMONCONTROLSEX *icc) {
  initFlags = icc ? icc->dwICC : 0;
  return TRUE;
}
BOOL WINAPI RefuseInit(const INITCOMMONCONTROLSEX *) { return FALSE; }

std::string WindowClass(HWND hwnd) {
  char name[64] = "";
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

} // namespace

TEST_F(WindowingTest, TheCommonControlsAreAskedForTheTreeViewOnlyAndARefusalIsShown) {
  {
    ImportPatch patch("COMCTL32.DLL", "InitCommonControlsEx", reinterpret_cast<void *>(&RecordInit), plugin.Module());
    ASSERT_TRUE(patch.Installed());
    RunCommand([&](HWND dialog) { Click(Button(dialog, driver::CancelCaption)); });
    // A flag that every version of the common controls knows.
    EXPECT_EQ(static_cast<DWORD>(ICC_TREEVIEW_CLASSES), initFlags);
  }
  // A fresh library whose initialisation is refused: the user sees a
  // message, no dialog, nothing moved, and the host goes on.
  PluginCopy refused("Refused.dll");
  ImportPatch patch("COMCTL32.DLL", "InitCommonControlsEx", reinterpret_cast<void *>(&RefuseInit), refused.Module());
  ASSERT_TRUE(patch.Installed());
  fakehost::Host().DataFolder = Data();
  std::string message;
  bool dialogShown = false;
  ModalScript script;
  script.Then([&] {
    for (HWND h : ThreadWindows())
      dialogShown = dialogShown || WindowClass(h) == "ParcelonForm";
    HWND box = driver::FindMessageBox();
    if (!box)
      return false;
    message = driver::MessageBoxText(box);
    Click(FindWindowExA(box, nullptr, "Button", nullptr));
    return true;
  });
  script.Start();
  refused.RunCommand();
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(dialogShown);
  EXPECT_FALSE(message.empty());
  EXPECT_TRUE(fakehost::Host().CallsOf("LVA_MoveSelectedMessages").empty());
}
