// One owner for a dialog that lives for one host call: it makes the form,
// names it in the module's pointer (FormSelect, SetupDlg) while the call
// lasts, and on every path out of the call, errors included, runs the
// owner's last step and destroys the form. Nothing of the dialog outlives
// the call: no window, no pending request, nothing for an unload to do,
// however soon after the call the host unloads the library.
#pragma once

namespace forms {

template <class T> class ReleasedForm {
public:
  // `beforeRelease` (may be null) runs first when the call ends; it must
  // not throw.
  explicit ReleasedForm(T *&name, void (*beforeRelease)(T &form) noexcept = nullptr)
      : name_(name), form_(new T), beforeRelease_(beforeRelease) {
    name_ = form_;
  }
  ~ReleasedForm() {
    name_ = form_; // this call's form, whatever happened meanwhile
    if (beforeRelease_)
      beforeRelease_(*form_);
    // No handler of the form is on the stack: the host's call is returning.
    delete form_;
    name_ = nullptr;
  }
  ReleasedForm(const ReleasedForm &) = delete;
  ReleasedForm &operator=(const ReleasedForm &) = delete;

  T &operator*() const { return *form_; }
  T *operator->() const { return form_; }

private:
  T *&name_;
  T *form_;
  void (*beforeRelease_)(T &) noexcept;
};

} // namespace forms
