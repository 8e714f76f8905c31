#include "forms/Form.h"

#include "forms/Accessible.h"
#include "text/Text.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace forms {

const char Form::FontFace[] = "ＭＳ Ｐゴシック";

Form::Form(const Layout &layout) : layout_(layout) {
  const wchar_t *const className = formclass::Ensure(&Form::WindowProcEntry);
  // Made at the design's size first: its DPI is known once it exists.
  formclass::Enter(this);
  // A Unicode window: our Shift-JIS texts are shown as the characters they
  // are on every system code page.
  handle_ = CreateWindowExW(layout.ExStyle | WS_EX_CONTROLPARENT, className,
                            text::FromOwn(layout.Caption).c_str(), layout.Style,
                            layout.Bounds.Left, layout.Bounds.Top, layout.Bounds.Width, layout.Bounds.Height,
                            nullptr, nullptr, CodeModule(), this);
  if (!handle_) {
    formclass::Leave(this);
    throw std::runtime_error("CreateWindowEx failed for a form");
  }
  // A constructor that throws runs no destructor: a failure from here on
  // must take the window and the list entry away itself.
  try {
    dpi_ = WindowDpi(handle_);
    font_.reset(new Font(FontFace, Scale(FontHeight), FontCharSet));
    FitClient();
    ThrowFailure(); // a handler that failed while the window was made
  } catch (...) {
    deleting_ = true;
    if (handle_)
      DestroyWindow(handle_);
    formclass::Leave(this);
    throw;
  }
}

SIZE Form::DesignedClient() const {
  if (layout_.ClientSized)
    return {Scale(layout_.Bounds.Width), Scale(layout_.Bounds.Height)};
  return designedClient_;
}

void Form::FitClient() {
  RECT outer;
  if (layout_.ClientSized) {
    const SIZE client = DesignedClient();
    // The frame the platform adds at this DPI (caption, borders, the
    // invisible resizing borders of current Windows), then measured: what
    // the window really gets is what counts.
    outer = {0, 0, client.cx, client.cy};
    typedef BOOL(WINAPI * AdjustForDpiFn)(LPRECT, DWORD, BOOL, DWORD, UINT);
    const AdjustForDpiFn adjustForDpi = reinterpret_cast<AdjustForDpiFn>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi"));
    if (!adjustForDpi || !adjustForDpi(&outer, layout_.Style, FALSE, layout_.ExStyle, static_cast<UINT>(dpi_)))
      AdjustWindowRectEx(&outer, layout_.Style, FALSE, layout_.ExStyle);
    for (int attempt = 0; attempt < 2; ++attempt) {
      SetWindowPos(handle_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      RECT got;
      GetClientRect(handle_, &got);
      const int dx = client.cx - got.right, dy = client.cy - got.bottom;
      if (dx == 0 && dy == 0)
        break;
      outer.right += dx;
      outer.bottom += dy;
    }
    designedClient_ = client;
  } else {
    const Rect r = ScaleRect(layout_.Bounds, dpi_);
    SetWindowPos(handle_, nullptr, 0, 0, r.Width, r.Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT got;
    GetClientRect(handle_, &got);
    designedClient_ = {got.right, got.bottom};
  }
}

void Form::ChangeDpi(int dpi, const RECT *suggested) {
  if (dpi <= 0)
    return;
  // The font first: controls take the new one before the old one goes.
  std::unique_ptr<Font> font(new Font(FontFace, ScaleToDpi(FontHeight, dpi), FontCharSet));
  const int oldDpi = dpi_;
  dpi_ = dpi;
  font_.swap(font);
  for (auto &c : controls_)
    c->OnDpiChanged();
  if (layout_.ClientSized)
    designedClient_ = DesignedClient();
  else
    designedClient_ = {MulDiv(designedClient_.cx, dpi, oldDpi), MulDiv(designedClient_.cy, dpi, oldDpi)};
  if (suggested)
    SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
}

Form::~Form() {
  deleting_ = true;
  if (handle_)
    DestroyWindow(handle_); // children go with it
  formclass::Leave(this);
}

LRESULT CALLBACK Form::WindowProcEntry(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // No exception may unwind into the system's frames: it would end the
  // host's process.
  try {
    if (msg == WM_NCCREATE) {
      Form *form = static_cast<Form *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
      // A window that cannot find its form would ignore every button:
      // refuse to be created instead.
      SetLastError(0);
      if (!SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form)) && GetLastError() != 0)
        return FALSE;
      form->handle_ = hwnd;
    }
    Form *form = reinterpret_cast<Form *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form)
      return DefDlgProcW(hwnd, msg, wParam, lParam);
    return form->Dispatch(msg, wParam, lParam);
  } catch (...) {
    // However the handler was reached (a click, a key, a notification),
    // its failure ends the modal showing and is thrown again from
    // ShowModal, to the caller's guard.
    if (Form *form = reinterpret_cast<Form *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
      form->Fail(std::current_exception());
    return DefDlgProcW(hwnd, msg, wParam, lParam);
  }
}

void Form::AnnotateName(HWND hwnd, const char *ownText) { names_.emplace_back(hwnd, text::FromOwn(ownText)); }

LRESULT Form::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY && !annotated_.empty()) {
    // The children still exist: their names go before they do.
    ClearAnnotatedNames(annotated_);
    annotated_.clear();
  }
  if (msg == WM_NCDESTROY) {
    // The last message of the window, whoever destroyed it. The object is
    // never deleted here: its owner holds it until the host's call ends.
    // Its children are gone already; nothing may reach them any more.
    LRESULT r = DefDlgProcW(handle_, msg, wParam, lParam);
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    handle_ = nullptr;
    for (auto &c : controls_)
      c->WindowGone();
    if (modal_)
      modalResult_ = mrCancel; // the showing ends as if cancelled
    return r;
  }
  if (!deleting_) {
    LRESULT result = 0;
    if (HandleMessage(msg, wParam, lParam, result))
      return result;
  }
  return DefDlgProcW(handle_, msg, wParam, lParam);
}

bool Form::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  switch (msg) {
  case WM_COMMAND: {
    HWND from = reinterpret_cast<HWND>(lParam);
    int id = LOWORD(wParam);
    for (auto &c : controls_) {
      if (c->Handle() == from || (from == nullptr && c->Id() == id)) {
        c->OnCommand(HIWORD(wParam));
        return true;
      }
    }
    // The dialog keys: Esc gives IDCANCEL, Enter without a default IDOK.
    if (!from && id == IDCANCEL) {
      if (cancelButton_)
        cancelButton_->Click();
      return true;
    }
    if (!from && id == IDOK) {
      if (defaultButton_)
        defaultButton_->Click();
      return true;
    }
    return false;
  }
  case WM_NOTIFY: {
    NMHDR *hdr = reinterpret_cast<NMHDR *>(lParam);
    for (auto &c : controls_)
      if (c->Handle() == hdr->hwndFrom)
        return c->OnNotify(hdr, result);
    return false;
  }
  case WM_CLOSE:
    Close(); // never through the cancel button
    return true;
  case WM_SIZE:
    if (wParam != SIZE_MINIMIZED)
      LayOut();
    return false;
  case WM_WINDOWPOSCHANGED:
    // Remembered in screen coordinates: a minimised window's own restored
    // rectangle is in workspace coordinates, off by a taskbar at the top or
    // left.
    if (!IsIconic(handle_) && !IsZoomed(handle_))
      GetWindowRect(handle_, &normal_);
    return false; // the default handling sends WM_SIZE and WM_MOVE
  case WM_GETMINMAXINFO: {
    MINMAXINFO *mmi = reinterpret_cast<MINMAXINFO *>(lParam);
    mmi->ptMinTrackSize.x = std::max<LONG>(mmi->ptMinTrackSize.x, Scale(layout_.MinWidth));
    mmi->ptMinTrackSize.y = std::max<LONG>(mmi->ptMinTrackSize.y, Scale(layout_.MinHeight));
    return true;
  }
  case WM_DPICHANGED:
    ChangeDpi(LOWORD(wParam), reinterpret_cast<const RECT *>(lParam));
    result = 0;
    return true;
  case WM_SYSCOLORCHANGE:
    // Common controls learn of a new colour scheme only from their
    // top-level window (docs: WM_SYSCOLORCHANGE).
    for (auto &c : controls_)
      SendMessageW(c->Handle(), WM_SYSCOLORCHANGE, wParam, lParam);
    return false;
  case WM_GETFONT:
    result = reinterpret_cast<LRESULT>(font_ ? font_->Handle() : nullptr);
    return true;
  default:
    return false;
  }
}

void Form::LayOut() {
  RECT client;
  GetClientRect(handle_, &client);
  const int dx = client.right - designedClient_.cx;
  const int dy = client.bottom - designedClient_.cy;
  for (auto &c : controls_)
    c->Place(Anchored(ScaleRect(c->Designed(), dpi_), c->Anchors(), dx, dy));
}

Rect Form::GetBounds() const {
  RECT r = normal_;
  if (handle_ && !IsIconic(handle_))
    GetWindowRect(handle_, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Form::SetBounds(const Rect &bounds) {
  SetWindowPos(handle_, nullptr, bounds.Left, bounds.Top, std::max(bounds.Width, Scale(layout_.MinWidth)),
               std::max(bounds.Height, Scale(layout_.MinHeight)), SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect Form::TitleBar() const {
  RECT outer, client;
  GetWindowRect(handle_, &outer);
  GetClientRect(handle_, &client);
  POINT origin = {0, 0};
  ClientToScreen(handle_, &origin);
  // The caption lies right above the client area, across its width; it is
  // as high as the frame above the client exceeds the frame below it (the
  // borders, invisible resizing borders included, are alike top and
  // bottom). So it lies inside the visible frame on every style of frame.
  const int above = origin.y - outer.top;
  const int below = outer.bottom - (origin.y + client.bottom);
  const int caption = std::max(above - below, 1);
  const Rect bar = {origin.x - outer.left, above - caption, std::max<int>(client.right, 1), caption};
  return DraggableCaption(bar, CaptionButtonsLeft(outer, origin.x + client.right) - outer.left);
}

int Form::CaptionButtonsLeft(const RECT &outer, int captionRight) const {
  // The frame's own word for where its buttons are (Vista on; with the
  // desktop composition of current Windows it is the only true one: its
  // buttons are wider than the system metrics say).
  TITLEBARINFOEX info = {};
  info.cbSize = sizeof info;
  int left = INT_MAX;
  if (SendMessageW(handle_, WM_GETTITLEBARINFOEX, 0, reinterpret_cast<LPARAM>(&info))) {
    for (int i = 2; i <= 5; ++i) { // minimise, maximise, help, close
      const RECT &b = info.rgrect[i];
      if (!(info.rgstate[i] & STATE_SYSTEM_INVISIBLE) && b.right > b.left && b.bottom > b.top &&
          b.left >= outer.left && b.right <= outer.right)
        left = std::min<int>(left, b.left);
    }
  }
  if (left != INT_MAX)
    return left;
  // Otherwise the caption metrics the classic frame draws them with, at the
  // right end of the caption: the close button, and the minimise and
  // maximise buttons when either box is asked for.
  const LONG style = GetWindowLongW(handle_, GWL_STYLE);
  if (!(style & WS_SYSMENU))
    return INT_MAX;
  const int buttons = 1 + ((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) ? 2 : 0);
  typedef int(WINAPI * MetricsForDpiFn)(int, UINT);
  const MetricsForDpiFn metricsForDpi = reinterpret_cast<MetricsForDpiFn>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "GetSystemMetricsForDpi"));
  const int width = metricsForDpi ? metricsForDpi(SM_CXSIZE, static_cast<UINT>(dpi_)) : GetSystemMetrics(SM_CXSIZE);
  return captionRight - buttons * std::max(width, 1);
}

void Form::KeepOnAMonitor() {
  const Rect r = GetBounds();
  const Rect moved = OntoAMonitor(r, TitleBar());
  if (!(moved == r))
    SetBounds(moved);
}

void Form::Center() {
  Rect r = GetBounds();
  int left = std::max((GetSystemMetrics(SM_CXSCREEN) - r.Width) / 2, 0);
  int top = std::max((GetSystemMetrics(SM_CYSCREEN) - r.Height) / 2, 0);
  SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Fail(std::exception_ptr failure) noexcept {
  if (!failure_)
    failure_ = failure;
  if (modal_)
    modalResult_ = mrCancel;
}

void Form::ThrowFailure() {
  if (failure_) {
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
}

} // namespace forms
