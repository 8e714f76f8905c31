// Child controls, owned by their form: the base class and the push button,
// check box and radio group.
#pragma once

#include "forms/Screen.h"

#include <windows.h>

#include <functional>

namespace forms {

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class Form;

class Control {
public:
  virtual ~Control() = default;
  Control(const Control &) = delete;
  Control &operator=(const Control &) = delete;

  HWND Handle() const { return handle_; }
  int Id() const { return id_; }
  // The position in the parent's client area, as it is now.
  Rect Bounds() const;

protected:
  // `caption` is our own Shift-JIS text.
  Control(Form &owner, const wchar_t *className, const char *caption, DWORD style, DWORD exStyle,
          const Rect &bounds, unsigned anchors);
  virtual void OnCommand(int /*code*/) {}
  virtual bool OnNotify(NMHDR * /*hdr*/, LRESULT & /*result*/) { return false; }
  // Moves the control to `bounds` (client pixels at the form's DPI).
  virtual void Place(const Rect &bounds);
  // The form's DPI and font have changed.
  virtual void OnDpiChanged();
  Form &Owner() const { return owner_; }

private:
  friend class Form;
  Form &owner_;
  HWND handle_;
  int id_;
  Rect designed_;
  unsigned anchors_;
};

class PushButton : public Control {
public:
  enum Role { Normal, Default, Cancel };
  PushButton(Form &owner, const Rect &bounds, const char *caption, unsigned anchors, Role role);
  std::function<void()> OnClick;
  void Click(); // as if pressed

protected:
  void OnCommand(int code) override;
};

class CheckBox : public Control {
public:
  CheckBox(Form &owner, const Rect &bounds, const char *caption, bool checked);
  bool Checked() const;
  void SetChecked(bool checked);
};

// Two items side by side inside a frame without a title.
class RadioGroup : public Control {
public:
  RadioGroup(Form &owner, const Rect &bounds, const char *item0, const char *item1, int index);
  ~RadioGroup() override;
  // -1 when no item is selected, else 0 or 1.
  int ItemIndex() const;
  // Values below -1 become -1, values of 2 and more become 1.
  void SetItemIndex(int index);
  HWND Item(int i) const { return items_[i]; }

protected:
  void Place(const Rect &bounds) override;
  void OnDpiChanged() override;

private:
  HWND items_[2];
};

} // namespace forms
