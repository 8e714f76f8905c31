#include "settings/IniPath.h"

#include "text/Text.h"

#include <cstring>

namespace settings {

void MakeIniPath(const char *modulePath, char (&iniPath)[IniPathSize]) {
  size_t n = strnlen(modulePath, MAX_PATH - 1); // GetModuleFileNameA's limit
  // The last "." anywhere in the path, directory names included.
  size_t cut = n;
  for (size_t i = n; i-- > 0;) {
    if (modulePath[i] == '.') {
      cut = i;
      break;
    }
  }
  // Only the result and its terminator are written.
  memcpy(iniPath, modulePath, cut);
  memcpy(iniPath + cut, ".ini", 5); // cut + 5 <= MAX_PATH - 1 + 5 = IniPathSize
}

bool PathForAnsiFunctions(const std::wstring &longPath, const std::wstring &shortPath, std::string &ansi) {
  for (const std::wstring *path : {&longPath, &shortPath}) {
    if (!path->empty() && text::ToAnsiExactly(*path, ansi) && ansi.size() < MAX_PATH)
      return true;
  }
  ansi.clear();
  return false;
}

IniPaths IniPathsFor(const std::wstring &modulePath, std::wstring (*shortPathOf)(const std::wstring &path)) {
  IniPaths paths;
  // The ANSI form comes from the wide path: GetModuleFileNameA would give a
  // name the code page cannot hold in a best-fit form, which may be another
  // folder's. The short form is asked for only when the long one cannot
  // serve.
  std::string ansi;
  const bool usable = PathForAnsiFunctions(modulePath, std::wstring(), ansi) ||
                      PathForAnsiFunctions(std::wstring(), shortPathOf(modulePath), ansi);
  if (usable) {
    char iniPath[IniPathSize];
    MakeIniPath(ansi.c_str(), iniPath);
    paths.Ansi = iniPath;
  }
  // Shown as the same rule makes it: from the last ".", directory names
  // included.
  const size_t dot = modulePath.rfind(L'.');
  paths.Shown = (dot == std::wstring::npos ? modulePath : modulePath.substr(0, dot)) + L".ini";
  return paths;
}

std::wstring ShortPathOf(const std::wstring &path) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

} // namespace settings
