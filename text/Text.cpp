#include "text/Text.h"

#include <cwchar>
#include <stdexcept>

namespace text {

namespace {

std::wstring Widen(UINT codePage, std::string_view bytes) {
  if (bytes.empty())
    return std::wstring();
  // Every byte sequence converts (an invalid one to a replacement
  // character), so a failure is the system's: not a text to show or a
  // path to search with.
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0)
    throw std::runtime_error("MultiByteToWideChar failed");
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(codePage, 0, bytes.data(), size, &wide[0], n) != n)
    throw std::runtime_error("MultiByteToWideChar failed");
  return wide;
}

// Flags that WideCharToMultiByte accepts for the code page: UTF-8, UTF-7
// and a few others refuse WC_NO_BEST_FIT_CHARS and the used-default flag
// (docs: WideCharToMultiByte); for UTF-8 an unpaired surrogate is refused
// instead of replaced.
bool RestrictedCodePage(UINT cp) {
  return cp == CP_UTF8 || cp == CP_UTF7 || cp == 42 || (cp >= 50220 && cp <= 50229) || cp == 52936 ||
         cp == 54936 || (cp >= 57002 && cp <= 57011);
}

} // namespace

std::wstring FromOwn(std::string_view shiftJis) { return Widen(OwnCodePage, shiftJis); }

std::wstring FromAnsi(std::string_view ansi) { return Widen(CP_ACP, ansi); }

bool ToAnsiExactly(std::wstring_view wide, std::string &ansi) {
  ansi.clear();
  if (wide.empty())
    return true;
  const UINT cp = GetACP();
  const int size = static_cast<int>(wide.size());
  const bool restricted = RestrictedCodePage(cp);
  const DWORD flags = cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : restricted ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL *usedDefaultOut = restricted ? nullptr : &usedDefault;
  // A file name (at most 255 characters) fits the buffers on the stack; a
  // longer text takes the heap.
  char small[1024];
  std::string large;
  char *bytes = small;
  int n = WideCharToMultiByte(CP_ACP, flags, wide.data(), size, small, sizeof small, nullptr, usedDefaultOut);
  if (n <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    n = WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, nullptr, usedDefaultOut);
    if (n > 0) {
      large.assign(static_cast<size_t>(n), '\0');
      bytes = &large[0];
      n = WideCharToMultiByte(CP_ACP, flags, wide.data(), size, bytes, n, nullptr, usedDefaultOut);
    }
  }
  if (n <= 0) {
    // Only UTF-8 refuses a character (an unpaired surrogate); anything else
    // is a failure of the system's, not an answer about the name.
    if (GetLastError() == ERROR_NO_UNICODE_TRANSLATION)
      return false;
    throw std::runtime_error("WideCharToMultiByte failed");
  }
  if (usedDefault)
    return false;
  // Some code pages map several characters to one byte sequence without
  // calling it a default: only the way back proves it is the same name.
  wchar_t back[512];
  int m = MultiByteToWideChar(CP_ACP, 0, bytes, n, back, 512);
  if (m > 0) {
    if (m != size || wmemcmp(back, wide.data(), wide.size()) != 0)
      return false;
  } else if (FromAnsi(std::string_view(bytes, static_cast<size_t>(n))) != wide) {
    return false;
  }
  ansi.assign(bytes, static_cast<size_t>(n));
  return true;
}

size_t AppendOwn(wchar_t *buffer, size_t size, size_t used, const char *shiftJis) noexcept {
  if (!buffer || used + 1 >= size)
    return used;
  // With its terminator, or not at all when the room left is too small.
  const int n = MultiByteToWideChar(OwnCodePage, 0, shiftJis, -1, buffer + used, static_cast<int>(size - used));
  if (n > 0)
    used += static_cast<size_t>(n - 1);
  buffer[used] = L'\0';
  return used;
}

size_t AppendWide(wchar_t *buffer, size_t size, size_t used, const wchar_t *wide) noexcept {
  if (!buffer || used >= size)
    return used;
  for (; wide && *wide && used + 1 < size; ++wide)
    buffer[used++] = *wide;
  buffer[used] = L'\0';
  return used;
}

} // namespace text
