// The modal showing of a form: the other windows disabled, a nested message
// loop with the dialog keys, the activation given back at the end.
#include "forms/Form.h"

#include "forms/Accessible.h"

#include <stdexcept>
#include <vector>

namespace forms {

void Form::Close() {
  if (modal_)
    modalResult_ = mrCancel;
  else
    ShowWindow(handle_, SW_HIDE);
}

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
  ThrowFailure(); // a handler that failed before the showing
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
  if (annotated_.empty() && !names_.empty()) {
    annotated_.reserve(names_.size());
    for (const auto &n : names_)
      annotated_.push_back(n.first);
    AnnotateNames(names_);
  }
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
    if (got < 0)
      throw std::runtime_error("GetMessage failed"); // the showing ends as any failure does
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  ThrowFailure();
  return modalResult_;
}

} // namespace forms
