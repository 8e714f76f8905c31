// The rule that turns the library's own path into the settings file's path:
// the library's path with its extension replaced by ".ini", in the form the
// ANSI profile functions can open (the long path, else its 8.3 short form,
// else none), and the form Windows names it by in messages.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace settings {

// One byte larger than MAX_PATH + ".ini" needs, so that a 259-byte path
// without any "." still fits with ".ini" and its terminator.
const size_t IniPathSize = MAX_PATH + 4;

// Writes into `iniPath` the settings path for the module path `modulePath`:
// everything from its last "." (directory names count) replaced by ".ini",
// or ".ini" appended when there is no ".". The result is always terminated
// and never longer than IniPathSize - 1 bytes; the bytes behind its
// terminator are left as they were.
void MakeIniPath(const char *modulePath, char (&iniPath)[IniPathSize]);

// The library's path for the ANSI functions: `longPath` when the system's
// code page holds it exactly, else `shortPath` (its 8.3 form, empty where
// the volume has none) when that is held exactly; false when neither is, or
// the result is longer than MAX_PATH - 1 bytes (it would be cut, and name
// another file).
bool PathForAnsiFunctions(const std::wstring &longPath, const std::wstring &shortPath, std::string &ansi);

// The settings path of the library at `modulePath` (a wide path, empty when
// the system could not give it): `ansi` for the profile functions, empty
// when no form of the path serves them; `shown` for messages. The short
// form is asked of `shortPathOf` (the file system, in the library) only
// when the long path cannot serve: not held exactly by the code page, or
// too long in bytes.
struct IniPaths {
  std::string Ansi;
  std::wstring Shown;
};
IniPaths IniPathsFor(const std::wstring &modulePath, std::wstring (*shortPathOf)(const std::wstring &path));

// The 8.3 form of `path` from the file system, or empty where the volume
// gives none.
std::wstring ShortPathOf(const std::wstring &path);

} // namespace settings
