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
// `r` when it lies at least partly on a monitor; else moved, at its size,
// into the work area of the nearest monitor.
Rect OntoAMonitor(const Rect &r);

} // namespace forms
