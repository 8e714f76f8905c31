// The form: a top-level window laid out from a table, shown modally,
// released after use.
#pragma once

#include "forms/Control.h"
#include "forms/Gdi.h"
#include "forms/Screen.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace forms {

enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Destroys every form of this thread that still exists (released ones whose
// request was never delivered included) and unregisters the window class.
// Allocates nothing and never throws: the library calls it while unloading.
void Shutdown() noexcept;

// The thread that loaded the library (the host's user-interface thread). A
// form made on any other thread keeps the library mapped for the rest of the
// process: whichever thread unloads it cannot destroy that thread's windows.
void SetLoaderThread(DWORD threadId);

// The number of form objects alive, for leak checks.
int LiveForms();

class Form {
public:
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

  HWND Handle() const { return handle_; }

  // The procedure of every form window.
  static LRESULT CALLBACK WindowProcEntry(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Shows the form modally and returns its modal result once it is closed.
  int ShowModal();
  bool Modal() const { return modal_; }
  void SetModalResult(int result) { modalResult_ = result; }
  int ModalResultValue() const { return modalResult_; }
  // Ends the modal showing with mrCancel; the form stays in existence.
  void Close();
  // Asks for the form to be destroyed once the thread's message loop gets
  // to the request, after the caller has returned. The object is deleted
  // then; it must not be used after this call.
  void Release();

  void SetPosition(Position position) { position_ = position; }
  Position GetPosition() const { return position_; }

  // Outer bounds in screen pixels; for a minimised form the rectangle it
  // had when it was last neither minimised nor maximised.
  Rect GetBounds() const;
  // Width and height below the minimum size become the minimum.
  void SetBounds(const Rect &bounds);
  // Moves a form whose title bar cannot be reached on any monitor (see
  // OntoAMonitor) into the nearest monitor's work area, at its size.
  void KeepOnAMonitor();
  // The title bar relative to the outer bounds' top-left corner.
  Rect TitleBar() const;

  int Dpi() const { return dpi_; }
  int Scale(int designValue) const { return ScaleToDpi(designValue, dpi_); }
  void SetLeft(int v) { Rect r = GetBounds(); r.Left = v; SetBounds(r); }
  void SetTop(int v) { Rect r = GetBounds(); r.Top = v; SetBounds(r); }
  void SetWidth(int v) { Rect r = GetBounds(); r.Width = v; SetBounds(r); }
  void SetHeight(int v) { Rect r = GetBounds(); r.Height = v; SetBounds(r); }

  HFONT FontHandle() const { return font_->Handle(); }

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
  friend class Control;
  friend class PushButton;
  friend void Shutdown() noexcept;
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
  bool constructing_ = true; // a failed creation must not delete the object
  PushButton *defaultButton_ = nullptr;
  PushButton *cancelButton_ = nullptr;
};

} // namespace forms
