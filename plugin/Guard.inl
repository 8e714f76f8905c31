// Implementation of Guarded(); included by Parcelon.h.
#include "settings/SettingsFile.h"

#include <exception>
#include <new>

template <class F> void Guarded(F &&body) noexcept {
  try {
    body();
  } catch (const settings::SettingsWriteError &e) {
    ShowPlugInError(e.ShownPath().c_str(), settings::SettingsWriteError::Suffix); // "<path> に書き込めません"
  } catch (const std::bad_alloc &) {
    ShowPlugInError(nullptr, "メモリが不足しています");
  } catch (...) {
    // Anything else is our fault, not the user's: a fixed text rather
    // than an internal message.
    ShowPlugInError(nullptr, "予期しないエラーが発生しました");
  }
}
