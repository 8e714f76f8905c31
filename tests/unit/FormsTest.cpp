// The form layer on its own: what the dialogs rely on that the end-to-end
// tests cannot provoke.
#include "forms/Forms.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace forms;
using namespace testing_support;

namespace {

class TestForm : public Form {
public:
  TestForm()
      : Form(Layout{"form under test", {100, 100, 300, 200}, false, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 250,
                    120}) {
    button = Add<PushButton>(Rect{10, 10, 80, 24}, "&Go", akLeft | akTop, PushButton::Default);
  }
  PushButton *button;
};

// A visible window standing for the host's.
class HostWindow {
public:
  HostWindow()
      : hwnd_(CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr)) {}
  ~HostWindow() { DestroyWindow(hwnd_); }
  HostWindow(const HostWindow &) = delete;
  HostWindow &operator=(const HostWindow &) = delete;
  HWND Handle() const { return hwnd_; }

private:
  HWND hwnd_;
};

} // namespace

TEST(Forms, AnExceptionFromAHandlerLeavesTheHostEnabledAndTheFormHidden) {
  HostWindow host;
  TestForm *form = new TestForm;
  form->button->OnClick = [] { throw std::runtime_error("from the handler"); };
  ModalScript script;
  bool disabledDuring = false;
  script.OnWindow("form under test", [&](HWND) {
    disabledDuring = !IsWindowEnabled(host.Handle());
    PostMessageA(form->button->Handle(), WM_KEYDOWN, VK_RETURN, 0); // Enter presses it
  });
  script.Start();
  EXPECT_THROW(form->ShowModal(), std::runtime_error);
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(IsWindowEnabled(host.Handle()));
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  EXPECT_FALSE(form->Modal());
  form->Release();
  PumpMessages();
  EXPECT_EQ(0, LiveForms());
}

TEST(Forms, BoundsSetInCodeKeepTheMinimumSize) {
  TestForm form;
  form.SetBounds({5, 6, 100, 50});
  EXPECT_EQ((Rect{5, 6, 250, 120}), form.GetBounds());
  form.SetWidth(400);
  form.SetHeight(10);
  EXPECT_EQ((Rect{5, 6, 400, 120}), form.GetBounds());
}

TEST(Forms, CloseOnlyEndsTheShowingAndReleaseDestroysLater) {
  TestForm *form = new TestForm;
  ModalScript script;
  script.OnWindow("form under test", [&](HWND h) { PostMessageA(h, WM_CLOSE, 0, 0); });
  script.Start();
  EXPECT_EQ(mrCancel, form->ShowModal());
  HWND hwnd = form->Handle();
  EXPECT_TRUE(IsWindow(hwnd)); // closed, hidden, still there
  EXPECT_EQ(1, LiveForms());
  form->Release();
  EXPECT_TRUE(IsWindow(hwnd)); // until the request is delivered
  PumpMessages();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(0, LiveForms());
}

namespace forms {
// Rectangles in failure messages as left, top, width x height.
static void PrintTo(const Rect &r, std::ostream *os) {
  *os << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height;
}
} // namespace forms

// Two monitors side by side, the second with a taskbar along its top: the
// work areas a saved title bar is checked against.
TEST(Placement, ATitleBarIsReachableOnlyWithItsFullHeightAndFortyPixelsOnOneWorkArea) {
  const RECT work[2] = {{0, 0, 1280, 1024}, {1280, 40, 2560, 1024}};
  struct Case {
    const char *name;
    Rect bar; // screen pixels
    bool reachable;
  } cases[] = {
      {"wholly on the first", {100, 100, 377, 23}, true},
      {"only its right-hand 4 pixels on the first", {-373, 100, 377, 23}, false},
      {"only its left-hand 4 pixels on the first, the rest under the second's taskbar", {1276, 20, 377, 23}, false},
      {"39 pixels at the first's left edge", {-338, 100, 377, 23}, false},
      {"40 pixels at the first's left edge", {-337, 100, 377, 23}, true},
      {"one pixel above the top edge", {100, -1, 377, 23}, false},
      {"its top on the top edge", {100, 0, 377, 23}, true},
      {"one pixel below the bottom edge", {100, 1002, 377, 23}, false},
      {"narrower than 40 pixels, wholly on", {100, 100, 30, 23}, true},
      {"narrower than 40 pixels, one pixel off", {-1, 100, 30, 23}, false},
      {"reaching over both, on the second's part", {1200, 100, 377, 23}, true},
      {"20 pixels on each, enough on neither", {1260, 100, 40, 23}, false},
      {"on the second, under its taskbar", {1500, 20, 377, 23}, false},
      {"on the second, below its taskbar", {1500, 40, 377, 23}, true},
      {"below the first's bottom, beside the second", {100, 1030, 377, 23}, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.reachable, TitleBarReachable(c.bar, work, 2)) << c.name;
  EXPECT_FALSE(TitleBarReachable({100, 100, 377, 23}, work, 0)) << "no monitor";
}

TEST(Placement, IntoAWorkAreaMovesByTheLeastAndKeepsTheTopLeftCornerOfAWindowTooLarge) {
  const RECT work = {0, 40, 1280, 1024};
  struct Case {
    const char *name;
    Rect from, to;
  } cases[] = {
      {"inside: unchanged", {100, 100, 393, 301}, {100, 100, 393, 301}},
      {"over the left edge", {-389, 100, 393, 301}, {0, 100, 393, 301}},
      {"over the right edge", {1276, 100, 393, 301}, {887, 100, 393, 301}},
      {"above the work area", {100, -25, 393, 301}, {100, 40, 393, 301}},
      {"below it", {100, 900, 393, 301}, {100, 723, 393, 301}},
      {"far off in both directions", {5000, -3000, 393, 301}, {887, 40, 393, 301}},
      {"larger than the work area", {-50, -50, 1400, 1100}, {0, 40, 1400, 1100}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.to, IntoWorkArea(c.from, work)) << c.name;
}
