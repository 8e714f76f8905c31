// Rectangles, DPI and monitors: the design is in pixels at 96 DPI; each
// form scales it to the DPI of its window.
#pragma once

#include <windows.h>

namespace forms {

struct Rect {
  int Left, Top, Width, Height;
  bool operator==(const Rect &o) const {
    return Left == o.Left && Top == o.Top && Width == o.Width && Height == o.Height;
  }
};

// The module holding this code: the DLL, or a test program linking it.
HINSTANCE CodeModule();

const int DesignDpi = 96;
// The DPI a window is shown at: GetDpiForWindow where the system has it
// (Windows 10 1607 on), else the screen's LOGPIXELSY.
int WindowDpi(HWND hwnd);
// A design value at `dpi`, rounded.
inline int ScaleToDpi(int value, int dpi) { return MulDiv(value, dpi, DesignDpi); }
// A design rectangle at `dpi`, edge by edge, so that controls that touch in
// the design still touch.
Rect ScaleRect(const Rect &design, int dpi);
// The part of a window's title bar that must stay on a work area for the
// user to see and drag the window: the full caption height, and this many
// pixels of its width (the whole width when the bar is narrower).
const int ReachableTitleWidth = 40;

// Whether a strip of the title bar `titleBar` (screen pixels) of the full
// caption height and ReachableTitleWidth wide lies wholly inside one of the
// `count` work areas. A strip across two work areas does not count.
bool TitleBarReachable(const Rect &titleBar, const RECT *workAreas, int count);
// The part of the caption `caption` that can be dragged: what lies left of
// its buttons, which begin at `buttonsLeft` (same coordinates). Pressing a
// caption button does not move the window, so a strip of buttons alone is
// no reachable title bar.
Rect DraggableCaption(const Rect &caption, int buttonsLeft);
// `r` moved, at its size, into the work area `work`: inside it where it
// fits, its top-left corner inside it where it does not.
Rect IntoWorkArea(const Rect &r, const RECT &work);
// `r` (a window's outer rectangle) when its title bar, `titleBar` relative
// to r's top-left corner, is reachable on some monitor's work area; else
// moved, at its size, into the work area of the nearest monitor.
Rect OntoAMonitor(const Rect &r, const Rect &titleBar);

} // namespace forms
