// Child controls, owned by their form: the base class and the push button,
// check box and radio group.
#pragma once

#include "forms/Anchors.h"
#include "forms/ControlParent.h"
#include "forms/Screen.h"

#include <windows.h>

#include <functional>

namespace forms {

class Form;

class Control {
public:
  virtual ~Control() = default;
  Control(const Control &) = delete;
  Control &operator=(const Control &) = delete;

  HWND Handle() const { return handle_; }
  int Id() const { return id_; }
  // Where the layout put it, at 96 DPI, and the sides it keeps its
  // distance to.
  const Rect &Designed() const { return designed_; }
  unsigned Anchors() const { return anchors_; }

protected:
  // `caption` is our own Shift-JIS text.
  Control(ControlParent &owner, const wchar_t *className, const char *caption, DWORD style, DWORD exStyle,
          const Rect &bounds, unsigned anchors);
  virtual void OnCommand(int /*code*/) {}
  virtual bool OnNotify(NMHDR * /*hdr*/, LRESULT & /*result*/) { return false; }
  // Moves the control to `bounds` (client pixels at the form's DPI).
  virtual void Place(const Rect &bounds);
  // The form's DPI and font have changed.
  virtual void OnDpiChanged();
  // The window (with the form's) has been destroyed: the handle is
  // forgotten, so that a later call reaches no window, nor another that
  // was given the same handle.
  virtual void WindowGone() { handle_ = nullptr; }
  ControlParent &Owner() const { return owner_; }

private:
  friend class Form; // delivers commands, notifications, places and DPI changes
  ControlParent &owner_;
  HWND handle_;
  int id_;
  Rect designed_;
  unsigned anchors_;
};

class PushButton : public Control {
public:
  enum Role { Normal, Default, Cancel };
  PushButton(ControlParent &owner, const Rect &bounds, const char *caption, unsigned anchors, Role role);
  std::function<void()> OnClick;
  void Click(); // as if pressed

protected:
  void OnCommand(int code) override;
};

class CheckBox : public Control {
public:
  CheckBox(ControlParent &owner, const Rect &bounds, const char *caption, bool checked);
  bool Checked() const;
  void SetChecked(bool checked);
};

// Two items side by side inside a frame without a title.
class RadioGroup : public Control {
public:
  RadioGroup(ControlParent &owner, const Rect &bounds, const char *item0, const char *item1, int index);
  ~RadioGroup() override;
  // -1 when no item is selected, else 0 or 1.
  int ItemIndex() const;
  // The radio button of item 0 or 1.
  HWND Item(int index) const { return items_[index == 0 ? 0 : 1]; }
  // Values below -1 become -1, values of 2 and more become 1.
  void SetItemIndex(int index);

protected:
  void Place(const Rect &bounds) override;
  void OnDpiChanged() override;
  void WindowGone() override;

private:
  HWND items_[2];
};

} // namespace forms
