// The form: a top-level window laid out from a table, shown modally,
// released after use. Its window class and the forms' lifetime are in
// FormClass, its modal loop and dialog keys in ModalLoop.cpp.
#pragma once

#include "forms/Control.h"
#include "forms/ControlParent.h"
#include "forms/FormClass.h"
#include "forms/Gdi.h"
#include "forms/Screen.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace forms {

enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class Form : public ControlParent {
public:
  // Every form's font at 96 DPI: "ＭＳ Ｐゴシック" (our own Shift-JIS
  // text), a character height of 12 pixels, the Japanese character set.
  static const char FontFace[];
  static const int FontHeight = -12;
  static const BYTE FontCharSet = SHIFTJIS_CHARSET;

  struct Layout {
    const char *Caption;
    Rect Bounds;     // outer position; outer size, or the client size when ClientSized
    bool ClientSized;
    DWORD Style;     // WS_ frame and box styles
    DWORD ExStyle;
    int MinWidth, MinHeight;
  };
  enum Position { Designed, ScreenCenter };

  explicit Form(const Layout &layout);
  virtual ~Form();
  Form(const Form &) = delete;
  Form &operator=(const Form &) = delete;

  HWND Handle() const override { return handle_; }

  // The procedure of every form window.
  static LRESULT CALLBACK WindowProcEntry(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Shows the form modally and returns its modal result once it is closed.
  int ShowModal();
  bool Modal() const { return modal_; }
  void SetModalResult(int result) { modalResult_ = result; }
  // Ends the modal showing with mrCancel; the form stays in existence.
  void Close();
  // Whether the window still exists. Anyone on the thread may destroy it
  // (a host closing all its windows, say): the showing then ends as if
  // cancelled, and the object lives on, windowless, until its owner
  // deletes it.
  bool HasWindow() const { return handle_ != nullptr; }
  // A handler of this form failed: the modal showing ends and ShowModal
  // throws `failure` (the first one, if several).
  void Fail(std::exception_ptr failure) noexcept;

  void SetPosition(Position position) { position_ = position; }

  // Gives the window `hwnd` (a control of this form) the accessible name
  // `ownText` (our own Shift-JIS text) while the form is shown, where its
  // window text cannot say it without changing what the screen shows. The
  // accessibility services are asked only when the form is shown, and the
  // names are taken away before its window goes.
  void AnnotateName(HWND hwnd, const char *ownText);

  // Outer bounds in screen pixels; for a minimised form the rectangle it
  // had when it was last neither minimised nor maximised.
  Rect GetBounds() const;
  // Width and height below the minimum size become the minimum.
  void SetBounds(const Rect &bounds);
  // Moves a form whose title bar cannot be reached on any monitor (see
  // OntoAMonitor) into the nearest monitor's work area, at its size.
  void KeepOnAMonitor();
  // The part of the title bar that can be dragged (left of the caption
  // buttons), relative to the outer bounds' top-left corner.
  Rect TitleBar() const;

  int Dpi() const override { return dpi_; }
  void SetLeft(int v) { Rect r = GetBounds(); r.Left = v; SetBounds(r); }
  void SetTop(int v) { Rect r = GetBounds(); r.Top = v; SetBounds(r); }
  void SetWidth(int v) { Rect r = GetBounds(); r.Width = v; SetBounds(r); }
  void SetHeight(int v) { Rect r = GetBounds(); r.Height = v; SetBounds(r); }

  HFONT FontHandle() const override { return font_->Handle(); }
  int NextControlId() override { return nextId_++; }
  void SetDefaultButton(PushButton *button) override { defaultButton_ = button; }
  void SetCancelButton(PushButton *button) override { cancelButton_ = button; }

  // Creates a control on this form; the form owns it. Controls are created
  // in tab order.
  template <class T, class... Args> T *Add(Args &&...args) {
    std::unique_ptr<T> control(new T(*this, std::forward<Args>(args)...));
    T *raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
  }

protected:
  // Every message passes here first; return true when handled.
  virtual bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);

private:
  LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  // The designed client size at the form's DPI, or (not client-sized) the
  // client the designed outer size gave.
  SIZE DesignedClient() const;
  // Sizes the window so that its client area is the designed one.
  void FitClient();
  // Places every control: its designed bounds at the form's DPI, moved or
  // stretched by its anchors by as much as the client area differs from
  // the designed one.
  void LayOut();
  void ChangeDpi(int dpi, const RECT *suggested);
  void Center();
  bool PreTranslate(MSG &msg);
  void ThrowFailure();
  // The left edge of the caption buttons in screen pixels, or INT_MAX when
  // the frame reports none.
  int CaptionButtonsLeft(const RECT &outer, int captionRight) const;

  class Showing;
  class ActivationReturn;
  HWND handle_ = nullptr;
  Layout layout_;
  int dpi_ = DesignDpi;
  std::unique_ptr<Font> font_;
  std::vector<std::unique_ptr<Control>> controls_;
  int nextId_ = 100;
  SIZE designedClient_ = {0, 0};
  RECT normal_ = {0, 0, 0, 0}; // the last bounds neither minimised nor maximised
  Position position_ = Designed;
  bool modal_ = false;
  int modalResult_ = mrNone;
  bool deleting_ = false;
  std::exception_ptr failure_;
  std::vector<std::pair<HWND, std::wstring>> names_; // to be annotated when shown
  std::vector<HWND> annotated_;                      // annotated, to be cleared
  PushButton *defaultButton_ = nullptr;
  PushButton *cancelButton_ = nullptr;
};

} // namespace forms
