/*
 * Keeps forms placed on screen: it finds this module and a window's DPI, scales design rectangles
 * edge by edge, and checks that a window's title bar stays reachable. OntoAMonitor gathers every
 * monitor's work area and asks TitleBarReachable whether the caption strip lies in one of them.
 * Only if it does not is the rectangle moved with IntoWorkArea onto the nearest monitor.
 */
#include "forms/Screen.h"

#include <algorithm>

namespace forms {

HINSTANCE CodeModule() {
  HMODULE module = nullptr;
  // Passing this function's own address finds the module holding it; with the reference count
  // unchanged, nothing needs freeing. If the call fails, the result stays null.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&CodeModule), &module);
  return module;
}

int WindowDpi(HWND hwnd) {
  // Looked up at each call: a function-local static would be guarded by a
  // lock that the threads runtime makes, with an allocation, on first use.
  typedef UINT(WINAPI * GetDpiForWindowFn)(HWND);
  const GetDpiForWindowFn getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow"));
  if (getDpiForWindow && hwnd) {
    // A result of 0 falls through to the screen's DPI, and after that to 96.
    if (UINT dpi = getDpiForWindow(hwnd))
      return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen)
    ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : DesignDpi;
}

Rect ScaleRect(const Rect &design, int dpi) {
  const int left = ScaleToDpi(design.Left, dpi), top = ScaleToDpi(design.Top, dpi);
  // Width comes from the scaled right edge. At 120 DPI a control at 0 with width 5 ends at 6, and
  // a control at 5 starts at 6, so the two still touch.
  return {left, top, ScaleToDpi(design.Left + design.Width, dpi) - left,
          ScaleToDpi(design.Top + design.Height, dpi) - top};
}

bool TitleBarReachable(const Rect &titleBar, const RECT *workAreas, int count) {
  const int needed = std::min(ReachableTitleWidth, titleBar.Width);
  for (int i = 0; i < count; ++i) {
    const RECT &w = workAreas[i];
    if (titleBar.Top < w.top || titleBar.Top + titleBar.Height > w.bottom)
      continue; // not the full caption height
    const int left = std::max<int>(titleBar.Left, w.left);
    const int right = std::min<int>(titleBar.Left + titleBar.Width, w.right);
    // The test right > left stops a zero-width bar, which needs 0 pixels, from counting. For
    // example, a bar 100 wide at x -70 over a work area starting at 0 overlaps by only 30, which
    // is under 40.
    if (right - left >= needed && right > left)
      return true;
  }
  return false;
}

Rect DraggableCaption(const Rect &caption, int buttonsLeft) {
  const int right = std::min(caption.Left + caption.Width, buttonsLeft);
  return {caption.Left, caption.Top, std::max(right - caption.Left, 0), caption.Height};
}

Rect IntoWorkArea(const Rect &r, const RECT &work) {
  Rect moved = r;
  // Min comes before max, so a window wider than the area gets the area's left edge. With a work
  // area of 0..1000, Left 900 and Width 300 give 700.
  moved.Left = std::max<int>(std::min<int>(r.Left, work.right - r.Width), work.left);
  moved.Top = std::max<int>(std::min<int>(r.Top, work.bottom - r.Height), work.top);
  return moved;
}

namespace {

// Every monitor's work area, at most a fixed number (more monitors than
// this are not attached to one desktop).
struct WorkAreas {
  RECT Areas[32];
  int Count = 0;
  static BOOL CALLBACK Add(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
    WorkAreas &self = *reinterpret_cast<WorkAreas *>(param);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
      self.Areas[self.Count++] = info.rcWork;
    // Stopping at 32 keeps Count within Areas.
    return self.Count < 32;
  }
};

} // namespace

Rect OntoAMonitor(const Rect &r, const Rect &titleBar) {
  WorkAreas areas;
  EnumDisplayMonitors(nullptr, nullptr, &WorkAreas::Add, reinterpret_cast<LPARAM>(&areas));
  const Rect onScreen = {r.Left + titleBar.Left, r.Top + titleBar.Top, titleBar.Width, titleBar.Height};
  if (TitleBarReachable(onScreen, areas.Areas, areas.Count))
    return r;
  const RECT rect = {r.Left, r.Top, r.Left + r.Width, r.Top + r.Height};
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info))
    return r;
  return IntoWorkArea(r, info.rcWork);
}

} // namespace forms
