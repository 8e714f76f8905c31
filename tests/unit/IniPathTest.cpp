// Where the settings file lies: the library's path with its extension
// replaced by ".ini", in a form the ANSI profile functions can open.
#include "plugin/Parcelon.h"
#include "tests/support/TestSupport.h"
#include "ui/UnitTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The path buffer with guard bytes behind it, all set to a marker first, so
// that a write past the terminator or past the buffer shows.
struct GuardedIniPath {
  static const unsigned char kMarker = 0xA5;
  char path[IniPathSize];
  unsigned char guard[32];

  GuardedIniPath() { memset(this, kMarker, sizeof *this); }
  // Index of the first byte after the terminator that is not the marker, or
  // -1. Counts to the end of the guard.
  int FirstTouchedAfterTerminator() const {
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(this);
    const size_t end = strnlen(path, IniPathSize) + 1;
    for (size_t i = end; i < sizeof *this; ++i)
      if (bytes[i] != kMarker)
        return static_cast<int>(i);
    return -1;
  }
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(IniPath, ExtensionFromTheLastDotIsReplacedOrIniAppended) {
  // The longest path GetModuleFileNameA gives: 259 bytes and a terminator.
  const std::string longNoDot = "C:\\" + Repeat('a', 256);
  const std::string longDotAtEnd = "C:\\" + Repeat('a', 252) + ".dll";
  const std::string longDotInFolder = "C:\\x.y\\" + Repeat('a', 252);
  struct Case {
    std::string modulePath, iniPath;
  };
  const Case cases[] = {
      {"C:\\Plugins\\Parcelon.dll", "C:\\Plugins\\Parcelon.ini"},
      {"C:\\Plugins\\Parcelon.plugin", "C:\\Plugins\\Parcelon.ini"},
      {"C:\\Plugins\\Parcelon.x", "C:\\Plugins\\Parcelon.ini"},
      {"C:\\Plugins\\Parcelon.", "C:\\Plugins\\Parcelon.ini"},
      {"C:\\Plugins\\Parcelon.dll.bak", "C:\\Plugins\\Parcelon.dll.ini"},
      {"C:\\Plugins\\Parcelon", "C:\\Plugins\\Parcelon.ini"},
      // Directory names count: the last dot may be in one.
      {"C:\\My.Tools\\Parcelon", "C:\\My.ini"},
      {"C:\\My.Tools\\Parcelon.dll", "C:\\My.Tools\\Parcelon.ini"},
      {"\\\\server\\share.d\\Parcelon", "\\\\server\\share.ini"},
      // Shift-JIS names ("ソフト", trail byte 0x5C) pass through unchanged.
      {"C:\\\x83\x5C\x83\x74\x83\x67\\Parcelon.dll", "C:\\\x83\x5C\x83\x74\x83\x67\\Parcelon.ini"},
      {"", ".ini"},
      {longNoDot, longNoDot + ".ini"}, // 263 bytes and the terminator: the whole buffer
      {longDotAtEnd, longDotAtEnd.substr(0, longDotAtEnd.size() - 4) + ".ini"},
      {longDotInFolder, "C:\\x.ini"},
  };
  ASSERT_EQ(259u, longNoDot.size());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.modulePath);
    GuardedIniPath out;
    settings::MakeIniPath(c.modulePath.c_str(), out.path);
    ASSERT_LT(strnlen(out.path, IniPathSize), IniPathSize) << "no terminator inside the buffer";
    EXPECT_EQ(c.iniPath, std::string(out.path));
    EXPECT_EQ(-1, out.FirstTouchedAfterTerminator());
  }
}

TEST(IniPath, OverlongModulePathStaysInsideTheBuffer) {
  // GetModuleFileNameA never gives more than 259 bytes; a longer text must
  // still not run past the buffer.
  for (const std::string &p : {Repeat('a', 300), "C:\\" + Repeat('b', 400) + ".dll"}) {
    GuardedIniPath out;
    settings::MakeIniPath(p.c_str(), out.path);
    const size_t n = strnlen(out.path, IniPathSize);
    ASSERT_LT(n, IniPathSize);
    EXPECT_EQ(".ini", std::string(out.path + n - 4));
    EXPECT_EQ(-1, out.FirstTouchedAfterTerminator());
  }
}

TEST(IniPath, TheAnsiFunctionsGetTheLongPathOrItsShortFormOrNothing) {
  const std::wstring longest(MAX_PATH - 1, L'a');
  struct Case {
    const char *why;
    std::wstring longPath, shortPath;
    bool usable;
    std::string ansi;
  } cases[] = {
      {"held exactly", L"C:\\Lumivox\\表\\Parcelon.dll", L"", true, "C:\\Lumivox\\\x95\x5C\\Parcelon.dll"},
      {"held exactly, short form ignored", L"C:\\p\\Parcelon.dll", L"C:\\Q\\PARCEL~1.DLL", true,
       "C:\\p\\Parcelon.dll"},
      {"not held, short form held", L"C:\\Café\\Parcelon.dll", L"C:\\CAF_~EZK\\Parcelon.dll", true,
       "C:\\CAF_~EZK\\Parcelon.dll"},
      {"not held, no short form", L"C:\\Café\\Parcelon.dll", L"", false, ""},
      {"not held, short form not held either", L"C:\\Café\\Parcelon.dll", L"C:\\Café\\Parcelon.dll", false, ""},
      {"a path at MAX_PATH - 1 bytes", L"C:\\" + longest.substr(3), L"", true,
       "C:\\" + std::string(MAX_PATH - 4, 'a')},
      {"exactly MAX_PATH bytes", L"C:\\" + std::wstring(MAX_PATH - 3, L'a'), L"", false, ""},
      {"MAX_PATH - 1 bytes, double-byte characters among them", L"C:\\" + std::wstring(128, L'表'), L"", true,
       "C:\\" + [] {
         std::string s;
         for (int i = 0; i < 128; ++i)
           s += "\x95\x5C";
         return s;
       }()},
      {"exactly MAX_PATH bytes, the last a single-byte one", L"C:\\" + std::wstring(128, L'表') + L"a", L"", false,
       ""},
      {"longer in bytes than MAX_PATH - 1", L"C:\\" + std::wstring(200, L'表'), L"", false, ""},
      {"longer in bytes than MAX_PATH - 1, short form held", L"C:\\" + std::wstring(200, L'表'), L"C:\\ABCDEF~1",
       true, "C:\\ABCDEF~1"},
      {"no path at all", L"", L"", false, ""},
  };
  for (const Case &c : cases) {
    std::string ansi = "junk";
    EXPECT_EQ(c.usable, settings::PathForAnsiFunctions(c.longPath, c.shortPath, ansi)) << c.why;
    EXPECT_EQ(c.ansi, ansi) << c.why;
  }
}

// The short form is asked of the file system only when the long path
// cannot serve the profile functions: not held by the code page, or too
// long in bytes (a double-byte path of fewer than MAX_PATH characters).
namespace shortform {
std::wstring answer;
int asked = 0;
std::wstring Answer(const std::wstring &) {
  ++asked;
  return answer;
}
} // namespace shortform

TEST(IniPath, TheShortFormIsAskedForOnlyWhenTheLongPathCannotServe) {
  struct Case {
    const char *why;
    std::wstring modulePath, shortPath;
    int asked;
    std::string ansi;
    std::wstring shown;
  } cases[] = {
      {"held exactly", L"C:\\p\\Parcelon.dll", L"C:\\P\\PARCEL~1.DLL", 0, "C:\\p\\Parcelon.ini",
       L"C:\\p\\Parcelon.ini"},
      {"not held", L"C:\\Caf\u00E9\\Parcelon.dll", L"C:\\CAF_~EZK\\PARCEL~1.DLL", 1, "C:\\CAF_~EZK\\PARCEL~1.ini",
       L"C:\\Caf\u00E9\\Parcelon.ini"},
      {"not held, no short form", L"C:\\Caf\u00E9\\Parcelon.dll", L"", 1, "", L"C:\\Caf\u00E9\\Parcelon.ini"},
      // 160 characters, 303 bytes: held, but too long for the ANSI
      // functions in bytes; its short form serves.
      {"held but too long in bytes", L"C:\\" + std::wstring(150, L'\u8868') + L"\\Parcelon.dll",
       L"C:\\ABCDEF~1\\PARCEL~1.DLL", 1, "C:\\ABCDEF~1\\PARCEL~1.ini",
       L"C:\\" + std::wstring(150, L'\u8868') + L"\\Parcelon.ini"},
      {"no path", L"", L"", 1, "", L".ini"},
  };
  for (const Case &c : cases) {
    shortform::answer = c.shortPath;
    shortform::asked = 0;
    const settings::IniPaths paths = settings::IniPathsFor(c.modulePath, &shortform::Answer);
    EXPECT_EQ(c.asked, shortform::asked) << c.why;
    EXPECT_EQ(c.ansi, paths.Ansi) << c.why;
    EXPECT_EQ(c.shown, paths.Shown) << c.why;
  }
}

} // namespace
