#include "forms/Form.h"

#include "text/Text.h"

#include <algorithm>
#include <stdexcept>

namespace forms {

namespace {

const wchar_t FormClassName[] = L"ParcelonForm";
const UINT WM_RELEASE_FORM = WM_APP + 0x51;

bool classRegistered = false;
std::vector<Form *> liveForms;
DWORD loaderThread = 0;
bool pinned = false;

// Keeps this library mapped until the process ends.
void PinLibrary() {
  if (pinned)
    return;
  HMODULE module = nullptr;
  pinned = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCSTR>(&PinLibrary), &module) != FALSE;
}

void EnsureClass() {
  if (classRegistered)
    return;
  // Only the tree view comes from the common controls (buttons are the
  // system's own); every version knows this flag, where version 5.8x
  // refuses the whole call for a flag of version 6.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TREEVIEW_CLASSES};
  if (!InitCommonControlsEx(&icc))
    throw std::runtime_error("InitCommonControlsEx failed");
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Form::WindowProcEntry;
  wc.cbWndExtra = DLGWINDOWEXTRA; // DefDlgProc keeps its state there
  wc.hInstance = CodeModule();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = FormClassName;
  if (!RegisterClassExW(&wc))
    throw std::runtime_error("RegisterClassEx failed");
  classRegistered = true;
}

} // namespace

void Shutdown() noexcept {
  // Runs inside the process-detach notification: it allocates nothing and
  // lets nothing escape. Only this thread can destroy its windows. A form of
  // another thread would run code of this library when its next message
  // comes: keep the library mapped for the life of the process rather than
  // let that happen.
  bool othersLeft = false;
  for (size_t i = liveForms.size(); i-- > 0;) {
    if (i >= liveForms.size())
      continue; // a destructor took more than its own entry away
    Form *form = liveForms[i];
    if (form->Handle() && GetWindowThreadProcessId(form->Handle(), nullptr) != GetCurrentThreadId()) {
      othersLeft = true;
      continue;
    }
    delete form; // the destructor takes it off the list (no allocation)
  }
  if (othersLeft) {
    PinLibrary(); // normally done already when they were made
    return;       // the class stays registered for them
  }
  if (classRegistered) {
    UnregisterClassW(FormClassName, CodeModule());
    classRegistered = false;
  }
}

int LiveForms() { return static_cast<int>(liveForms.size()); }

void SetLoaderThread(DWORD threadId) { loaderThread = threadId; }

namespace {

const char FontFace[] = "ＭＳ Ｐゴシック";
const int FontHeight = -12; // a character height of 12 pixels at 96 DPI

} // namespace

Form::Form(const Layout &layout) : layout_(layout) {
  EnsureClass();
  if (loaderThread && GetCurrentThreadId() != loaderThread)
    PinLibrary();
  // Made at the design's size first: its DPI is known once it exists.
  liveForms.push_back(this);
  // A Unicode window: our Shift-JIS texts are shown as the characters they
  // are on every system code page.
  handle_ = CreateWindowExW(layout.ExStyle | WS_EX_CONTROLPARENT, FormClassName,
                            text::FromOwn(layout.Caption).c_str(), layout.Style,
                            layout.Bounds.Left, layout.Bounds.Top, layout.Bounds.Width, layout.Bounds.Height,
                            nullptr, nullptr, CodeModule(), this);
  if (!handle_) {
    liveForms.pop_back();
    throw std::runtime_error("CreateWindowEx failed for a form");
  }
  // A constructor that throws runs no destructor: a failure from here on
  // must take the window and the list entry away itself.
  try {
    dpi_ = WindowDpi(handle_);
    font_.reset(new Font(FontFace, Scale(FontHeight), SHIFTJIS_CHARSET));
    FitClient();
  } catch (...) {
    constructing_ = false;
    deleting_ = true;
    DestroyWindow(handle_);
    liveForms.erase(std::remove(liveForms.begin(), liveForms.end(), this), liveForms.end());
    throw;
  }
  constructing_ = false;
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
    static const AdjustForDpiFn adjustForDpi = reinterpret_cast<AdjustForDpiFn>(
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
  std::unique_ptr<Font> font(new Font(FontFace, ScaleToDpi(FontHeight, dpi), SHIFTJIS_CHARSET));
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
  liveForms.erase(std::remove(liveForms.begin(), liveForms.end(), this), liveForms.end());
}

LRESULT CALLBACK Form::WindowProcEntry(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // No exception may unwind into the system's frames: it would end the
  // host's process.
  try {
    if (msg == WM_NCCREATE) {
      Form *form = static_cast<Form *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
      form->handle_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    Form *form = reinterpret_cast<Form *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form)
      return DefDlgProcW(hwnd, msg, wParam, lParam);
    return form->Dispatch(msg, wParam, lParam);
  } catch (...) {
    return DefDlgProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT Form::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCDESTROY) {
    LRESULT r = DefDlgProcW(handle_, msg, wParam, lParam);
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    handle_ = nullptr;
    if (!deleting_ && !constructing_)
      delete this; // a released form ends here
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
  case WM_GETFONT:
    result = reinterpret_cast<LRESULT>(font_ ? font_->Handle() : nullptr);
    return true;
  case WM_RELEASE_FORM:
    DestroyWindow(handle_);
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
  for (auto &c : controls_) {
    Rect r = ScaleRect(c->designed_, dpi_);
    const unsigned a = c->anchors_;
    if (a & akRight) {
      if (a & akLeft)
        r.Width += dx;
      else
        r.Left += dx;
    }
    if (a & akBottom) {
      if (a & akTop)
        r.Height += dy;
      else
        r.Top += dy;
    }
    c->Place(r);
  }
}

Rect Form::GetBounds() const {
  RECT r = normal_;
  if (!IsIconic(handle_))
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
  return {origin.x - outer.left, above - caption, std::max<int>(client.right, 1), caption};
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

void Form::Close() {
  if (modal_)
    modalResult_ = mrCancel;
  else
    ShowWindow(handle_, SW_HIDE);
}

void Form::Release() { PostMessageW(handle_, WM_RELEASE_FORM, 0, 0); }

bool Form::PreTranslate(MSG &msg) {
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) &&
      (msg.hwnd == handle_ || IsChild(handle_, msg.hwnd))) {
    // Enter and Esc are ours, and only without Shift, Ctrl or Alt.
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
      return false;
    if (msg.wParam == VK_ESCAPE) {
      if (cancelButton_)
        cancelButton_->Click();
      return true;
    }
    // The focused push button, or else the default button.
    PushButton *target = defaultButton_;
    for (auto &c : controls_)
      if (c->Handle() == GetFocus())
        if (PushButton *b = dynamic_cast<PushButton *>(c.get()))
          target = b;
    if (target)
      target->Click();
    return true;
  }
  // Tab order, arrow keys in radio groups and Alt+letter accelerators.
  return IsDialogMessageW(handle_, &msg) != FALSE;
}

namespace {

// The thread's other visible, enabled top-level windows, disabled while a
// form is shown modally and enabled again however the showing ends.
class DisabledWindows {
public:
  explicit DisabledWindows(HWND except) : except_(except) {
    EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(this));
    for (HWND h : windows_)
      EnableWindow(h, FALSE);
  }
  ~DisabledWindows() {
    for (HWND h : windows_)
      if (IsWindow(h))
        EnableWindow(h, TRUE);
  }
  DisabledWindows(const DisabledWindows &) = delete;
  DisabledWindows &operator=(const DisabledWindows &) = delete;

private:
  static BOOL CALLBACK Collect(HWND hwnd, LPARAM param) {
    DisabledWindows *self = reinterpret_cast<DisabledWindows *>(param);
    if (hwnd == self->except_ || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
      return TRUE;
    try {
      self->windows_.push_back(hwnd);
      return TRUE;
    } catch (...) {
      return FALSE; // out of memory: disable the ones found so far
    }
  }
  HWND except_;
  std::vector<HWND> windows_;
};

} // namespace

// Gives the activation back to the window that had it before the form was
// shown (the host's), if it still exists: a form without an owner that hides
// leaves the system to pick any window, maybe another program's.
class Form::ActivationReturn {
public:
  explicit ActivationReturn(HWND form) : form_(form), previous_(GetActiveWindow()) {}
  ~ActivationReturn() {
    if (previous_ && previous_ != form_ && IsWindow(previous_) && IsWindowEnabled(previous_))
      SetForegroundWindow(previous_);
  }
  ActivationReturn(const ActivationReturn &) = delete;
  ActivationReturn &operator=(const ActivationReturn &) = delete;

private:
  HWND form_;
  HWND previous_;
};

// Marks a form as shown modally for as long as it lives; hides it again at
// the end.
class Form::Showing {
public:
  explicit Showing(Form &form) : form_(form) { form_.modal_ = true; }
  ~Showing() {
    form_.modal_ = false;
    if (form_.handle_)
      ShowWindow(form_.handle_, SW_HIDE);
  }
  Showing(const Showing &) = delete;
  Showing &operator=(const Showing &) = delete;

private:
  Form &form_;
};

int Form::ShowModal() {
  if (modal_)
    throw std::logic_error("the form is already shown modally");
  if (position_ == ScreenCenter)
    Center();
  modalResult_ = mrNone;
  // However the showing ends, an exception from a handler included, the
  // other windows are enabled again, the window active before is activated
  // again, and the form is hidden (in that order, so that hiding it leaves
  // the activation where it is).
  Showing showing(*this);
  ActivationReturn back(handle_);
  DisabledWindows others(handle_);
  ShowWindow(handle_, SW_SHOWNORMAL);
  SetForegroundWindow(handle_);
  // Focus on the first control in tab order.
  if (HWND first = GetNextDlgTabItem(handle_, nullptr, FALSE))
    SendMessageW(handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);

  MSG msg;
  while (modalResult_ == mrNone) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam)); // leave WM_QUIT to the host's loop
      modalResult_ = mrCancel;
      break;
    }
    if (got < 0) {
      modalResult_ = mrCancel;
      break;
    }
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return modalResult_;
}

} // namespace forms
