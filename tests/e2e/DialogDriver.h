// Reading and driving the plug-in's dialogs from outside, the way a user
// (or an accessibility tool) sees them: by window class and caption.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

namespace driver {

// Shift-JIS captions of the dialogs and their controls.
extern const char SelectCaption[];  // "Parcelon"
extern const char SetupCaption[];   // "設定"
extern const char MoveCaption[];    // "移動(&M)"
extern const char CopyCaption[];    // "コピー(&C)"
extern const char CancelCaption[];  // "キャンセル"

HWND Button(HWND dialog, const char *caption);
HWND Tree(HWND dialog);
void Click(HWND button); // BM_CLICK, sent

// Tree items as a user sees them (drive/Drive.h).
using drive::FindItem;
using drive::FirstChild;
using drive::TreeItem;
inline std::vector<TreeItem> Items(HWND tree) { return drive::TreeItems(tree); }
void Select(HWND tree, HTREEITEM item);
// The caption path of the selected item, or "" when none is selected.
std::string SelectedPath(HWND tree);

RECT WindowRect(HWND hwnd);
// The windows of the library's dialog class on this thread, hidden ones
// included.
int FormWindows();
// The selected item's text rectangle in the tree's client coordinates;
// false when nothing is selected or the item is not shown.
bool SelectedItemRect(HWND tree, RECT &rect);
// A child's rectangle in its parent's client coordinates.
RECT ClientRectOf(HWND child);

// Posts a key press to the focused window, as the keyboard would.
void PostKey(UINT vk);
// Alt+letter, as the system sends it.
void PostAltChar(HWND dialog, char letter);

// Adds `presses` Tab presses to a script, each followed (on the next tick)
// by noting the window that has the focus into `focus`.
void AddTabPresses(testing_support::ModalScript &script, int presses, std::vector<HWND> &focus);

// The first message box of this thread ("#32770" with a static text), its text.
using drive::FindMessageBox;
using drive::MessageBoxText;

} // namespace driver
