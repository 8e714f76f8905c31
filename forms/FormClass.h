// The forms' window class and their lifetime in the library: the list of
// forms alive, the class registered while any is, and pinning the library
// for a form of another thread.
//
// Every form is destroyed before the host's call that made it returns, and
// the class is unregistered with the last one, so an unload finds nothing
// of the forms to undo: the process-detach notification calls no window
// function at all.
#pragma once

#include <windows.h>

namespace forms {

class Form;

// The thread that loaded the library (the host's user-interface thread). A
// form made on any other thread keeps the library mapped for the rest of the
// process: whichever thread unloads it cannot destroy that thread's windows.
void SetLoaderThread(DWORD threadId);

// The number of form objects alive, for leak checks.
int LiveForms();

namespace formclass {

// The class's name, registered first if it is not yet (with the tree view's
// common-controls class); throws std::runtime_error when either is refused.
const wchar_t *Ensure(WNDPROC procedure);
// A form comes into existence (made on another thread than the loader's, it
// pins the library) and goes; the last one to go unregisters the class.
// Leaving allocates nothing.
void Enter(Form *form);
void Leave(Form *form) noexcept;

} // namespace formclass

} // namespace forms
