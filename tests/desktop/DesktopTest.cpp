// Both dialogs on the desktops people have: whatever the window frame, the
// DPI and the common controls' version, every control lies wholly inside the
// client area at its designed place scaled to the window's DPI, with the
// font, indent and icons scaled alike; the minimum size cuts nothing off; a
// reopened dialog gets the same client area; a DPI change lays it out again.
//
// These tests run in the default prefix (classic frame, 96 DPI) and, through
// tests/desktop/run-in-prefix.sh, in prefixes with the Windows 10 frame and
// 120, 144 and 192 DPI. PARCELON_EXPECT_DPI and PARCELON_EXPECT_COMCTL6 say
// what the prefix and the program are meant to give, so that a prefix that
// did not take its settings fails instead of passing at 96 DPI.
#include "tests/e2e/CommandFixture.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace testing_support;
using driver::Button;
using driver::Click;
using driver::Tree;

namespace {

// The host is DPI-aware, as a host that scales its own windows is: Windows
// then reports the real DPI to the plug-in (a DPI-unaware host gets 96).
const bool dpiAware = [] {
  SetProcessDPIAware();
  return true;
}();

int ExpectedDpi() {
  const char *v = getenv("PARCELON_EXPECT_DPI");
  return v ? atoi(v) : 0;
}

int DpiOf(HWND hwnd) {
  typedef UINT(WINAPI * Fn)(HWND);
  auto fn = reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow"));
  if (fn && fn(hwnd))
    return static_cast<int>(fn(hwnd));
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

int Scaled(int v, int dpi) { return MulDiv(v, dpi, 96); }

// A designed rectangle (left, top, width, height at 96 DPI) at `dpi`.
RECT ScaledRect(int l, int t, int w, int h, int dpi) {
  return {Scaled(l, dpi), Scaled(t, dpi), Scaled(l + w, dpi), Scaled(t + h, dpi)};
}

RECT ClientOf(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r;
}

std::string Show(const RECT &r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Within `slack` pixels on every edge.
::testing::AssertionResult Near(const RECT &want, const RECT &got, int slack = 2) {
  if (abs(want.left - got.left) <= slack && abs(want.top - got.top) <= slack && abs(want.right - got.right) <= slack &&
      abs(want.bottom - got.bottom) <= slack)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "want " << Show(want) << ", got " << Show(got);
}

::testing::AssertionResult Inside(HWND control, const RECT &client) {
  const RECT r = driver::ClientRectOf(control);
  if (r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom &&
      r.right > r.left && r.bottom > r.top)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << WindowText(control) << " at " << Show(r) << " is not inside the client "
                                       << Show(client);
}

int FontHeightOf(HWND control) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  LOGFONTA lf = {};
  if (!font || !GetObjectA(font, sizeof lf, &lf))
    return 0;
  return lf.lfHeight;
}

int IconSizeOf(HWND tree) {
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  int cx = 0, cy = 0;
  if (!images || !ImageList_GetIconSize(images, &cx, &cy))
    return 0;
  return cx == cy ? cx : -1;
}

// The folder dialog's controls: tree, Move, Copy, Cancel, with their designed
// rectangles at 96 DPI in the designed client area of 385 x 274.
struct SelectControls {
  HWND Tree, Move, Copy, Cancel;
  explicit SelectControls(HWND d)
      : Tree(driver::Tree(d)), Move(Button(d, driver::MoveCaption)), Copy(Button(d, driver::CopyCaption)),
        Cancel(Button(d, driver::CancelCaption)) {}
};

// Everything a layout check reads from the folder dialog.
struct SelectLayoutSeen {
  int Dpi = 0;
  RECT Client = {}, TreeR = {}, MoveR = {}, CopyR = {}, CancelR = {};
  int Font = 0, Indent = 0, Icon = 0;
  bool AllInside = false;
};

SelectLayoutSeen ReadSelect(HWND dialog) {
  SelectLayoutSeen s;
  SelectControls c(dialog);
  s.Dpi = DpiOf(dialog);
  s.Client = ClientOf(dialog);
  s.TreeR = driver::ClientRectOf(c.Tree);
  s.MoveR = driver::ClientRectOf(c.Move);
  s.CopyR = driver::ClientRectOf(c.Copy);
  s.CancelR = driver::ClientRectOf(c.Cancel);
  s.Font = FontHeightOf(c.Move);
  s.Indent = static_cast<int>(SendMessageA(c.Tree, TVM_GETINDENT, 0, 0));
  s.Icon = IconSizeOf(c.Tree);
  s.AllInside = Inside(c.Tree, s.Client) && Inside(c.Move, s.Client) && Inside(c.Copy, s.Client) &&
                Inside(c.Cancel, s.Client);
  return s;
}

// The designed layout at `dpi`, in a client area as designed.
void ExpectDesignedSelect(const SelectLayoutSeen &s, int dpi) {
  EXPECT_EQ(Scaled(385, dpi), s.Client.right);
  EXPECT_EQ(Scaled(274, dpi), s.Client.bottom);
  EXPECT_TRUE(Near(ScaledRect(8, 8, 369, 224, dpi), s.TreeR));
  EXPECT_TRUE(Near(ScaledRect(8, 240, 97, 30, dpi), s.MoveR));
  EXPECT_TRUE(Near(ScaledRect(120, 240, 97, 30, dpi), s.CopyR));
  EXPECT_TRUE(Near(ScaledRect(280, 240, 97, 30, dpi), s.CancelR));
  EXPECT_EQ(-Scaled(12, dpi), s.Font);
  EXPECT_EQ(Scaled(16, dpi), s.Icon);
  // The control may hold the indent at a minimum of its own.
  EXPECT_GE(s.Indent, Scaled(19, dpi) - 1);
  EXPECT_TRUE(s.AllInside);
}

class DesktopTest : public CommandFixture {};

} // namespace

TEST_F(DesktopTest, TheFolderDialogHasItsDesignedClientAreaAtTheWindowsDpi) {
  SelectLayoutSeen seen;
  std::string comctl;
  RunCommand([&](HWND dialog) {
    seen = ReadSelect(dialog);
    // A picture of the dialog on this desktop, for a person to look at.
    if (const char *desktop = getenv("PARCELON_DESKTOP")) {
      const std::string dir = ProgramDir() + "screenshots\\";
      CreateDirectoryA(dir.c_str(), nullptr);
      SendMessageA(Tree(dialog), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(driver::FindItem(Tree(dialog), "box1")));
      RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      SaveScreenshot(dir + "select-" + desktop + ".bmp");
    }
    char path[MAX_PATH] = "";
    GetModuleFileNameA(GetModuleHandleA("comctl32.dll"), path, sizeof path);
    comctl = path;
    Click(Button(dialog, driver::CancelCaption));
  });
  if (ExpectedDpi()) {
    EXPECT_EQ(ExpectedDpi(), seen.Dpi) << "the prefix did not give the DPI it was made for";
  }
  // Version 6 is Wine's side-by-side copy; its version number says 5.81.
  if (getenv("PARCELON_EXPECT_COMCTL6")) {
    EXPECT_NE(std::string::npos, comctl.find("winsxs")) << comctl;
  }
  ExpectDesignedSelect(seen, seen.Dpi);
}

TEST_F(DesktopTest, TheMinimumSizeIsScaledAndCutsNothingOff) {
  RECT tiny = {};
  SelectLayoutSeen seen;
  RunCommand([&](HWND dialog) {
    RECT w = driver::WindowRect(dialog);
    MoveWindow(dialog, w.left, w.top, 50, 30, TRUE);
    tiny = driver::WindowRect(dialog);
    seen = ReadSelect(dialog);
    Click(Button(dialog, driver::CancelCaption));
  });
  EXPECT_EQ(Scaled(350, seen.Dpi), tiny.right - tiny.left);
  EXPECT_EQ(Scaled(150, seen.Dpi), tiny.bottom - tiny.top);
  EXPECT_TRUE(seen.AllInside);
  // The buttons keep their size and do not overlap.
  EXPECT_EQ(Scaled(30, seen.Dpi), seen.MoveR.bottom - seen.MoveR.top);
  EXPECT_LE(seen.CopyR.right, seen.CancelR.left);
  EXPECT_LE(seen.TreeR.bottom, seen.MoveR.top);
}

// The chosen folder stays in sight however the dialog is resized: shrunk to
// its minimum, maximised and restored, with a folder deep in a tree longer
// than the smallest dialog shows.
TEST_F(DesktopTest, TheChosenFolderStaysInViewAfterEveryResize) {
  for (int i = 0; i < 30; ++i)
    MakeDirs(data / ("box1.mb\\f" + std::to_string(100 + i)));
  SetIni("Current", "Mode", "1");
  SetIni("Current", "box1", Data() + "box1.mb\\f129\\");
  std::vector<std::string> outOfView;
  auto check = [&](HWND dialog, const char *when) {
    HWND tree = Tree(dialog);
    RECT item = {};
    const bool got = driver::SelectedItemRect(tree, item);
    const RECT client = ClientOf(tree);
    if (!got || item.top < client.top || item.bottom > client.bottom)
      outOfView.push_back(when);
  };
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [&](HWND dialog) {
    check(dialog, "shown");
    RECT w = driver::WindowRect(dialog);
    MoveWindow(dialog, w.left, w.top, 50, 30, TRUE); // to the minimum
    check(dialog, "at the minimum size");
    SendMessageA(dialog, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    check(dialog, "maximised");
    SendMessageA(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
    check(dialog, "restored");
    Click(Button(dialog, driver::CancelCaption));
  });
  script.Start();
  plugin.RunCommand();
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(outOfView.empty()) << "out of view: " << ::testing::PrintToString(outOfView);
}

namespace {

// WCAG relative luminance and contrast ratio of two colours.
double Luminance(COLORREF c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}
double Contrast(COLORREF a, COLORREF b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of `r` (client coordinates of `hwnd`) have on the
// screen.
COLORREF MostCommonColour(HWND hwnd, const RECT &r) {
  HDC dc = GetDC(hwnd);
  std::map<COLORREF, int> counts;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      ++counts[GetPixel(dc, x, y)];
  ReleaseDC(hwnd, dc);
  return std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
           return a.second < b.second;
         })->first;
}

} // namespace

// With the focus on a button, the chosen folder stands out from the rows
// around it (3:1 at least) in this desktop's colour scheme: the normal one,
// and in the "contrast" prefix a high-contrast black one, where the
// control's own unfocused selection (button face) is the window's colour.
TEST_F(DesktopTest, TheChosenFolderStandsOutWithoutTheFocus) {
  const char *scheme = getenv("PARCELON_EXPECT_SCHEME");
  if (scheme && std::string(scheme) == "contrast") {
    ASSERT_EQ(RGB(0, 0, 0), GetSysColor(COLOR_WINDOW)) << "the prefix did not take its colours";
  }
  SetIni("Current", "Mode", "1");
  SetIni("Current", "box1", Data() + "box1.mb\\sub\\");
  COLORREF selected = CLR_INVALID, around = CLR_INVALID;
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [](HWND dialog) { SetFocus(Button(dialog, driver::MoveCaption)); });
  script.Then([] { return true; }); // a tick for the tree to repaint
  script.Then([&] {
    HWND dialog = FindThreadWindow(driver::SelectCaption);
    HWND tree = Tree(dialog);
    UpdateWindow(tree);
    RECT item = {};
    EXPECT_TRUE(driver::SelectedItemRect(tree, item));
    selected = MostCommonColour(tree, item);
    // The same columns one row below: another item or the background.
    RECT below = item;
    OffsetRect(&below, 0, item.bottom - item.top);
    around = MostCommonColour(tree, below);
    Click(Button(dialog, driver::CancelCaption));
    return true;
  });
  script.Start();
  plugin.RunCommand();
  EXPECT_TRUE(script.Done());
  const double ratio = Contrast(selected, around);
  std::printf("selected row %06lx, the row below %06lx, contrast %.2f:1\n", static_cast<unsigned long>(selected),
              static_cast<unsigned long>(around), ratio);
  EXPECT_GE(ratio, 3.0);
}

TEST_F(DesktopTest, AReopenedDialogGetsTheSameClientAreaAndMoveCopyCancelWork) {
  SetIni("Window", "Top", "40");
  SetIni("Window", "Left", "50");
  RECT first = {}, second = {};
  RunCommand([&](HWND dialog) {
    RECT w = driver::WindowRect(dialog);
    MoveWindow(dialog, w.left, w.top, w.right - w.left + 37, w.bottom - w.top + 23, TRUE);
    first = ClientOf(dialog);
    driver::Select(Tree(dialog), driver::FindItem(Tree(dialog), "box1/sub"));
    Click(Button(dialog, driver::MoveCaption));
  });
  std::vector<fakehost::Call> moves = Moves();
  RunCommand([&](HWND dialog) {
    second = ClientOf(dialog);
    EXPECT_TRUE(ReadSelect(dialog).AllInside);
    driver::Select(Tree(dialog), driver::FindItem(Tree(dialog), "box2/other"));
    Click(Button(dialog, driver::CopyCaption));
  });
  for (const fakehost::Call &call : Moves())
    moves.push_back(call);
  EXPECT_TRUE(EqualRect(&first, &second)) << Show(first) << " then " << Show(second);
  RunCommand([&](HWND dialog) { Click(Button(dialog, driver::CancelCaption)); });
  EXPECT_TRUE(Moves().empty());
  ASSERT_EQ(2u, moves.size());
  EXPECT_EQ("box1.mb\\sub\\", moves[0].Text);
  EXPECT_EQ(0, moves[0].Number);
  EXPECT_EQ("box2.mb\\other\\", moves[1].Text);
  EXPECT_EQ(-1, moves[1].Number);
}

// A saved position is kept only where the user can see and drag the dialog
// by its title bar: the bar's full height and 40 pixels of it inside the
// work area. Anything less is moved, at its size, into the work area, and
// what is shown is what is saved.
TEST_F(DesktopTest, ASavedPositionIsKeptOnlyWhereItsTitleBarCanBeReached) {
  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The dialog's frame on this desktop, from a first showing.
  SetIni("Window", "Top", "100");
  SetIni("Window", "Left", "100");
  RECT outer = {}, clientArea = {};
  POINT client = {0, 0};
  RunCommand([&](HWND dialog) {
    outer = driver::WindowRect(dialog);
    ClientToScreen(dialog, &client);
    GetClientRect(dialog, &clientArea);
    Click(Button(dialog, driver::CancelCaption));
  });
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const int clientLeft = client.x - outer.left; // where the title bar begins
  // Where it ends: the frame right of the client area, and the three
  // caption buttons the system draws at its right end, which cannot drag.
  const int rightEnd = outer.right - (client.x + clientArea.right) + 3 * GetSystemMetrics(SM_CXSIZE);
  ASSERT_GT(width, 0);

  struct Case {
    const char *name;
    int left, top;
    int wantLeft, wantTop; // where it is shown
  } cases[] = {
      {"fully usable: kept", 100, 100, 100, 100},
      {"the right-hand 4 pixels on screen", static_cast<int>(work.left) - width + 4, 100, static_cast<int>(work.left),
       100},
      {"the left-hand 4 pixels on screen", static_cast<int>(work.right) - 4, 100,
       static_cast<int>(work.right) - width, 100},
      {"the title bar above the top edge", 100, -25, 100, static_cast<int>(work.top)},
      {"only the caption buttons and 20 pixels of caption on screen",
       static_cast<int>(work.left) - width + rightEnd + 20, 100, static_cast<int>(work.left), 100},
      {"the caption buttons and 40 pixels of caption on screen: kept",
       static_cast<int>(work.left) - width + rightEnd + 40, 100, static_cast<int>(work.left) - width + rightEnd + 40,
       100},
      {"40 pixels of the title bar at the right: kept", static_cast<int>(work.right) - clientLeft - 40, 100,
       static_cast<int>(work.right) - clientLeft - 40, 100},
      {"39 pixels of the title bar at the right", static_cast<int>(work.right) - clientLeft - 39, 100,
       static_cast<int>(work.right) - width, 100},
      {"the lower part below the bottom edge: kept", 100, static_cast<int>(work.bottom) - 60, 100,
       static_cast<int>(work.bottom) - 60},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetIni("Window", "Top", std::to_string(c.top));
    SetIni("Window", "Left", std::to_string(c.left));
    SetIni("Window", "Width", std::to_string(width));
    SetIni("Window", "Height", std::to_string(height));
    RECT seen = {};
    RunCommand([&](HWND dialog) {
      seen = driver::WindowRect(dialog);
      Click(Button(dialog, driver::CancelCaption));
    });
    EXPECT_EQ(c.wantLeft, seen.left);
    EXPECT_EQ(c.wantTop, seen.top);
    EXPECT_EQ(width, seen.right - seen.left);
    EXPECT_EQ(height, seen.bottom - seen.top);
    EXPECT_EQ(std::to_string(seen.left), Ini("Window", "Left"));
    EXPECT_EQ(std::to_string(seen.top), Ini("Window", "Top"));
  }
}

TEST_F(DesktopTest, ADpiChangeLaysTheDialogOutAgainAndBack) {
  SelectLayoutSeen before, at144, after;
  RunCommand([&](HWND dialog) {
    before = ReadSelect(dialog);
    const RECT w = driver::WindowRect(dialog);
    auto change = [&](int from, int to, const RECT &outer) {
      // What Windows suggests: the window's size scaled, at its place.
      RECT suggested = {outer.left, outer.top, outer.left + MulDiv(outer.right - outer.left, to, from),
                        outer.top + MulDiv(outer.bottom - outer.top, to, from)};
      SendMessageA(dialog, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    };
    change(before.Dpi, 144, w);
    at144 = ReadSelect(dialog);
    at144.Dpi = 144;
    change(144, before.Dpi, driver::WindowRect(dialog));
    after = ReadSelect(dialog);
    Click(Button(dialog, driver::CancelCaption));
  });
  EXPECT_EQ(-18, at144.Font);
  EXPECT_EQ(24, at144.Icon);
  EXPECT_GE(at144.Indent, Scaled(19, 144) - 1);
  EXPECT_TRUE(at144.AllInside);
  // Anchored as designed in whatever client the suggested size gave.
  const int dx = at144.Client.right - Scaled(385, 144), dy = at144.Client.bottom - Scaled(274, 144);
  EXPECT_TRUE(Near(ScaledRect(8, 8, 369, 224, 144), {at144.TreeR.left, at144.TreeR.top, at144.TreeR.right - dx,
                                                     at144.TreeR.bottom - dy}));
  EXPECT_TRUE(Near(ScaledRect(280, 240, 97, 30, 144), {at144.CancelR.left - dx, at144.CancelR.top - dy,
                                                       at144.CancelR.right - dx, at144.CancelR.bottom - dy}));
  // And back: as it was, to a pixel or two of rounding.
  EXPECT_EQ(before.Font, after.Font);
  EXPECT_EQ(before.Icon, after.Icon);
  EXPECT_TRUE(Near(before.Client, after.Client));
  EXPECT_TRUE(Near(before.TreeR, after.TreeR));
  EXPECT_TRUE(Near(before.CancelR, after.CancelR));
  EXPECT_TRUE(after.AllInside);
}

TEST_F(DesktopTest, TheSetupHasItsDesignedClientAreaAndOkWrites) {
  struct Row {
    const char *caption; // null: the radio groups' frames are not read
    int l, t, w, h;
  };
  // "前回選択したフォルダを開く", "メールリストの…", "メール本文表示の…", OK, キャンセル
  const Row rows[] = {
      {"\x91\x4F\x89\xF1\x91\x49\x91\xF0\x82\xB5\x82\xBD\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xF0\x8A\x4A\x82\xAD", 16,
       16, 185, 17},
      {"OK", 79, 236, 75, 25},
      {driver::CancelCaption, 159, 236, 75, 25},
  };
  int dpi = 0, font = 0;
  RECT client = {};
  std::vector<std::pair<RECT, RECT>> placed; // want, got
  bool allInside = true;
  ModalScript script;
  script.OnWindow(driver::SetupCaption, [&](HWND d) {
    dpi = DpiOf(d);
    client = ClientOf(d);
    for (const Row &row : rows) {
      HWND c = Button(d, row.caption);
      placed.push_back({ScaledRect(row.l, row.t, row.w, row.h, dpi), driver::ClientRectOf(c)});
      font = FontHeightOf(c);
    }
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      allInside = allInside && Inside(c, client);
    Click(Button(d, "OK"));
  });
  script.Start();
  EXPECT_EQ(1, plugin.PlugInSetup());
  EXPECT_TRUE(script.Done());
  PumpMessages();
  if (ExpectedDpi()) {
    EXPECT_EQ(ExpectedDpi(), dpi);
  }
  EXPECT_EQ(Scaled(306, dpi), client.right);
  EXPECT_EQ(Scaled(268, dpi), client.bottom);
  EXPECT_EQ(-Scaled(12, dpi), font);
  for (const auto &p : placed)
    EXPECT_TRUE(Near(p.first, p.second));
  EXPECT_TRUE(allInside);
  EXPECT_EQ("0", Ini("Current", "Mode"));
  EXPECT_EQ("1", Ini("Menu", "MList"));
}
