/*
 * Creates each child window on its owner with the owner's next control identifier and font, at its
 * designed rectangle scaled to the owner's DPI, and keeps the 96-DPI rectangle and anchors for
 * later layouts. The form moves, refonts and detaches controls through the virtual Place,
 * OnDpiChanged and WindowGone. A push button passes BN_CLICKED to OnClick and registers with its
 * owner as the default or cancel button. The radio group is an untitled group box plus two radio
 * buttons that are separate children of the form, placed and refonted together with the frame.
 * Check and selection state live in the windows and are read and set with button messages.
 */
#include "forms/Control.h"

#include "text/Text.h"

#include <algorithm>
#include <stdexcept>

namespace forms {

Control::Control(ControlParent &owner, const wchar_t *className, const char *caption, DWORD style,
                 DWORD exStyle, const Rect &bounds, unsigned anchors)
    : owner_(owner), handle_(nullptr), id_(owner.NextControlId()), designed_(bounds), anchors_(anchors) {
  const Rect r = ScaleRect(bounds, owner.Dpi());
  handle_ = CreateWindowExW(exStyle, className, text::FromOwn(caption).c_str(), WS_CHILD | WS_VISIBLE | style, r.Left, r.Top, r.Width,
                            r.Height, owner.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                            CodeModule(), nullptr);
  // The throw leaves the form's Add with no control to store, so the form never lists a control
  // without a window.
  if (!handle_)
    throw std::runtime_error("CreateWindowEx failed for a control");
  // FALSE: no repaint is asked for yet.
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(owner.FontHandle()), FALSE);
}

// Negative sizes from a client smaller than designed are clamped: a width of 30 stretched by dx
// -50 gives -20, placed as 0.
void Control::Place(const Rect &bounds) {
  // Drawn anew where it lands: the bits it had are not copied along, as
  // they may come from a surface the form's resize has just replaced
  // (maximised, a button would show an empty face).
  SetWindowPos(handle_, nullptr, bounds.Left, bounds.Top, std::max(bounds.Width, 0), std::max(bounds.Height, 0),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

void Control::OnDpiChanged() {
  // TRUE: the control repaints with the new font at once.
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(owner_.FontHandle()), TRUE);
}

PushButton::PushButton(ControlParent &owner, const Rect &bounds, const char *caption, unsigned anchors, Role role)
    : Control(owner, L"BUTTON", caption,
              WS_TABSTOP | WS_GROUP | (role == Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, bounds,
              anchors) {
  // DM_SETDEFID marks the button for the dialog manager; the owner also keeps it so that IDOK
  // without a sender reaches Click.
  if (role == Default) {
    owner.SetDefaultButton(this);
    SendMessageW(owner.Handle(), DM_SETDEFID, Id(), 0);
  } else if (role == Cancel) {
    owner.SetCancelButton(this);
  }
}

void PushButton::Click() {
  if (OnClick)
    OnClick();
}

// Other notifications of the button are ignored.
void PushButton::OnCommand(int code) {
  if (code == BN_CLICKED)
    Click();
}

CheckBox::CheckBox(ControlParent &owner, const Rect &bounds, const char *caption, bool checked)
    : Control(owner, L"BUTTON", caption, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, bounds, akLeft | akTop) {
  SetChecked(checked);
}

bool CheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

RadioGroup::RadioGroup(ControlParent &owner, const Rect &bounds, const char *item0, const char *item1, int index)
    : Control(owner, L"BUTTON", "", WS_GROUP | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, bounds, akLeft | akTop), items_{} {
  const char *captions[2] = {item0, item1};
  // Both items are children of the form, not of the frame, with identifiers after the frame's;
  // only item 0 starts a group and takes a tab stop, so the pair is one tab stop.
  for (int i = 0; i < 2; ++i) {
    items_[i] = CreateWindowExW(0, L"BUTTON", text::FromOwn(captions[i]).c_str(),
                                WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                                0, 0, 0, 0, owner.Handle(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(owner.NextControlId())), CodeModule(),
                                nullptr);
    if (!items_[i])
      throw std::runtime_error("CreateWindowEx failed for a radio button");
    SendMessageW(items_[i], WM_SETFONT, reinterpret_cast<WPARAM>(owner.FontHandle()), FALSE);
  }
  // Called from this body, this reaches RadioGroup::Place, which sizes the zero-sized items made
  // above.
  Place(ScaleRect(bounds, owner.Dpi()));
  // The frame goes below its items, so that painting it cannot cover them;
  // it takes no focus, so the tab order is unchanged.
  SetWindowPos(Handle(), items_[1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetItemIndex(index);
}

RadioGroup::~RadioGroup() = default;

void RadioGroup::WindowGone() {
  Control::WindowGone();
  items_[0] = items_[1] = nullptr;
}

void RadioGroup::Place(const Rect &bounds) {
  Control::Place(bounds);
  // Two columns inside the frame, below the (empty) title line; the design's
  // margins at the form's DPI.
  const ControlParent &form = Owner();
  // At 96 DPI a frame 210 wide gives columns of (210-10)/2 = 100: items at left+8 and left+108,
  // each 92 wide.
  const int columnWidth = (bounds.Width - form.Scale(10)) / 2;
  for (int i = 0; i < 2; ++i)
    SetWindowPos(items_[i], nullptr, bounds.Left + form.Scale(8) + i * columnWidth, bounds.Top + form.Scale(14),
                 std::max(columnWidth - form.Scale(8), 0), std::max(bounds.Height - form.Scale(20), 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void RadioGroup::OnDpiChanged() {
  Control::OnDpiChanged();
  // The items are separate windows, so each needs the font itself.
  for (HWND item : items_)
    SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(Owner().FontHandle()), TRUE);
}

int RadioGroup::ItemIndex() const {
  for (int i = 0; i < 2; ++i)
    if (SendMessageW(items_[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
      return i;
  // Neither item checked.
  return -1;
}

void RadioGroup::SetItemIndex(int index) {
  // 5 becomes 1 and -3 becomes -1; -1 unchecks both items.
  index = std::min(std::max(index, -1), 1);
  for (int i = 0; i < 2; ++i)
    SendMessageW(items_[i], BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace forms
