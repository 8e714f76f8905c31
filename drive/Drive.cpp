/*
 * Reads and drives the calling thread's windows from outside: their text and class, its visible
 * top-level windows, tree views, message boxes and screenshots. A tree view is flattened into
 * depth-tagged items in pre-order. ItemPath rebuilds a "/"-joined caption path from that order,
 * and FindItem matches such paths, so the three depend on the same ordering. Screenshots copy a
 * screen rectangle into a 24-bit DIB and write it as a BMP file.
 */
#include "drive/Drive.h"

#include <cstdio>

namespace drive {

std::string WindowText(HWND hwnd) {
  char text[4096] = "";
  // Text longer than the 4096-byte buffer is truncated.
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

std::string ClassOf(HWND hwnd) {
  char name[256] = "";
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

namespace {

struct Collected {
  bool VisibleOnly;
  std::vector<HWND> Found;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM p) {
  Collected &c = *reinterpret_cast<Collected *>(p);
  if (!c.VisibleOnly || IsWindowVisible(hwnd))
    c.Found.push_back(hwnd);
  return TRUE;
}

} // namespace

std::vector<HWND> ThreadWindows(bool visibleOnly) {
  Collected c = {visibleOnly, {}};
  // EnumThreadWindows lists only the thread's top-level windows, not their children.
  EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&c));
  return c.Found;
}

HWND FindThreadWindow(const std::string &caption, const char *className) {
  // On duplicate captions, the first window in enumeration order is returned.
  for (HWND h : ThreadWindows())
    if (WindowText(h) == caption && (!className || ClassOf(h) == className))
      return h;
  return nullptr;
}

// --- Tree views -------------------------------------------------------------------

namespace {

HTREEITEM Next(HWND tree, UINT which, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(item)));
}

void Collect(HWND tree, HTREEITEM item, int depth, std::vector<TreeItem> &out) {
  // Siblings are visited in order and each one's children are visited right after it, with depth +
  // 1. This gives the pre-order that ItemPath relies on.
  for (; item; item = Next(tree, TVGN_NEXT, item)) {
    char text[4096] = "";
    TVITEMA it = {};
    it.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    out.push_back({item, depth, text, it.iImage, it.iSelectedImage});
    Collect(tree, FirstChild(tree, item), depth + 1, out);
  }
}

} // namespace

HTREEITEM FirstChild(HWND tree, HTREEITEM item) {
  HTREEITEM child = Next(tree, TVGN_CHILD, item);
  if (child)
    return child;
  TVITEMA it = {};
  it.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_STATE;
  it.stateMask = TVIS_EXPANDED;
  it.hItem = item;
  // A nonzero cChildren means the item reports children even though none are loaded yet. Expanding
  // it makes the control fill them in.
  if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)) || it.cChildren == 0)
    return nullptr;
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  child = Next(tree, TVGN_CHILD, item);
  // The item is collapsed again only if it was not expanded before, so the tree looks as it did.
  if (!(it.state & TVIS_EXPANDED))
    SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(item));
  return child;
}

std::vector<TreeItem> TreeItems(HWND tree) {
  std::vector<TreeItem> out;
  Collect(tree, Next(tree, TVGN_ROOT, nullptr), 0, out);
  return out;
}

std::string ItemPath(const std::vector<TreeItem> &items, size_t index) {
  std::string path = items[index].Caption;
  int depth = items[index].Depth;
  // In pre-order, the nearest earlier item one level up is the parent. For "0 A", "1 B", "2 C", "1
  // D", index 3 skips C and B and takes A, giving "A/D".
  for (size_t i = index; i-- > 0 && depth > 0;) {
    if (items[i].Depth == depth - 1) {
      path = items[i].Caption + "/" + path;
      --depth;
    }
  }
  return path;
}

HTREEITEM FindItem(const std::vector<TreeItem> &items, const std::string &path) {
  // If two items share a path, the first one in pre-order is returned.
  for (size_t i = 0; i < items.size(); ++i)
    if (ItemPath(items, i) == path)
      return items[i].Item;
  return nullptr;
}

HTREEITEM FindItem(HWND tree, const std::string &path) { return FindItem(TreeItems(tree), path); }

// --- Message boxes ------------------------------------------------------------------

HWND FindMessageBox() {
  for (HWND h : ThreadWindows())
    if (ClassOf(h) == "#32770")
      return h;
  return nullptr;
}

std::string MessageBoxText(HWND box) {
  std::string best;
  // The longest text wins, so shorter or empty statics in the box are passed over.
  for (HWND c = FindWindowExA(box, nullptr, "Static", nullptr); c; c = FindWindowExA(box, c, "Static", nullptr)) {
    const std::string t = WindowText(c);
    if (t.size() > best.size())
      best = t;
  }
  return best;
}

// --- Pictures ---------------------------------------------------------------------

bool SaveScreenshot(const std::string &bmpPath, const RECT *area) {
  const RECT screenRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const RECT &r = area ? *area : screenRect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // An empty or inverted area writes no file and returns false.
  if (w <= 0 || h <= 0)
    return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A positive height makes a bottom-up DIB, which is the row order a BMP file stores. The bits
  // are therefore written unchanged.
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void *bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    // Rows are padded to 4 bytes: a width of 101 gives 303 bytes, rounded up to 304.
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42; // "BM"
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + stride * h;
    if (FILE *f = std::fopen(bmpPath.c_str(), "wb")) {
      ok = std::fwrite(&fh, sizeof fh, 1, f) == 1 && std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
           std::fwrite(bits, static_cast<size_t>(stride) * h, 1, f) == 1;
      // The result is true only if all three writes and the close succeed.
      ok = std::fclose(f) == 0 && ok;
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

} // namespace drive
