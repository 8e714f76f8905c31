// Text between our Shift-JIS, the system's ANSI code page and UTF-16. These
// run with the test prefix's code page, 932.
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

} // namespace
