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
  // A library must unregister its classes itself before it is unloaded
  // (the system does not): done here, outside the loader lock, with the
  // last form. Refused only while a window of the class still exists.
  if (liveForms.empty() && classRegistered && UnregisterClassW(FormClassName, CodeModule()))
    classRegistered = false;
}

} // namespace formclass

int LiveForms() { return static_cast<int>(liveForms.size()); }

void SetLoaderThread(DWORD threadId) { loaderThread = threadId; }

} // namespace forms
