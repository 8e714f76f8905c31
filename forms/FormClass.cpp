#include "forms/FormClass.h"

#include "forms/Form.h"
#include "forms/Screen.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace forms {

namespace {

const wchar_t FormClassName[] = L"ParcelonForm";
bool classRegistered = false;
std::vector<Form *> liveForms;
DWORD loaderThread = 0;
bool pinned = false;

// Keeps this library mapped until the process ends.
void PinLibrary() {
  if (pinned)
    return;
  HMODULE module = nullptr;
  pinned = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCSTR>(&PinLibrary), &module) != FALSE;
}

} // namespace

namespace formclass {

const wchar_t *Ensure(WNDPROC procedure) {
  if (classRegistered)
    return FormClassName;
  // Only the tree view comes from the common controls (buttons are the
  // system's own); every version knows this flag, where version 5.8x
  // refuses the whole call for a flag of version 6.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TREEVIEW_CLASSES};
  if (!InitCommonControlsEx(&icc))
    throw std::runtime_error("InitCommonControlsEx failed");
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = DLGWINDOWEXTRA; // DefDlgProc keeps its state there
  wc.hInstance = CodeModule();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = FormClassName;
  if (!RegisterClassExW(&wc))
    throw std::runtime_error("RegisterClassEx failed");
  classRegistered = true;
  return FormClassName;
}

void Enter(Form *form) {
  if (loaderThread && GetCurrentThreadId() != loaderThread)
    PinLibrary();
  liveForms.push_back(form);
}

void Leave(Form *form) noexcept {
  // Erasing moves the later entries down; it never allocates.
  liveForms.erase(std::remove(liveForms.begin(), liveForms.end(), form), liveForms.end());
}

} // namespace formclass

void Shutdown() noexcept {
  // Runs inside the process-detach notification: it allocates nothing and
  // lets nothing escape. Only this thread can destroy its windows. A form of
  // another thread would run code of this library when its next message
  // comes: keep the library mapped for the life of the process rather than
  // let that happen.
  bool othersLeft = false;
  for (size_t i = liveForms.size(); i-- > 0;) {
    if (i >= liveForms.size())
      continue; // a destructor took more than its own entry away
    Form *form = liveForms[i];
    if (form->Handle() && GetWindowThreadProcessId(form->Handle(), nullptr) != GetCurrentThreadId()) {
      othersLeft = true;
      continue;
    }
    delete form; // the destructor takes it off the list (no allocation)
  }
  if (othersLeft) {
    PinLibrary(); // normally done already when they were made
    return;       // the class stays registered for them
  }
  if (classRegistered) {
    UnregisterClassW(FormClassName, CodeModule());
    classRegistered = false;
  }
}

int LiveForms() { return static_cast<int>(liveForms.size()); }

void SetLoaderThread(DWORD threadId) { loaderThread = threadId; }

} // namespace forms
