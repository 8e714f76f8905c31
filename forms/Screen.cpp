#include "forms/Screen.h"

#include <algorithm>

namespace forms {

HINSTANCE CodeModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&CodeModule), &module);
  return module;
}

int WindowDpi(HWND hwnd) {
  typedef UINT(WINAPI * GetDpiForWindowFn)(HWND);
  static const GetDpiForWindowFn getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow"));
  if (getDpiForWindow && hwnd) {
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
  return {left, top, ScaleToDpi(design.Left + design.Width, dpi) - left,
          ScaleToDpi(design.Top + design.Height, dpi) - top};
}

Rect OntoAMonitor(const Rect &r) {
  const RECT rect = {r.Left, r.Top, r.Left + r.Width, r.Top + r.Height};
  if (MonitorFromRect(&rect, MONITOR_DEFAULTTONULL))
    return r;
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info))
    return r;
  const RECT &work = info.rcWork;
  // Inside the work area where it fits; its top-left corner stays visible
  // where it does not.
  Rect moved = r;
  moved.Left = std::max<int>(std::min<int>(r.Left, work.right - r.Width), work.left);
  moved.Top = std::max<int>(std::min<int>(r.Top, work.bottom - r.Height), work.top);
  return moved;
}

} // namespace forms
