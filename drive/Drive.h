// Reading and driving windows from outside, the way a user (or an
// accessibility tool) meets them: by class, caption and tree captions.
// Shared by the tests, the demo's tour and the benchmark; nothing in the
// plug-in uses it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace drive {

std::string WindowText(HWND hwnd); // ANSI, as GetWindowTextA gives it
std::string ClassOf(HWND hwnd);
// This thread's top-level windows (the visible ones only, by default).
std::vector<HWND> ThreadWindows(bool visibleOnly = true);
// A visible top-level window of this thread with this caption (and class,
// when given), or null.
HWND FindThreadWindow(const std::string &caption, const char *className = nullptr);

// --- Tree views -------------------------------------------------------------------

struct TreeItem {
  HTREEITEM Item;
  int Depth;
  std::string Caption;
  int Image;
  int SelectedImage;
};
// The first child of an item. A collapsed item whose children the control
// does not hold yet is opened (so that they are put in), as a user would,
// and closed again.
HTREEITEM FirstChild(HWND tree, HTREEITEM item);
// Every item in flat order (pre-order, collapsed ones included).
std::vector<TreeItem> TreeItems(HWND tree);
// The captions from the top level down to items[index], joined by "/".
std::string ItemPath(const std::vector<TreeItem> &items, size_t index);
// The item whose caption path is `path` ("a/b/c"), or null.
HTREEITEM FindItem(HWND tree, const std::string &path);
HTREEITEM FindItem(const std::vector<TreeItem> &items, const std::string &path);

// --- Message boxes ------------------------------------------------------------------

// The first visible message box ("#32770") of this thread, or null.
HWND FindMessageBox();
// Its message: the static control with the longest text.
std::string MessageBoxText(HWND box);

// --- Pictures ---------------------------------------------------------------------

// The screen, or `area` of it, into a 24-bit .bmp file.
bool SaveScreenshot(const std::string &bmpPath, const RECT *area = nullptr);

} // namespace drive
