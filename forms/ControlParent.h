// What a control needs of the form it sits on, and nothing more: the form
// implements it, so that the controls do not depend on the form.
#pragma once

#include "forms/Screen.h"

#include <windows.h>

namespace forms {

class PushButton;

class ControlParent {
public:
  virtual HWND Handle() const = 0;
  virtual int Dpi() const = 0;
  int Scale(int designValue) const { return ScaleToDpi(designValue, Dpi()); }
  virtual HFONT FontHandle() const = 0;
  // The next child window identifier; controls are made in tab order.
  virtual int NextControlId() = 0;
  // The buttons that Enter (without another push button focused) and Esc
  // press.
  virtual void SetDefaultButton(PushButton *button) = 0;
  virtual void SetCancelButton(PushButton *button) = 0;

protected:
  ~ControlParent() = default;
};

} // namespace forms
