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

// Code pages for which WideCharToMultiByte accepts no flag but the one for
// invalid characters, and no used-default flag (docs: WideCharToMultiByte).
bool RestrictedCodePage(UINT cp) {
  return cp == CP_UTF8 || cp == CP_UTF7 || cp == 42 || (cp >= 50220 && cp <= 50229) || cp == 52936 ||
         cp == 54936 || (cp >= 57002 && cp <= 57011);
}

} // namespace

ExactConversion ExactConversionFor(UINT cp) {
  // WC_ERR_INVALID_CHARS applies only to these two, named by number: an
  // unpaired surrogate is then refused instead of replaced.
  if (cp == CP_UTF8 || cp == 54936)
    return {WC_ERR_INVALID_CHARS, false};
  if (RestrictedCodePage(cp))
    return {0, false};
  return {WC_NO_BEST_FIT_CHARS, true};
}

std::wstring FromOwn(std::string_view shiftJis) { return Widen(OwnCodePage, shiftJis); }

std::wstring FromAnsi(std::string_view ansi) { return Widen(CP_ACP, ansi); }

bool ToAnsiExactly(std::wstring_view wide, std::string &ansi) {
  ansi.clear();
  if (wide.empty())
    return true;
  // The code page by its number: the flags are documented per number, and
  // CP_ACP would leave the choice to the system.
  const UINT cp = GetACP();
  const int size = static_cast<int>(wide.size());
  const ExactConversion how = ExactConversionFor(cp);
  const DWORD flags = how.Flags;
  BOOL usedDefault = FALSE;
  BOOL *usedDefaultOut = how.AskUsedDefault ? &usedDefault : nullptr;
  // A file name (at most 255 characters) fits the buffers on the stack; a
  // longer text takes the heap.
  char small[1024];
  std::string large;
  char *bytes = small;
  int n = WideCharToMultiByte(cp, flags, wide.data(), size, small, sizeof small, nullptr, usedDefaultOut);
  if (n <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    n = WideCharToMultiByte(cp, flags, wide.data(), size, nullptr, 0, nullptr, usedDefaultOut);
    if (n > 0) {
      large.assign(static_cast<size_t>(n), '\0');
      bytes = &large[0];
      n = WideCharToMultiByte(cp, flags, wide.data(), size, bytes, n, nullptr, usedDefaultOut);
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
  int m = MultiByteToWideChar(cp, 0, bytes, n, back, 512);
  if (m > 0) {
    if (m != size || wmemcmp(back, wide.data(), wide.size()) != 0)
      return false;
  } else if (Widen(cp, std::string_view(bytes, static_cast<size_t>(n))) != wide) {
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
