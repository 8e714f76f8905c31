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

// However the button is pressed, a handler's failure ends the showing and
// comes out of ShowModal, where the command's guard tells the user; the
// host is enabled again and the form hidden.
TEST(Forms, AnExceptionFromAHandlerEndsTheShowingHoweverTheButtonWasPressed) {
  struct Case {
    const char *how;
    void (*press)(HWND button);
  } cases[] = {
      {"Enter on the button", [](HWND b) { PostMessageA(b, WM_KEYDOWN, VK_RETURN, 0); }},
      {"a click (BM_CLICK, as the mouse's)", [](HWND b) { SendMessageA(b, BM_CLICK, 0, 0); }},
      {"a posted click", [](HWND b) { PostMessageA(b, BM_CLICK, 0, 0); }},
      {"Alt+G, its accelerator", [](HWND b) { PostMessageA(GetParent(b), WM_SYSCHAR, 'g', 1 << 29); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    HostWindow host;
    TestForm *form = new TestForm;
    int calls = 0;
    form->button->OnClick = [&calls] {
      ++calls;
      throw std::runtime_error("from the handler");
    };
    ModalScript script(5000);
    bool disabledDuring = false;
    script.OnWindow("form under test", [&](HWND) {
      disabledDuring = !IsWindowEnabled(host.Handle());
      c.press(form->button->Handle());
    });
    script.Start();
    try {
      form->ShowModal();
      ADD_FAILURE() << "ShowModal returned";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ("from the handler", e.what());
    }
    EXPECT_FALSE(script.TimedOut()) << "the showing did not end";
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(IsWindowEnabled(host.Handle()));
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(form->Modal());
    // The failure was thrown once: the form can be shown again.
    ModalScript again(5000);
    again.OnWindow("form under test", [&](HWND h) { PostMessageA(h, WM_CLOSE, 0, 0); });
    again.Start();
    EXPECT_EQ(mrCancel, form->ShowModal());
    delete form;
    EXPECT_EQ(0, LiveForms());
  }
}

TEST(Forms, BoundsSetInCodeKeepTheMinimumSize) {
  TestForm form;
  form.SetBounds({5, 6, 100, 50});
  EXPECT_EQ((Rect{5, 6, 250, 120}), form.GetBounds());
  form.SetWidth(400);
  form.SetHeight(10);
  EXPECT_EQ((Rect{5, 6, 400, 120}), form.GetBounds());
}

TEST(Forms, CloseOnlyEndsTheShowingAndTheOwnerDestroysTheForm) {
  TestForm *form = new TestForm;
  ModalScript script;
  script.OnWindow("form under test", [&](HWND h) { PostMessageA(h, WM_CLOSE, 0, 0); });
  script.Start();
  EXPECT_EQ(mrCancel, form->ShowModal());
  HWND hwnd = form->Handle();
  EXPECT_TRUE(IsWindow(hwnd)); // closed, hidden, still there
  EXPECT_EQ(1, LiveForms());
  delete form;
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(0, LiveForms());
}

// Anyone on the thread may destroy a shown form's window (a host closing
// all its windows): the showing ends as a cancel, and the object stays
// usable, windowless, until its owner deletes it. Each way the window can
// go, while the form waits for the user.
TEST(Forms, AWindowDestroyedFromOutsideEndsTheShowingAndLeavesTheObjectToItsOwner) {
  struct Case {
    const char *how;
    void (*destroy)(HWND form);
  } cases[] = {
      {"DestroyWindow from a timer of the thread", [](HWND f) { DestroyWindow(f); }},
      {"its button destroyed first, then the window",
       [](HWND f) {
         DestroyWindow(GetWindow(f, GW_CHILD));
         DestroyWindow(f);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    HostWindow host;
    TestForm *form = new TestForm;
    const Rect before = form->GetBounds();
    int clicks = 0;
    form->button->OnClick = [&clicks] { ++clicks; };
    ModalScript script(5000);
    HWND shown = nullptr;
    script.OnWindow("form under test", [&](HWND h) {
      shown = h;
      c.destroy(h);
    });
    script.Start();
    EXPECT_EQ(mrCancel, form->ShowModal());
    EXPECT_FALSE(script.TimedOut()) << "the showing did not end";
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_FALSE(form->HasWindow());
    EXPECT_TRUE(IsWindowEnabled(host.Handle())) << "the host was left disabled";
    // What the owner still does with it reaches no window and fails
    // nothing.
    EXPECT_EQ(before, form->GetBounds());
    form->SetBounds({1, 2, 300, 300});
    form->button->Click();
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(1, LiveForms());
    delete form;
    EXPECT_EQ(0, LiveForms());
  }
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

// Only the caption left of its buttons can be dragged: a window whose
// visible strip is its buttons alone must be brought back. Rows for the
// classic frame (three 18-pixel buttons at 96 DPI) and the Windows 10 frame
// (three 46-pixel buttons), with a 377-pixel caption at x = 4 of a window
// whose right edge is at x = 385.
TEST(Placement, OnlyTheCaptionLeftOfItsButtonsCountsAsReachable) {
  const RECT work[1] = {{0, 0, 1280, 1024}};
  struct Case {
    const char *name;
    int windowLeft;
    int buttonWidth;
    bool reachable;
  } cases[] = {
      // The window hangs off the left edge; what is on screen is its right
      // end: the frame's right 4 pixels, the buttons (3 * width), and as much
      // caption as the row says.
      {"classic: only the buttons and the frame on screen", -385 + 3 * 18 + 4, 18, false},
      {"classic: 39 pixels of caption besides the buttons", -385 + 3 * 18 + 4 + 39, 18, false},
      {"classic: 40 pixels of caption besides the buttons", -385 + 3 * 18 + 4 + 40, 18, true},
      {"Windows 10: only the buttons on screen", -385 + 3 * 46 + 4, 46, false},
      {"Windows 10: the close button and more (60 pixels)", -385 + 60, 46, false},
      {"Windows 10: 40 pixels of caption besides the buttons", -385 + 3 * 46 + 4 + 40, 46, true},
      // The earlier cases: the left end on screen is all caption.
      {"40 pixels at the right edge", 1280 - 4 - 40, 46, true},
      {"39 pixels at the right edge", 1280 - 4 - 39, 46, false},
      {"wholly on screen", 100, 46, true},
  };
  for (const Case &c : cases) {
    const Rect caption = {c.windowLeft + 4, 100, 377, 23};
    const int buttonsLeft = caption.Left + caption.Width - 3 * c.buttonWidth;
    EXPECT_EQ(c.reachable, TitleBarReachable(DraggableCaption(caption, buttonsLeft), work, 1)) << c.name;
  }
  // Buttons reported beyond the caption change nothing; over all of it,
  // nothing is left to drag.
  EXPECT_EQ((Rect{4, 0, 377, 23}), DraggableCaption({4, 0, 377, 23}, 1000));
  EXPECT_EQ((Rect{4, 0, 0, 23}), DraggableCaption({4, 0, 377, 23}, 0));
  EXPECT_FALSE(TitleBarReachable(DraggableCaption({4, 0, 377, 23}, 0), work, 1));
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

TEST(Anchors, AControlKeepsItsDistanceToEachAnchoredSideAndStretchesBetweenTwo) {
  const Rect placed = {10, 20, 100, 30};
  struct Case {
    const char *name;
    unsigned anchors;
    Rect want; // in a client area 50 wider and 40 higher than designed
  } cases[] = {
      {"left and top: stays", akLeft | akTop, {10, 20, 100, 30}},
      {"none: stays, as left and top", 0, {10, 20, 100, 30}},
      {"right: moves right", akRight, {60, 20, 100, 30}},
      {"left and right: widens", akLeft | akRight, {10, 20, 150, 30}},
      {"bottom: moves down", akBottom, {10, 60, 100, 30}},
      {"top and bottom: grows", akTop | akBottom, {10, 20, 100, 70}},
      {"right and bottom: moves both ways", akRight | akBottom, {60, 60, 100, 30}},
      {"all four: stretches both ways", akLeft | akTop | akRight | akBottom, {10, 20, 150, 70}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, Anchored(placed, c.anchors, 50, 40)) << c.name;
  // A smaller client area moves and shrinks alike; the width may go below
  // zero here (placing clamps it).
  EXPECT_EQ((Rect{10, 20, 40, 30}), Anchored(placed, akLeft | akRight, -60, 0));
  EXPECT_EQ((Rect{-50, 20, 100, 30}), Anchored(placed, akRight, -60, 0));
}

TEST(Scaling, ADesignRectangleIsScaledEdgeByEdgeSoThatNeighboursStillTouch) {
  struct Case {
    Rect design;
    int dpi;
    Rect want;
  } cases[] = {
      {{8, 240, 97, 30}, 96, {8, 240, 97, 30}},
      {{8, 240, 97, 30}, 120, {10, 300, 121, 38}},
      {{8, 240, 97, 30}, 144, {12, 360, 146, 45}},
      {{8, 240, 97, 30}, 192, {16, 480, 194, 60}},
      // Two neighbours: 0..7 and 7..14 at 150 %: edges 0, 11 (10.5), 21.
      {{0, 0, 7, 7}, 144, {0, 0, 11, 11}},
      {{7, 7, 7, 7}, 144, {11, 11, 10, 10}},
      {{0, 0, 0, 0}, 144, {0, 0, 0, 0}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, ScaleRect(c.design, c.dpi)) << c.dpi << " DPI";
}
