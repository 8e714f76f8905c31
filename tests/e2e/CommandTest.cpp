// The move/copy command end to end: the real library in a program playing
// the host, the folder dialog driven from inside its modal loop, the
// settings file and the host calls checked afterwards.
#include "tests/e2e/CommandFixture.h"

using namespace testing_support;
using driver::Button;
using driver::Click;
using driver::Tree;

// The loaded plug-in, its data folder and the fake host (see CommandFixture.h).
class CommandTest : public CommandFixture {};

namespace {

struct Bounds {
  long Left, Top, Width, Height;
};
// Converts the window rectangle to left, top, width and height. For example, left 100 and right
// 493 give a width of 393.
Bounds BoundsOf(HWND hwnd) {
  RECT r = driver::WindowRect(hwnd);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Where the form library centres a 393 x 301 dialog on this screen.
Bounds Centred(long width = 393, long height = 301) {
  // Integer division, clamped at 0 when the screen is smaller than the dialog. On a 1920 x 1080
  // screen this gives a left of (1920 - 393) / 2 = 763 and a top of (1080 - 301) / 2 = 389.
  return {std::max(0L, (GetSystemMetrics(SM_CXSCREEN) - width) / 2),
          std::max(0L, (GetSystemMetrics(SM_CYSCREEN) - height) / 2), width, height};
}

} // namespace

// The fixture starts with no settings file, so this is the plug-in's first run.
TEST_F(CommandTest, FirstRunOpensCentredWithNothingSelectedAndCancelSavesBounds) {
  Bounds seen = {};
  std::string selected = "not read";
  RunCommand([&](HWND dialog) {
    seen = BoundsOf(dialog);
    selected = driver::SelectedPath(Tree(dialog));
    Click(Button(dialog, driver::CancelCaption));
  });
  const Bounds c = Centred();
  EXPECT_EQ(c.Left, seen.Left);
  EXPECT_EQ(c.Top, seen.Top);
  EXPECT_EQ(393, seen.Width);
  EXPECT_EQ(301, seen.Height);
  // With no remembered folder, the tree opens with no node selected.
  EXPECT_EQ("", selected);
  EXPECT_EQ(std::to_string(c.Top), Ini("Window", "Top"));
  EXPECT_EQ(std::to_string(c.Left), Ini("Window", "Left"));
  EXPECT_EQ("301", Ini("Window", "Height"));
  EXPECT_EQ("393", Ini("Window", "Width"));
  EXPECT_EQ("", Ini("Current", "box1")); // present and empty
  EXPECT_TRUE(Moves().empty());
}

TEST_F(CommandTest, AsksTheHostForMailboxAndDataFolderAndShowsTheSortedTree) {
  std::vector<driver::TreeItem> items;
  RunCommand([&](HWND dialog) {
    items = driver::Items(Tree(dialog));
    Click(Button(dialog, driver::CancelCaption));
  });
  std::string listing;
  // Each line is two spaces per depth level, then the caption and the image index. This makes the
  // order, the nesting and the icons comparable in one string.
  for (const auto &i : items)
    listing += std::string(i.Depth * 2, ' ') + i.Caption + " " + std::to_string(i.Image) + "\n";
  // "!!!!Inbox" sorts ahead of "sub" and is the only node with image 2. Mailboxes use image 0 and
  // the other folders use image 1.
  EXPECT_EQ("box1 0\n"
            "  !!!!Inbox 2\n"
            "  sub 1\n"
            "    deep 1\n"
            "box2 0\n"
            "  other 1\n",
            listing);
  const auto &calls = fakehost::Host().Calls;
  // Asserted before the two indexed reads, so a short call list stops the test instead of reading
  // past the end.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ("LVA_GetCurrentMailBox", calls[0].Function);
  EXPECT_EQ("LVA_GetDataFolder", calls[1].Function);
}

TEST_F(CommandTest, StoredBoundsFollowTheMinusOneRuleAndTheMinimumSize) {
  RECT work = {};
  // Read before the table is built, because the expected bounds of the last two cases are derived
  // from the work area.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  struct Case {
    const char *name;
    std::vector<std::pair<const char *, const char *>> stored;
    Bounds expected; // Left -1: centred at the designed size
  } cases[] = {
      {"Top -1 with the others present: centred", {{"Top", "-1"}, {"Left", "10"}, {"Height", "500"}, {"Width", "600"}},
       {-1, 0, 393, 301}},
      {"Top $FFFFFFFF reads as -1", {{"Top", "$FFFFFFFF"}, {"Left", "10"}}, {-1, 0, 393, 301}},
      {"Top the integer rule rejects: no position saved", {{"Top", "1F"}, {"Left", "10"}}, {-1, 0, 393, 301}},
      {"Top alone keeps the designed left and size", {{"Top", "50"}}, {192, 50, 393, 301}},
      {"all four", {{"Top", "40"}, {"Left", "30"}, {"Height", "400"}, {"Width", "500"}}, {30, 40, 500, 400}},
      {"too small becomes the minimum", {{"Top", "20"}, {"Left", "30"}, {"Height", "50"}, {"Width", "100"}},
       {30, 20, 350, 150}},
      {"partly off the screen, the title bar reachable: kept", {{"Top", "200"}, {"Left", "1000"}},
       {1000, 200, 393, 301}},
      {"the title bar above the screen: moved into the work area at its size",
       {{"Top", "-200"}, {"Left", "1000"}},
       {work.right - 393, work.top, 393, 301}},
      {"on no monitor: moved into the work area at its size",
       {{"Top", "-200"}, {"Left", "3000"}},
       {work.right - 393, work.top, 393, 301}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a settings file that holds only its own stored keys, not the bounds
    // the previous case saved.
    DeleteFileA(plugin.IniPath().c_str());
    for (const auto &kv : c.stored)
      SetIni("Window", kv.first, kv.second);
    Bounds seen = {};
    RunCommand([&](HWND dialog) {
      seen = BoundsOf(dialog);
      Click(Button(dialog, driver::CancelCaption));
    });
    // A Left of -1 in the table stands for "centred", so it is replaced by the screen-dependent
    // Centred() value.
    const Bounds want = c.expected.Left == -1 ? Centred() : c.expected;
    EXPECT_EQ(want.Left, seen.Left);
    EXPECT_EQ(want.Top, seen.Top);
    EXPECT_EQ(want.Width, seen.Width);
    EXPECT_EQ(want.Height, seen.Height);
    // Closed without moving: saved as shown.
    EXPECT_EQ(std::to_string(want.Top), Ini("Window", "Top"));
    EXPECT_EQ(std::to_string(want.Left), Ini("Window", "Left"));
    EXPECT_EQ(std::to_string(want.Height), Ini("Window", "Height"));
    EXPECT_EQ(std::to_string(want.Width), Ini("Window", "Width"));
  }
}

// Move and Copy are pressed with nothing selected; neither may close the dialog or reach the host.
TEST_F(CommandTest, MoveWithoutSelectionKeepsTheDialogOpen) {
  bool stayedOpen = false;
  RunCommand([&](HWND dialog) {
    Click(Button(dialog, driver::MoveCaption));
    Click(Button(dialog, driver::CopyCaption));
    stayedOpen = IsWindowVisible(dialog) != FALSE;
    // The modal loop is still running; choose a folder now.
    HWND tree = Tree(dialog);
    driver::Select(tree, driver::FindItem(tree, "box1/sub/deep"));
    Click(Button(dialog, driver::MoveCaption));
  });
  EXPECT_TRUE(stayedOpen);
  auto moves = Moves();
  ASSERT_EQ(1u, moves.size());
  // The host receives the folder id relative to the data folder, with a trailing backslash. The
  // flag 0 marks a Move.
  EXPECT_EQ("box1.mb\\sub\\deep\\", moves[0].Text);
  EXPECT_EQ(0, moves[0].Number);
}

TEST_F(CommandTest, EscAndTheWindowFrameCloseLikeCancel) {
  struct Case {
    const char *name;
    std::function<void(HWND)> close;
  } cases[] = {
      {"Esc", [](HWND) { driver::PostKey(VK_ESCAPE); }},
      {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"WM_CLOSE", [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }},
      {"Cancel", [](HWND d) { Click(Button(d, driver::CancelCaption)); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(plugin.IniPath().c_str());
    RunCommand([&](HWND dialog) {
      HWND tree = Tree(dialog);
      driver::Select(tree, driver::FindItem(tree, "box1/sub"));
      c.close(dialog);
    });
    EXPECT_TRUE(Moves().empty());
    EXPECT_NE("<none>", Ini("Window", "Top"));
    // box1/sub was selected before closing, yet the key stays empty, so no close path remembers
    // the selection.
    EXPECT_EQ("", Ini("Current", "box1"));
  }
  // And each again after a Move in the same load: what the last run chose
  // is not carried into this one.
  for (const Case &c : cases) {
    // Each pass runs the command twice: first a Move, then the close under test.
    SCOPED_TRACE(std::string(c.name) + " after a Move");
    RunCommand([](HWND dialog) {
      HWND tree = Tree(dialog);
      driver::Select(tree, driver::FindItem(tree, "box2/other"));
      Click(Button(dialog, driver::MoveCaption));
    });
    ASSERT_EQ(1u, Moves().size());
    RunCommand([&](HWND dialog) { c.close(dialog); });
    EXPECT_TRUE(Moves().empty()) << "the last run's Move was made again";
    // The key still holds the earlier Move's folder, stored as the data folder plus the folder id.
    EXPECT_EQ(Data() + "box2.mb\\other\\", Ini("Current", "box1"));
  }
}

// Every way to choose: the buttons and the keys, on a folder or a mailbox,
// pass the host the chosen node's folder identifier with the flag of Move
// (0) or Copy (-1), and remember the folder for the mailbox. The dialog
// opens with box1/sub preselected; a row may select another node first.
TEST_F(CommandTest, EveryWayToChooseMovesOrCopiesTheChosenFolder) {
  // With Mode 1, each run preselects the folder stored under the mailbox's key. The cases with a
  // null select rely on this to start on box1/sub.
  SetIni("Current", "Mode", "1");
  struct Case {
    const char *name;
    const char *select; // a caption path, or null to keep the preselection
    std::function<void(HWND)> press;
    const char *folderID;
    int flag;
  } cases[] = {
      {"the Move button", "box1/sub/deep", [](HWND d) { Click(Button(d, driver::MoveCaption)); },
       "box1.mb\\sub\\deep\\", 0},
      {"the Copy button", "box1/sub/deep", [](HWND d) { Click(Button(d, driver::CopyCaption)); },
       "box1.mb\\sub\\deep\\", -1},
      {"Copy on a mailbox", "box2", [](HWND d) { Click(Button(d, driver::CopyCaption)); }, "box2.mb\\", -1},
      {"Enter on the tree presses Move", nullptr, [](HWND) { driver::PostKey(VK_RETURN); }, "box1.mb\\sub\\", 0},
      {"Alt+M", nullptr, [](HWND d) { driver::PostAltChar(d, 'm'); }, "box1.mb\\sub\\", 0},
      {"Alt+C", nullptr, [](HWND d) { driver::PostAltChar(d, 'c'); }, "box1.mb\\sub\\", -1},
      {"Enter on the focused Copy button", nullptr,
       [](HWND d) {
         // Called from inside the modal loop on the same thread, so the focus change takes effect
         // before the posted Enter is delivered.
         SetFocus(Button(d, driver::CopyCaption));
         driver::PostKey(VK_RETURN);
       },
       "box1.mb\\sub\\", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetIni("Current", "box1", Data() + "box1.mb\\sub\\");
    RunCommand([&](HWND dialog) {
      if (c.select) {
        HWND tree = Tree(dialog);
        driver::Select(tree, driver::FindItem(tree, c.select));
      }
      c.press(dialog);
    });
    auto moves = Moves();
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ(c.folderID, moves[0].Text);
    EXPECT_EQ(c.flag, moves[0].Number);
    EXPECT_EQ(Data() + c.folderID, Ini("Current", "box1"));
  }
}

// The expected focus order is tree, Move, Copy, Cancel, and then back to the tree.
TEST_F(CommandTest, TabMovesTheFocusTreeMoveCopyCancel) {
  std::vector<HWND> order;
  HWND tree = nullptr, move = nullptr, copy = nullptr, cancel = nullptr;
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [&](HWND d) {
    tree = Tree(d);
    move = Button(d, driver::MoveCaption);
    copy = Button(d, driver::CopyCaption);
    cancel = Button(d, driver::CancelCaption);
    order.push_back(GetFocus());
  });
  driver::AddTabPresses(script, 4, order);
  script.OnWindow(driver::SelectCaption, [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); });
  script.Start(30);
  plugin.RunCommand();
  ASSERT_EQ(5u, order.size());
  EXPECT_EQ(tree, order[0]);
  EXPECT_EQ(move, order[1]);
  EXPECT_EQ(copy, order[2]);
  EXPECT_EQ(cancel, order[3]);
  EXPECT_EQ(tree, order[4]);
}

// The "Folder" key set here is the fallback used when the mailbox's own key is absent or empty.
TEST_F(CommandTest, ModeTruePreselectsTheRememberedFolderOrTheFallback) {
  SetIni("Current", "Mode", "1");
  SetIni("Current", "Folder", Data() + "box2.mb\\other\\");
  struct Case {
    const char *name;
    const char *stored; // under the mailbox's key; null: absent
    std::string expectSelected;
    std::string expectSavedAfterCancel;
  } cases[] = {
      {"key absent: Folder", nullptr, "box2/other", Data() + "box2.mb\\other\\"},
      {"key empty: Folder", "", "box2/other", Data() + "box2.mb\\other\\"},
      {"key names a folder", "box1.mb\\sub\\deep\\", "box1/sub/deep", Data() + "box1.mb\\sub\\deep\\"},
      {"key names a folder that is gone", "box1.mb\\gone\\", "", Data() + "box1.mb\\gone\\"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A non-empty stored value is prefixed with the data folder, an empty one is written as "",
    // and null deletes the key by writing a null value.
    if (c.stored)
      SetIni("Current", "box1", *c.stored ? Data() + c.stored : std::string());
    else
      WritePrivateProfileStringA("Current", "box1", nullptr, plugin.IniPath().c_str());
    std::string selected;
    RunCommand([&](HWND dialog) {
      selected = driver::SelectedPath(Tree(dialog));
      Click(Button(dialog, driver::CancelCaption));
    });
    // For a folder that no longer exists nothing is selected, and Cancel keeps the stale path
    // instead of replacing it.
    EXPECT_EQ(c.expectSelected, selected);
    EXPECT_EQ(c.expectSavedAfterCancel, Ini("Current", "box1"));
    EXPECT_TRUE(Moves().empty());
  }
}

// Mode is never set here, so the plug-in runs with its default.
TEST_F(CommandTest, ModeFalseCarriesTheLastChoiceIntoAnotherMailboxsKey) {
  RunCommand([&](HWND dialog) {
    HWND tree = Tree(dialog);
    driver::Select(tree, driver::FindItem(tree, "box1/sub"));
    Click(Button(dialog, driver::MoveCaption));
  });
  // The second run asks for another mailbox, so the key it writes is "box2" rather than "box1".
  fakehost::Host().CurrentMailBox = "box2";
  std::string selected = "not read";
  RunCommand([&](HWND dialog) {
    selected = driver::SelectedPath(Tree(dialog));
    Click(Button(dialog, driver::CancelCaption));
  });
  EXPECT_EQ("", selected); // nothing preselected with Mode false
  EXPECT_EQ(Data() + "box1.mb\\sub\\", Ini("Current", "box2"));
  EXPECT_TRUE(Moves().empty());
}

TEST_F(CommandTest, ADialogClosedMaximisedReopensNormalWithThatRectangle) {
  RECT maximised = {};
  RunCommand([&](HWND dialog) {
    ShowWindow(dialog, SW_MAXIMIZE);
    maximised = driver::WindowRect(dialog);
    Click(Button(dialog, driver::CancelCaption));
  });
  // The saved values are the maximised window's own rectangle, not a restored one.
  EXPECT_EQ(std::to_string(maximised.top), Ini("Window", "Top"));
  EXPECT_EQ(std::to_string(maximised.right - maximised.left), Ini("Window", "Width"));
  bool zoomed = true;
  RECT again = {};
  RunCommand([&](HWND dialog) {
    zoomed = IsZoomed(dialog) != FALSE;
    again = driver::WindowRect(dialog);
    Click(Button(dialog, driver::CancelCaption));
  });
  // The dialog reopens at the maximised rectangle but in the normal state.
  EXPECT_FALSE(zoomed);
  EXPECT_TRUE(EqualRect(&maximised, &again));
}

TEST_F(CommandTest, AMinimisedDialogSavesItsRestoredRectangle) {
  SetIni("Window", "Top", "100");
  SetIni("Window", "Left", "120");
  RunCommand([&](HWND dialog) {
    ShowWindow(dialog, SW_MINIMIZE);
    Click(Button(dialog, driver::CancelCaption));
  });
  // The minimised dialog saves its restored position (the stored 100 and 120) and the designed
  // size, not the minimised placement.
  EXPECT_EQ("100", Ini("Window", "Top"));
  EXPECT_EQ("120", Ini("Window", "Left"));
  EXPECT_EQ("393", Ini("Window", "Width"));
  EXPECT_EQ("301", Ini("Window", "Height"));
}

TEST_F(CommandTest, TheHostsWindowsAreDisabledWhileTheDialogIsShown) {
  // A visible top-level window on this thread, standing in for a host window that the modal dialog
  // should disable.
  HWND host = CreateWindowExA(0, "STATIC", "host window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(host);
  bool enabledDuring = true;
  RunCommand([&](HWND dialog) {
    enabledDuring = IsWindowEnabled(host) != FALSE;
    Click(Button(dialog, driver::CancelCaption));
  });
  EXPECT_FALSE(enabledDuring);
  // Checked after the run returns: the host's window is enabled again once the dialog closes.
  EXPECT_TRUE(IsWindowEnabled(host));
  DestroyWindow(host);
}

TEST_F(CommandTest, ResizingKeepsTheMinimumSizeAndTheAnchors) {
  RECT tree0 = {}, move0 = {}, copy0 = {}, cancel0 = {}, client0 = {};
  RECT tree1 = {}, move1 = {}, copy1 = {}, cancel1 = {}, client1 = {};
  Bounds tiny = {};
  RunCommand([&](HWND dialog) {
    HWND tree = Tree(dialog), move = Button(dialog, driver::MoveCaption), copy = Button(dialog, driver::CopyCaption),
         cancel = Button(dialog, driver::CancelCaption);
    GetClientRect(dialog, &client0);
    tree0 = driver::ClientRectOf(tree);
    move0 = driver::ClientRectOf(move);
    copy0 = driver::ClientRectOf(copy);
    cancel0 = driver::ClientRectOf(cancel);
    RECT w = driver::WindowRect(dialog);
    MoveWindow(dialog, w.left, w.top, 100, 50, TRUE);
    tiny = BoundsOf(dialog);
    // Growing to 640 x 480 moves the controls by their anchors, and this is also the size that
    // Cancel saves.
    MoveWindow(dialog, w.left, w.top, 640, 480, TRUE);
    GetClientRect(dialog, &client1);
    tree1 = driver::ClientRectOf(tree);
    move1 = driver::ClientRectOf(move);
    copy1 = driver::ClientRectOf(copy);
    cancel1 = driver::ClientRectOf(cancel);
    Click(cancel);
  });
  EXPECT_EQ(350, tiny.Width);
  EXPECT_EQ(150, tiny.Height);
  // As laid out.
  EXPECT_EQ(8, tree0.left);
  EXPECT_EQ(8, tree0.top);
  EXPECT_EQ(move0.top - 8, tree0.bottom);
  // After growing: the tree follows all four edges, Move and Copy the
  // left and bottom, Cancel the right and bottom.
  EXPECT_EQ(8, tree1.left);
  EXPECT_EQ(8, tree1.top);
  // The tree's distance from the client area's right edge is unchanged, so the tree stretched with
  // the dialog.
  EXPECT_EQ(client0.right - tree0.right, client1.right - tree1.right);
  EXPECT_EQ(move1.top - 8, tree1.bottom);
  for (auto pair : {std::make_pair(move0, move1), std::make_pair(copy0, copy1)}) {
    EXPECT_EQ(pair.first.left, pair.second.left);
    EXPECT_EQ(client0.bottom - pair.first.bottom, client1.bottom - pair.second.bottom);
  }
  EXPECT_EQ(client0.right - cancel0.right, client1.right - cancel1.right);
  EXPECT_EQ(client0.bottom - cancel0.bottom, client1.bottom - cancel1.bottom);
  // Cancel keeps its width and moves with the right edge instead of stretching.
  EXPECT_EQ(cancel0.right - cancel0.left, cancel1.right - cancel1.left);
  // The resized bounds are what is saved.
  EXPECT_EQ("640", Ini("Window", "Width"));
  EXPECT_EQ("480", Ini("Window", "Height"));
}

namespace {
// Holds a key down in this thread's keyboard state (what GetKeyState reads).
void HoldKey(BYTE vk, bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  // The high bit 0x80 marks the key as down for GetKeyState; 0 releases it.
  keys[vk] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}
} // namespace

TEST_F(CommandTest, EnterAndEscWithAModifierHeldPressNothing) {
  SetIni("Current", "Mode", "1");
  SetIni("Current", "box1", Data() + "box1.mb\\sub\\");
  // Four combinations: Shift or Ctrl, each with Enter and with Esc.
  for (BYTE modifier : {VK_SHIFT, VK_CONTROL}) {
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
      SCOPED_TRACE(std::to_string(modifier) + "+" + std::to_string(key));
      bool stillOpen = false;
      ModalScript script;
      // The modifier is held before the key is posted, so the dialog sees the key with the
      // modifier down.
      script.OnWindow(driver::SelectCaption, [&](HWND) { HoldKey(modifier, true); });
      script.Then([&] {
        driver::PostKey(key);
        return true;
      });
      script.OnWindow(driver::SelectCaption, [&](HWND d) {
        stillOpen = IsWindowVisible(d) != FALSE;
        // Released before closing, so the held state does not carry into the next combination or
        // later tests.
        HoldKey(modifier, false);
        PostMessageA(d, WM_CLOSE, 0, 0);
      });
      script.Start();
      plugin.RunCommand();
      PumpMessages();
      EXPECT_TRUE(stillOpen);
      EXPECT_TRUE(Moves().empty());
    }
  }
}
