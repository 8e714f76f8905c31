/*
 * Runs a scripted walkthrough of the demo host and its plug-in, paced by a 50 ms thread timer so
 * that the plug-in's menus and modal dialogs keep pumping messages while the tour acts on them.
 * Build queues every step in order. Each step is a callable that gets the milliseconds since it
 * began and returns true when it is done. Run advances one step per tick until a step fails or
 * times out, which switches the tour to closing the thread's windows. Steps share state through
 * members such as picked_ and movesBefore_, so a dialog's steps must come before the step that
 * compares move counts.
 */
#include "demo/Tour.h"

#include "demo/HostExports.h"
#include "demo/Log.h"
#include "drive/Drive.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace demo {

namespace {

// The tour the static timer callback drives. Start sets it; the destructor clears it only if it
// still points at the tour being destroyed.
Tour *activeTour = nullptr;

// What the plug-in shows; the tour checks it byte for byte.
const char CommandCaption[] = "メールの移動/コピー(&M)...";
const char SelectCaption[] = "Parcelon";
const char SetupCaption[] = "設定";
// Button captions keep their "&" accelerator marker because Child compares them with the raw text
// that GetWindowTextA returns.
const char MoveCaption[] = "移動(&M)";
const char CopyCaption[] = "コピー(&C)";
const char CancelCaption[] = "キャンセル";

// The plug-in's folder tree for the sample data folder: depth and caption
// of every node in order (hidden folders, "#Attach" and "#Tml" absent).
const char *const ExpectedTree[] = {
    "0 プライベート", "1 受信箱", "2 家族", "2 友人", "3 同窓会", "1 送信箱", "1 下書き", "1 送信済み",
    "1 リマインダ", "1 ごみ箱", "1 旅行", "2 京都", "0 仕事", "1 受信箱", "2 プロジェクト", "3 ソフトウェア",
    "3 予定表", "2 会議", "1 送信箱", "1 下書き", "1 送信済み", "1 リマインダ", "1 ごみ箱", "1 経理", "0 趣味",
    "1 受信箱", "1 送信済み", "1 ごみ箱", "1 音楽", "1 写真", "2 ゾウの写真",
};

// Identifiers are relative to the data folder and end in a backslash, so the checks append a file
// name directly. The "/"-joined paths name the same folders as dialog tree captions, in the form
// FindItem matches.
const char InboxID[] = "Private.mb\\!!!!Inbox\\";
const char FamilyID[] = "Private.mb\\!!!!Inbox\\家族\\";
const char FamilyPath[] = "プライベート/受信箱/家族";
const char ScheduleID[] = "Work.mb\\!!!!Inbox\\プロジェクト\\予定表\\";
const char SchedulePath[] = "仕事/受信箱/プロジェクト/予定表";

// Windows as a user meets them: the library the tests use too.
using drive::ClassOf;
using drive::FindItem;
using drive::TreeItem;
using drive::TreeItems;
std::string Text(HWND h) { return drive::WindowText(h); }
std::vector<HWND> VisibleThreadWindows() { return drive::ThreadWindows(); }
HWND ThreadWindow(const std::string &caption) { return drive::FindThreadWindow(caption); }

// The plug-in's folder dialog: captioned "Parcelon" and holding a tree
// (its error messages carry the same caption).
HWND SelectDialog() {
  for (HWND h : VisibleThreadWindows())
    if (Text(h) == SelectCaption && FindWindowExA(h, nullptr, WC_TREEVIEWA, nullptr))
      return h;
  return nullptr;
}

// "#32768" is the class of a popup menu's window. A visible one on this thread means a menu is
// open, which is how the menu steps wait for it to open and close.
HWND MenuWindow() {
  for (HWND h : VisibleThreadWindows())
    if (ClassOf(h) == "#32768")
      return h;
  return nullptr;
}

// A child with this class and caption; the topmost on screen if several.
HWND Child(HWND parent, const char *className, const std::string &caption) {
  HWND best = nullptr;
  RECT bestRect = {};
  for (HWND h = FindWindowExA(parent, nullptr, className, nullptr); h; h = FindWindowExA(parent, h, className, nullptr)) {
    if (Text(h) != caption)
      continue;
    RECT r;
    GetWindowRect(h, &r);
    // Several children can share a caption, for example the same radio button in two groups.
    // Keeping the smallest screen top selects the upper one.
    if (!best || r.top < bestRect.top) {
      best = h;
      bestRect = r;
    }
  }
  return best;
}

// A null button reads as unchecked, so a missing control makes the check fail.
bool Checked(HWND button) { return button && SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Captions from the top level down to the item, joined by "/".
std::string ItemPath(const std::vector<TreeItem> &items, HTREEITEM target) {
  // A handle that is not in the list gives an empty path, which compares equal to the "nothing
  // preselected" expectation.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Item == target)
      return drive::ItemPath(items, i);
  return std::string();
}

void MouseInput(int x, int y, DWORD buttons) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // Absolute SendInput coordinates span 0..65535 across the primary screen. On a 1920-pixel-wide
  // screen, x = 959 becomes MulDiv(959, 65535, 1919) = 32750.
  input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  // With buttons set to 0 the pointer only moves, which hovers and highlights a menu item. Adding
  // down or up flags clicks at the same point.
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttons;
  SendInput(1, &input, sizeof input);
}

std::string IniValue(const std::string &ini, const char *section, const char *key) {
  char value[256] = "";
  // The "(none)" default makes a missing key show up distinctly in the check's log instead of
  // looking like an empty value. The buffer holds at most 255 characters.
  GetPrivateProfileStringA(section, key, "(none)", value, sizeof value, ini.c_str());
  return value;
}

// Waits `ms` before going on (for painting to finish, say).
auto Pause(int ms) {
  // Run polls every 50 ms, so a pause lasts until the first tick at or after `ms`.
  return [ms](int elapsed) { return elapsed >= ms; };
}

} // namespace

// The whole step list is built here, and nothing runs until Start is called.
Tour::Tour(MainWindow &window, const MailStore &store, std::string outDir, std::string iniPath)
    : window_(window), store_(store), outDir_(std::move(outDir)), iniPath_(std::move(iniPath)) {
  Build();
}

Tour::~Tour() {
  if (timer_)
    KillTimer(nullptr, timer_);
  if (activeTour == this)
    activeTour = nullptr;
}

// An empty title keeps the step out of the "step done" log, which is how pauses stay quiet.
void Tour::Add(const std::string &title, Step body, int timeoutMs) {
  steps_.push_back({title, std::move(body), timeoutMs});
}

void Tour::Start() {
  activeTour = this;
  // started_ is used for the total duration logged by the final step. stepStarted_ is the base for
  // the first step's elapsed time.
  started_ = stepStarted_ = GetTickCount();
  Log("tour: %d steps", static_cast<int>(steps_.size()));
  // A timer with no window gets a system-chosen id and calls the static Tick. That call reaches
  // the tour only through activeTour.
  timer_ = SetTimer(nullptr, 0, 50, &Tour::Tick);
}

void CALLBACK Tour::Tick(HWND, UINT, UINT_PTR, DWORD) {
  // Every exception is swallowed here because the caller is the system's timer dispatch, not the
  // tour.
  try {
    if (activeTour)
      activeTour->Run();
  } catch (...) { // nothing may leave a timer callback
  }
}

void Tour::Run() {
  if (running_) // a step that enters a modal loop sees the timer again
    return;
  running_ = true;
  // The time is read once so that a step's elapsed time and the next step's start agree.
  const DWORD now = GetTickCount();
  if (aborting_) {
    // Close the menu and the dialogs first (closing them cancels them),
    // then the main window, which ends the program.
    EndMenu();
    // This block repeats on every tick while aborting. WM_CLOSE is posted to each other visible
    // window until none remain or 5 s have passed. Only then is the main window closed. Unsigned
    // tick arithmetic keeps the 5 s test correct across a GetTickCount wrap.
    bool others = false;
    for (HWND h : VisibleThreadWindows())
      if (h != window_.Handle()) {
        PostMessageA(h, WM_CLOSE, 0, 0);
        others = true;
      }
    if (!others || now - abortStarted_ > 5000) {
      KillTimer(nullptr, timer_);
      timer_ = 0;
      PostMessageA(window_.Handle(), WM_CLOSE, 0, 0);
    }
  } else if (next_ < steps_.size()) {
    Entry &step = steps_[next_];
    // A step that returns false is called again on the next tick with a larger elapsed value.
    const int elapsed = static_cast<int>(now - stepStarted_);
    bool done = false;
    try {
      done = step.Body(elapsed);
    } catch (...) {
      // done stays false here, and the timeout branch is skipped because Abort has just set
      // aborting_.
      Abort("step \"" + step.Title + "\" failed with an error");
    }
    if (done) {
      if (!step.Title.empty())
        Log("tour: step done: %s", step.Title.c_str());
      // The next step measures its elapsed time from this tick, so a following Pause counts from
      // here.
      ++next_;
      stepStarted_ = now;
    } else if (!aborting_ && elapsed > step.TimeoutMs) {
      // The timeout is reported in whole seconds by integer division: 5000 ms reads "5 s" and 2500
      // ms reads "2 s". Once next_ reaches the end of the list, Run does nothing.
      Abort("step \"" + step.Title + "\" did not happen within " + std::to_string(step.TimeoutMs / 1000) + " s");
    }
  }
  running_ = false;
}

void Tour::Abort(const std::string &why) {
  // An abort counts as one failure. Later ticks then take over the closing of windows.
  ++failures_;
  Log("tour: FAILED: %s; closing the windows", why.c_str());
  aborting_ = true;
  abortStarted_ = GetTickCount();
}

// A failed check never stops the tour. The result is returned so that a step can skip work that
// depends on it, as the dialog step does when the target item is missing.
bool Tour::Check(bool condition, const std::string &what) {
  ++checks_;
  if (condition) {
    Log("tour:   ok: %s", what.c_str());
  } else {
    ++failures_;
    Log("tour:   FAILED: %s", what.c_str());
  }
  return condition;
}

void Tour::Shot(const std::string &name) {
  // The main window and whatever the thread shows on top of it.
  RECT area;
  GetWindowRect(window_.Handle(), &area);
  // The area is the union of the main window and every visible window of this thread, such as open
  // menus and dialogs. It is then clipped to the primary screen.
  for (HWND h : VisibleThreadWindows()) {
    RECT r;
    GetWindowRect(h, &r);
    UnionRect(&area, &area, &r);
  }
  const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  IntersectRect(&area, &area, &screen);
  char file[64];
  // The counter is pre-incremented, so the first picture is "01-main.bmp". snprintf truncates a
  // name that would overflow the 64-byte buffer.
  snprintf(file, sizeof file, "%02d-%s.bmp", ++shots_, name.c_str());
  const bool ok = drive::SaveScreenshot(outDir_ + file, &area);
  Check(ok, std::string("screenshot ") + file);
}

void Tour::OpenContextMenu(int menuType) {
  // Where a right click would be: on the focused message, or in the view.
  POINT p = {40, 40};
  // The fallback is (40, 40) in the target's client area, used for the message view or when the
  // list has no focused row.
  HWND target = window_.View();
  if (menuType == MenuTypeMailList) {
    target = window_.List();
    // A start index of -1 searches from the first row. LVM_GETITEMRECT reads the requested portion
    // (LVIR_LABEL) from rect.left on input.
    const int row = static_cast<int>(SendMessageA(target, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    RECT item = {LVIR_LABEL, 0, 0, 0};
    if (row >= 0 && SendMessageA(target, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item)))
      p = {item.left + 40, (item.top + item.bottom) / 2};
  }
  ClientToScreen(target, &p);
  Log("tour: right click in the %s at (%ld, %ld)", menuType == MenuTypeMailList ? "message list" : "message view",
      p.x, p.y);
  // The message is posted rather than handled inline, so this step returns at once. The host opens
  // the menu from its own message handling, and the next step waits for it. lParam carries screen
  // coordinates.
  PostMessageA(window_.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), MAKELPARAM(p.x, p.y));
}

// Queues four steps, or six with a photograph: open the menu, verify it, optionally pause and
// photograph, then choose the item or close the menu, and finally wait for it to close. The item
// rectangle lives in a shared_ptr because the verify step measures it and the choose step uses it
// on a later tick.
void Tour::AddMenuSteps(int menuType, const std::string &shot, bool expectItem, int expectedPosition, bool choose) {
  const std::string which = menuType == MenuTypeMailList ? "mail-list" : "message-view";
  auto item = std::make_shared<RECT>();
  Add("open the " + which + " context menu", [this, menuType](int) {
    OpenContextMenu(menuType);
    return true;
  });
  Add("the " + which + " context menu is shown", [=](int) {
    HMENU menu = window_.TrackedMenu();
    // This step keeps waiting until the host reports a tracked menu of the expected type and its
    // window is visible.
    if (!menu || !MenuWindow() || window_.TrackedMenuType() != menuType)
      return false;
    // The plug-in's item is the one whose identifier the host handed out.
    const int count = GetMenuItemCount(menu);
    int position = -1;
    for (int i = 0; i < count; ++i) {
      const UINT id = GetMenuItemID(menu, i);
      // Separators and submenus return -1 here. If several items fall inside the host's command
      // range, the last one wins.
      if (id != static_cast<UINT>(-1) && id >= static_cast<UINT>(FirstCommandId) && id <= static_cast<UINT>(LastCommandId))
        position = i;
    }
    if (!expectItem) {
      Check(position < 0, which + " menu has no plug-in item");
      return true;
    }
    char caption[256] = "";
    if (position >= 0)
      GetMenuStringA(menu, position, caption, sizeof caption, MF_BYPOSITION);
    // An expectedPosition of -1 means "last": with 7 items, the expected position is 6.
    const int expected = expectedPosition < 0 ? count - 1 : expectedPosition;
    Check(position == expected, which + " menu has the plug-in's item at position " + std::to_string(expected) +
                                    " (found at " + std::to_string(position) + " of " + std::to_string(count) + ")");
    // When no item was found, the caption stays empty, so this check fails as well.
    Check(std::string(caption) == CommandCaption, std::string("its caption is \"") + CommandCaption + "\" (\"" +
                                                      caption + "\")");
    // A popup menu's items are measured in its own window: no window given.
    if (position >= 0 && GetMenuItemRect(nullptr, menu, position, item.get())) {
      Log("tour: pointer to the item at (%ld, %ld)", (item->left + item->right) / 2, (item->top + item->bottom) / 2);
      MouseInput((item->left + item->right) / 2, (item->top + item->bottom) / 2, 0); // hover: highlighted
    }
    return true;
  });
  if (!shot.empty()) {
    // The pause gives the highlighted menu time to paint before the screenshot.
    Add("", Pause(500));
    Add("photograph the menu", [this, shot](int) {
      Shot(shot);
      return true;
    });
  }
  if (choose) {
    Add("choose the plug-in's item", [item](int) {
      const int x = (item->left + item->right) / 2, y = (item->top + item->bottom) / 2;
      // A press and release at the item's centre, in screen coordinates, picks it the way a user's
      // click would.
      MouseInput(x, y, MOUSEEVENTF_LEFTDOWN);
      MouseInput(x, y, MOUSEEVENTF_LEFTUP);
      return true;
    });
  } else {
    Add("close the menu", [](int) {
      // EndMenu cancels this thread's tracked menu without choosing anything.
      EndMenu();
      return true;
    });
  }
  Add("the menu has closed", [](int) { return MenuWindow() == nullptr; }, 5000);
}

// Queues the steps for the plug-in's dialog: verify the tree and the preselection, select the
// target, photograph, press a button, then wait for the dialog to close. The move-call count is
// recorded before the button is pressed, so later steps can tell how many moves that press caused.
void Tour::AddDialogSteps(const std::string &target, const std::string &shot, const char *button,
                          const std::string &expectPreselected) {
  Add("the plug-in's folder dialog is open", [=](int) {
    HWND dialog = SelectDialog();
    if (!dialog)
      return false;
    HWND tree = FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr);
    // Reading the tree may briefly expand collapsed nodes so that their children are filled in.
    const std::vector<TreeItem> items = TreeItems(tree);
    std::string shown, expected;
    for (const TreeItem &i : items)
      shown += (shown.empty() ? "" : ", ") + std::to_string(i.Depth) + " " + i.Caption;
    for (const char *e : ExpectedTree)
      expected += (expected.empty() ? "" : ", ") + std::string(e);
    if (!Check(shown == expected, "the dialog's tree shows the data folder's mailboxes and folders, sorted, "
                                  "without hidden folders, \"#Attach\" and \"#Tml\""))
      Log("tour:   expected: %s\ntour:   shown:    %s", expected.c_str(), shown.c_str());
    // TVGN_CARET gives the selected item. With no selection, the preselected path is empty.
    const HTREEITEM selected =
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    const std::string preselected = selected ? ItemPath(items, selected) : std::string();
    Check(preselected == expectPreselected,
          "preselected: \"" + expectPreselected + "\" (\"" + preselected + "\")");
    const HTREEITEM item = FindItem(items, target);
    if (Check(item != nullptr, "the tree has \"" + target + "\"")) {
      // Selecting, scrolling to and focusing the item makes the dialog act on it when the button
      // is pressed.
      SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
      SetFocus(tree);
    }
    movesBefore_ = CallCounts().MoveSelectedMessages;
    return true;
  });
  Add("", Pause(500));
  Add("photograph the dialog", [this, shot](int) {
    Shot(shot);
    return true;
  });
  // The step keeps retrying until the dialog and its button exist. BM_CLICK runs the dialog's own
  // handler, as a real click would.
  Add(std::string("press \"") + button + "\"", [button](int) {
    HWND dialog = SelectDialog();
    HWND b = dialog ? Child(dialog, "BUTTON", button) : nullptr;
    if (!b)
      return false;
    SendMessageA(b, BM_CLICK, 0, 0);
    return true;
  });
  Add("the folder dialog has closed", [](int) { return SelectDialog() == nullptr; }, 5000);
}

// The sections depend on each other's results. The inbox holds 8 messages after the move, and
// section 5 expects the dialog to preselect the schedule folder that section 2 chose.
void Tour::Build() {
  // Each folder identifier is appended to this path to reach the message files.
  const std::string data = store_.DataFolder();

  Add("the main window shows the inbox", [this](int elapsed) {
    // The first step waits until the window is visible and at least 800 ms have passed.
    if (!IsWindowVisible(window_.Handle()) || elapsed < 800)
      return false;
    Check(window_.CurrentFolder() == InboxID, std::string("current folder ") + InboxID);
    Check(window_.ShownMessages().size() == 10, "the inbox lists 10 messages (" +
                                                    std::to_string(window_.ShownMessages().size()) + ")");
    Shot("main");
    return true;
  });

  // 1. Move two messages into a subfolder.
  Add("select two messages", [this](int) {
    window_.SelectMessages({0, 1});
    // The file names are kept because the selection no longer holds them once they have been
    // moved.
    picked_ = window_.SelectedFiles();
    return Check(picked_.size() == 2, "two messages selected");
  });
  // By default the item is expected at the top of the list's menu, and it is chosen. The empty
  // preselection on the next call reflects that remembering the folder is still off.
  AddMenuSteps(MenuTypeMailList, "mail-list-menu", true, 0, true);
  AddDialogSteps(FamilyPath, "move-dialog", MoveCaption, "");
  Add("the two messages were moved", [this, data](int) {
    // movesBefore_ was set by the dialog step just before the button was pressed.
    Check(CallCounts().MoveSelectedMessages == movesBefore_ + 1, "the plug-in asked the host once to move");
    for (const std::string &f : picked_) {
      Check(IsFile(data + FamilyID + f), f + " is now in " + FamilyID);
      Check(!IsFile(data + InboxID + f), f + " is no longer in " + InboxID);
    }
    Check(window_.ShownMessages().size() == 8, "the inbox lists 8 messages");
    return true;
  });
  Add("", Pause(300));
  Add("photograph the inbox after the move", [this](int) {
    Shot("after-move");
    return true;
  });
  Add("open the destination folder", [this](int) {
    Check(window_.OpenFolder(FamilyID), std::string("open ") + FamilyID);
    // The count is 4: the 2 messages already in the folder plus the 2 moved.
    Check(window_.ShownMessages().size() == 4, "it lists 4 messages (2 + 2 moved)");
    return true;
  });
  Add("", Pause(400));
  Add("photograph the destination", [this](int) {
    Shot("moved-here");
    // The tour reopens the inbox so that the next section selects messages from it.
    window_.OpenFolder(InboxID);
    return true;
  });

  // 2. Copy one message into a folder of another mailbox.
  Add("select one message", [this](int) {
    window_.SelectMessages({0});
    picked_ = window_.SelectedFiles();
    return Check(picked_.size() == 1, "one message selected");
  });
  AddMenuSteps(MenuTypeMailList, "", true, 0, true);
  AddDialogSteps(SchedulePath, "copy-dialog", CopyCaption, "");
  Add("the message was copied", [this, data](int) {
    // A copy is counted under the same host function as a move.
    Check(CallCounts().MoveSelectedMessages == movesBefore_ + 1, "the plug-in asked the host once to copy");
    for (const std::string &f : picked_) {
      Check(IsFile(data + ScheduleID + f), f + " is now in " + ScheduleID);
      Check(IsFile(data + InboxID + f), f + " is still in " + InboxID);
      Check(ReadWholeFile(data + ScheduleID + f) == ReadWholeFile(data + InboxID + f), "the copy is identical");
    }
    Check(window_.ShownMessages().size() == 8, "the inbox still lists 8 messages");
    return true;
  });

  // The host's own rule: a folder identifier that names no folder of its
  // data folder moves nothing. Called through the export, as the plug-in
  // calls it.
  Add("the host moves nothing into a folder it does not have", [this, data](int) {
    // The host function is looked up by name in the running program's exports, the same way the
    // plug-in reaches it.
    typedef int(__stdcall * MoveFn)(const char *, int);
    const MoveFn move =
        reinterpret_cast<MoveFn>(GetProcAddress(GetModuleHandleA(nullptr), "LVA_MoveSelectedMessages"));
    if (!Check(move != nullptr, "the program exports LVA_MoveSelectedMessages"))
      return true;
    window_.SelectMessages({0});
    const std::vector<std::string> files = window_.SelectedFiles();
    const char *const unknown[] = {
        "",                                // nothing
        "Nowhere.mb\\",                   // no such mailbox
        "Private.mb\\Nowhere\\",           // no such folder
        "Private.mb\\..\\Work.mb\\",        // a way out of the mailbox
        "Private.mb\\隠しフォルダ\\",       // hidden
        "Private.mb\\!!!!Inbox\\#Attach\\", // the host's own
        "Private.mb\\!!!!Inbox",            // no closing separator
        "Z:\\",                            // not relative
        "Private.mb\\!!!!Inbox\\",          // where they already are
    };
    // Each of the 9 identifiers is tried with both flags, 18 calls in all. Every call must return
    // 0.
    for (const char *id : unknown)
      for (int flag : {0, -1})
        Check(move(id, flag) == 0, std::string("LVA_MoveSelectedMessages(\"") + id + "\", " + std::to_string(flag) +
                                       ") does nothing");
    for (const std::string &f : files)
      Check(IsFile(data + InboxID + f), f + " is still in " + InboxID);
    Check(window_.ShownMessages().size() == 8, "the inbox still lists 8 messages");
    return true;
  });

  // 3. The message view's menu has no item by default.
  AddMenuSteps(MenuTypeMessageView, "view-menu-default", false, 0, false);

  // 4. The setup: keep the chosen folder, add to the view's menu, append to
  // the list's menu.
  Add("open the plug-in's setup", [this](int) {
    // Posting keeps the setup dialog's modal loop out of this step.
    PostMessageA(window_.Handle(), WM_COMMAND, CmdPlugInSetup, 0);
    return true;
  });
  Add("the setup dialog is open", [this](int) {
    HWND setup = ThreadWindow(SetupCaption);
    if (!setup)
      return false;
    // These checks confirm the defaults before anything is changed.
    Check(!Checked(Child(setup, "BUTTON", "前回選択したフォルダを開く")), "\"open the folder chosen last\" is off");
    Check(Checked(Child(setup, "BUTTON", "メールリストのコンテキストメニューに追加する")), "\"mail list menu\" is on");
    Check(!Checked(Child(setup, "BUTTON", "メール本文表示のコンテキストメニューに追加する")), "\"message view menu\" is off");
    Check(Checked(Child(setup, "BUTTON", "先頭に追加")), "mail list: \"at the top\"");
    return true;
  });
  Add("", Pause(500));
  Add("photograph the setup", [this](int) {
    Shot("setup");
    return true;
  });
  Add("change three values", [this](int) {
    HWND setup = ThreadWindow(SetupCaption);
    if (!setup)
      return false;
    SendMessageA(Child(setup, "BUTTON", "前回選択したフォルダを開く"), BM_CLICK, 0, 0);
    SendMessageA(Child(setup, "BUTTON", "メール本文表示のコンテキストメニューに追加する"), BM_CLICK, 0, 0);
    // Because Child prefers the topmost match, this picks the button in the upper group.
    SendMessageA(Child(setup, "BUTTON", "末尾に追加"), BM_CLICK, 0, 0); // the upper group: the mail list's
    Check(Checked(Child(setup, "BUTTON", "前回選択したフォルダを開く")), "\"open the folder chosen last\" checked");
    Check(Checked(Child(setup, "BUTTON", "メール本文表示のコンテキストメニューに追加する")), "\"message view menu\" checked");
    Check(Checked(Child(setup, "BUTTON", "末尾に追加")), "mail list: \"at the end\" chosen");
    return true;
  });
  Add("", Pause(400));
  Add("photograph the changed setup", [this](int) {
    Shot("setup-changed");
    return true;
  });
  Add("press OK", [](int) {
    HWND setup = ThreadWindow(SetupCaption);
    HWND ok = setup ? Child(setup, "BUTTON", "OK") : nullptr;
    if (!ok)
      return false;
    SendMessageA(ok, BM_CLICK, 0, 0);
    return true;
  });
  Add("the setup has closed and written its settings", [this](int) {
    // The step waits until the setup window is gone and only then reads the settings file back.
    if (ThreadWindow(SetupCaption))
      return false;
    Check(IsFile(iniPath_), "the settings file " + iniPath_ + " exists");
    const struct {
      const char *Section, *Key, *Value;
    } expected[] = {{"Current", "Mode", "1"}, {"Menu", "MList", "1"}, {"Menu", "MListTop", "1"},
                    {"Menu", "MView", "1"},   {"Menu", "MViewTop", "0"}};
    for (const auto &e : expected) {
      const std::string value = IniValue(iniPath_, e.Section, e.Key);
      // Each mismatch is logged together with the value actually found.
      Check(value == e.Value, std::string("[") + e.Section + "] " + e.Key + " = " + e.Value + " (" + value + ")");
    }
    return true;
  }, 5000);

  // 5. The changes show at the next menu: the list's item goes last, the
  // view's menu has one first, and the dialog opens on the folder chosen
  // last from this mailbox.
  Add("select a message", [this](int) {
    window_.SelectMessages({1});
    return true;
  });
  // After "at the end" was chosen, the list's item is expected last (-1), and it is only
  // photographed. The view's menu now has the item at the top and is chosen, which opens the
  // dialog.
  AddMenuSteps(MenuTypeMailList, "mail-list-menu-end", true, -1, false);
  AddMenuSteps(MenuTypeMessageView, "view-menu", true, 0, true);
  // This time the dialog must preselect the folder chosen earlier. Cancel is pressed.
  AddDialogSteps(SchedulePath, "remembered-folder", CancelCaption, SchedulePath);
  Add("cancel moved nothing", [this](int) {
    // An unchanged count shows that Cancel made no move or copy call.
    Check(CallCounts().MoveSelectedMessages == movesBefore_, "no move or copy after Cancel");
    Check(window_.ShownMessages().size() == 8, "the inbox still lists 8 messages");
    return true;
  });

  // 6. The about box shows the plug-in's information block.
  Add("open the about box", [this](int) {
    PostMessageA(window_.Handle(), WM_COMMAND, CmdPlugInInfo, 0);
    return true;
  });
  Add("the about box shows the plug-in's information", [this](int) {
    HWND box = ThreadWindow(AboutCaption);
    if (!box)
      return false;
    std::string text;
    // The texts of all Static children are joined with "\n". Each expected field ends in "\r", so
    // it must end a line of a static's text, and strlen - 1 drops that "\r" for the log.
    for (HWND s = FindWindowExA(box, nullptr, "Static", nullptr); s; s = FindWindowExA(box, s, "Static", nullptr))
      text += Text(s) + "\n";
    for (const char *field : {"名前: Lumivox! Parcelon plug-in\r", "作者: Halverin\r", "バージョン: 1.2\r",
                              "説明: メールの移動／コピー.\r"})
      Check(text.find(field) != std::string::npos,
            "the about box says \"" + std::string(field, strlen(field) - 1) + "\"");
    return true;
  });
  Add("", Pause(400));
  Add("photograph the about box", [this](int) {
    Shot("about");
    return true;
  });
  Add("close the about box", [](int) {
    HWND box = ThreadWindow(AboutCaption);
    // The close command is posted on every tick while the box exists. The step succeeds on the
    // first tick that finds it gone.
    if (box)
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    return box == nullptr;
  }, 5000);

  // This step is reached only when nothing aborted, since Run stops stepping once aborting_ is
  // set. It logs the host call counts and the totals, stops the timer and closes the main window.
  Add("finish", [this](int) {
    const HostCallCounts c = CallCounts();
    Log("tour: the plug-in called LVA_RegisterCommand %d times, LVA_GetDataFolder %d, LVA_GetCurrentMailBox %d, "
        "LVA_GetFolderDisplayName %d, LVA_MoveSelectedMessages %d, other host functions %d",
        c.RegisterCommand, c.GetDataFolder, c.GetCurrentMailBox, c.GetFolderDisplayName, c.MoveSelectedMessages,
        c.Stubs);
    Check(c.Stubs == 0, "the plug-in called none of the 49 functions it does not use");
    Log("tour: %s: %d checks, %d failed, %d screenshots, %.1f s", failures_ ? "FAILED" : "passed", checks_,
        failures_, shots_, (GetTickCount() - started_) / 1000.0);
    finished_ = true;
    KillTimer(nullptr, timer_);
    timer_ = 0;
    PostMessageA(window_.Handle(), WM_CLOSE, 0, 0);
    return true;
  });
}

} // namespace demo
