// One owner for a dialog that lives for one host call: it makes the form,
// names it in the module's pointer (FormSelect, SetupDlg) while the call
// lasts, and on every path out of the call, errors included, runs the
// owner's last step and releases the form (destroyed once the posted
// request is delivered, after the host's call has returned).
#pragma once

namespace forms {

template <class T> class ReleasedForm {
public:
  enum AfterRelease { KeepName, ForgetName };
  // `beforeRelease` (may be null) runs first when the call ends; it must
  // not throw.
  ReleasedForm(T *&name, AfterRelease after, void (*beforeRelease)(T &form) noexcept = nullptr)
      : name_(name), form_(new T), after_(after), beforeRelease_(beforeRelease) {
    name_ = form_;
  }
  ~ReleasedForm() {
    name_ = form_; // this call's form, whatever happened meanwhile
    if (beforeRelease_)
      beforeRelease_(*form_);
    form_->Release();
    if (after_ == ForgetName)
      name_ = nullptr;
  }
  ReleasedForm(const ReleasedForm &) = delete;
  ReleasedForm &operator=(const ReleasedForm &) = delete;

  T &operator*() const { return *form_; }
  T *operator->() const { return form_; }

private:
  T *&name_;
  T *form_;
  AfterRelease after_;
  void (*beforeRelease_)(T &) noexcept;
};

} // namespace forms
