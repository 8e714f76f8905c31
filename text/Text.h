// Text between the three encodings the library meets:
//  - its own texts (captions, menu item, messages, font face), kept in the
//    code as Shift-JIS bytes (code page 932) whatever the system's code page;
//  - the host's texts and the file system paths it understands, in the
//    system's ANSI code page;
//  - the UTF-16 of the wide Windows functions, which show both correctly
//    on every system.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace text {

// The code page of the library's own texts.
const UINT OwnCodePage = 932;

// Our own Shift-JIS text as UTF-16. Throws std::runtime_error when the
// system cannot convert it.
std::wstring FromOwn(std::string_view shiftJis);
// Host text (the system's ANSI code page) as UTF-16; throws alike.
std::wstring FromAnsi(std::string_view ansi);

// `wide` in the system's ANSI code page when it converts exactly, with no
// best-fit substitution and no default character: converted back it gives
// `wide` again. False (and `ansi` empty) otherwise: the name or path cannot
// be held in this code page, and any lossy form of it would name another
// file or none. Throws std::runtime_error when the system fails to convert.
bool ToAnsiExactly(std::wstring_view wide, std::string &ansi);

// How ToAnsiExactly asks WideCharToMultiByte for an exact conversion into
// code page `cp`: the flags that code page accepts, and whether it may be
// asked whether a default character was used.
struct ExactConversion {
  DWORD Flags;
  bool AskUsedDefault;
};
ExactConversion ExactConversionFor(UINT cp);

// Into a fixed buffer, allocating nothing (for error paths): our own text,
// or host text, appended at `used` characters; the result stays terminated
// and is cut at the buffer's end. Returns the new length.
size_t AppendOwn(wchar_t *buffer, size_t size, size_t used, const char *shiftJis) noexcept;
size_t AppendWide(wchar_t *buffer, size_t size, size_t used, const wchar_t *wide) noexcept;

} // namespace text
