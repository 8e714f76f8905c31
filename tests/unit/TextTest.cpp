// Text between our Shift-JIS, the system's ANSI code page and UTF-16, and
// the settings path the ANSI profile functions can be given. These run with
// the test prefix's code page, 932.
#include "plugin/Parcelon.h"
#include "settings/SettingsFile.h"
#include "tests/support/TestSupport.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Text, ANameConvertsToTheCodePageOnlyWhenItComesBackTheSame) {
  ASSERT_EQ(932u, GetACP());
  struct Case {
    const wchar_t *name;
    bool exact;
    const char *ansi;
  } cases[] = {
      {L"", true, ""},
      {L"Cafe", true, "Cafe"},
      {L"表示", true, "\x95\x5C\x8E\xA6"}, // a trail byte 0x5C
      {L"ｶﾅ", true, "\xB6\xC5"},          // single-byte katakana
      {L"Café", false, ""},                // best fit would give "Cafe"
      {L"mail\U0001F600", false, ""},      // no form at all: "?" would be a wildcard
      {L"\u00A5", false, ""},              // the yen sign has only a best-fit form here
  };
  for (const Case &c : cases) {
    std::string ansi = "junk";
    EXPECT_EQ(c.exact, text::ToAnsiExactly(c.name, ansi)) << testing::PrintToString(std::wstring(c.name));
    EXPECT_EQ(c.ansi, ansi);
  }
  // An unpaired surrogate has no form in any code page.
  std::string lone = "junk";
  EXPECT_FALSE(text::ToAnsiExactly(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'}, lone));
  EXPECT_TRUE(lone.empty());
  // A text longer than a file name takes the long way and is checked alike.
  std::string ansi;
  EXPECT_TRUE(text::ToAnsiExactly(std::wstring(700, L'表'), ansi));
  EXPECT_EQ(1400u, ansi.size());
  const std::wstring longAndLossy = std::wstring(700, L'表') + L"é";
  EXPECT_FALSE(text::ToAnsiExactly(longAndLossy, ansi));
  EXPECT_TRUE(ansi.empty());
}

// WideCharToMultiByte takes WC_NO_BEST_FIT_CHARS and the used-default
// question only from code pages that allow them, and WC_ERR_INVALID_CHARS
// only from UTF-8 and GB18030, each named by number (docs); another flag
// makes the whole call fail.
TEST(Text, TheExactConversionAsksEachCodePageOnlyWhatItAccepts) {
  struct Case {
    UINT cp;
    DWORD flags;
    bool askUsedDefault;
  } cases[] = {
      {932, WC_NO_BEST_FIT_CHARS, true},   {936, WC_NO_BEST_FIT_CHARS, true},
      {1252, WC_NO_BEST_FIT_CHARS, true},  {949, WC_NO_BEST_FIT_CHARS, true},
      {65001, WC_ERR_INVALID_CHARS, false}, {54936, WC_ERR_INVALID_CHARS, false},
      {65000, 0, false},                   {50220, 0, false},
      {50229, 0, false},                   {52936, 0, false},
      {57002, 0, false},                   {42, 0, false},
  };
  for (const Case &c : cases) {
    const text::ExactConversion how = text::ExactConversionFor(c.cp);
    EXPECT_EQ(c.flags, how.Flags) << c.cp;
    EXPECT_EQ(c.askUsedDefault, how.AskUsedDefault) << c.cp;
    // The system agrees: the call with these flags converts.
    BOOL usedDefault = FALSE;
    char out[16];
    if (IsValidCodePage(c.cp)) {
      EXPECT_GT(WideCharToMultiByte(c.cp, how.Flags, L"abc", 3, out, sizeof out, nullptr,
                                    how.AskUsedDefault ? &usedDefault : nullptr),
                0)
          << c.cp << " error " << GetLastError();
    }
  }
}

TEST(Text, OurOwnTextIsShiftJisWhateverTheCodePage) {
  EXPECT_EQ(L"メールの移動/コピー(&M)...", text::FromOwn("メールの移動/コピー(&M)..."));
  wchar_t buffer[8];
  size_t n = text::AppendWide(buffer, 8, 0, L"C:\\");
  EXPECT_EQ(3u, n);
  n = text::AppendOwn(buffer, 8, n, "設定");
  EXPECT_EQ(std::wstring(L"C:\\設定"), buffer);
  // Too long for the room left: nothing of it, and still terminated.
  n = text::AppendOwn(buffer, 8, n, "キャンセル");
  EXPECT_EQ(5u, n);
  EXPECT_EQ(std::wstring(L"C:\\設定"), buffer);
  // The wide text is cut at the buffer's end.
  EXPECT_EQ(7u, text::AppendWide(buffer, 8, n, L"abcdef"));
  EXPECT_EQ(std::wstring(L"C:\\設定ab"), buffer);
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
    EXPECT_EQ(c.usable, PathForAnsiFunctions(c.longPath, c.shortPath, ansi)) << c.why;
    EXPECT_EQ(c.ansi, ansi) << c.why;
  }
}

TEST(SettingsWithoutAPath, ReadsGiveTheDefaultsAndWritesAreRefused) {
  const std::wstring shown = L"C:\\Café\\Parcelon.ini";
  const settings::SettingsFile none("", shown);
  EXPECT_EQ("fallback", none.ReadString("Current", "Folder", "fallback"));
  EXPECT_EQ(-1, none.ReadInteger("Window", "Top", -1));
  EXPECT_TRUE(none.ReadBool("Menu", "MList", true));
  try {
    none.WriteInteger("Window", "Top", 10);
    ADD_FAILURE() << "a write without a path must be refused";
  } catch (const settings::SettingsWriteError &e) {
    EXPECT_EQ(shown, e.ShownPath());
    EXPECT_EQ("", e.Path());
  }
}

} // namespace
