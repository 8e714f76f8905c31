/*
 * Finds the plug-in's dialogs and controls by window class and caption, and drives them with sent
 * or posted messages, as a test outside the library would. The tree helpers read the caret item
 * with TVM_GETNEXTITEM and match it against the drive helpers' item list to get a caption path.
 * The key helpers post to whichever window has the focus, so keys take effect only when the
 * script's message loop runs.
 */
#include "tests/e2e/DialogDriver.h"

#include <cstring>

#include "tests/support/TestSupport.h"

namespace driver {

const char SelectCaption[] = "Parcelon";
const char SetupCaption[] = "\x90\xdd\x92\xe8";
const char MoveCaption[] = "\x88\xda\x93\xae(&M)";
const char CopyCaption[] = "\x83\x52\x83\x73\x81\x5b(&C)";
const char CancelCaption[] = "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";

HWND Button(HWND dialog, const char *caption) { return FindWindowExA(dialog, nullptr, "Button", caption); }

HWND Tree(HWND dialog) { return FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr); }

void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

int FormWindows() {
  int n = 0;
  for (HWND h : testing_support::ThreadWindows(false)) {
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    // The comparison adds 1 for each window on this thread, hidden ones included, whose class name
    // is exactly ParcelonForm.
    n += std::string(cls) == "ParcelonForm";
  }
  return n;
}

bool SelectedItemRect(HWND tree, RECT &rect) {
  HTREEITEM selected = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!selected)
    return false;
  // The message takes the item's handle in the rectangle it fills.
  static_assert(sizeof(HTREEITEM) <= sizeof(RECT), "the handle fits the rectangle");
  std::memcpy(&rect, &selected, sizeof selected);
  // TRUE asks for the rectangle of the item's text only, not the whole row; a zero return gives
  // false.
  return SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)) != 0;
}

void Select(HWND tree, HTREEITEM item) {
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

std::string SelectedPath(HWND tree) {
  HTREEITEM selected = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!selected)
    return "";
  std::vector<TreeItem> items = Items(tree);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Item == selected)
      return drive::ItemPath(items, i);
  // "?" means the caret item was not in the item list, which is different from "" for no
  // selection.
  return "?";
}

RECT WindowRect(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r;
}

RECT ClientRectOf(HWND child) {
  RECT r = WindowRect(child);
  // Both corners are mapped from screen coordinates (nullptr) to the parent's client coordinates.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(&r), 2);
  return r;
}

void PostKey(UINT vk) {
  HWND focus = GetFocus();
  PostMessageA(focus, WM_KEYDOWN, vk, 1);
  // 0xC0000001 is a repeat count of one plus the previous-state and transition bits, which
  // together mark a key release.
  PostMessageA(focus, WM_KEYUP, vk, 0xC0000001);
}

void PostAltChar(HWND dialog, char letter) {
  HWND focus = GetFocus();
  // 0x20000001 sets bit 29, the context bit meaning Alt is held, with a repeat count of one.
  PostMessageA(focus ? focus : dialog, WM_SYSCHAR, static_cast<unsigned char>(letter), 0x20000001);
}

void AddTabPresses(testing_support::ModalScript &script, int presses, std::vector<HWND> &focus) {
  for (int i = 0; i < presses; ++i) {
    script.Then([] {
      PostKey(VK_TAB);
      return true;
    });
    // The focus is read one step after the Tab is posted, once it has been handled; the vector is
    // captured by reference, so it must outlive the script run.
    script.Then([&focus] {
      focus.push_back(GetFocus());
      return true;
    });
  }
}

} // namespace driver
