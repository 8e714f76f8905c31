// Names for assistive technology where the window text cannot say it: the
// system's dynamic annotation of a control's accessible name, which screen
// readers read through the accessibility proxy, while the screen shows the
// control unchanged.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace forms {

// Gives each window its accessible name (`names`: window and name), or
// takes the names away again (`names` empty: every window of `windows`).
// The accessibility services are loaded from the system folder only for
// the call, and the thread's COM state is left as it was found: COM is
// initialised for the call only where the thread had not done it, and
// uninitialised again. Returns false, having changed nothing the user
// could miss, where the system offers no annotation.
bool AnnotateNames(const std::vector<std::pair<HWND, std::wstring>> &names) noexcept;
bool ClearAnnotatedNames(const std::vector<HWND> &windows) noexcept;

} // namespace forms
