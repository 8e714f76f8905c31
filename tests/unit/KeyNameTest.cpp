// The key a mailbox's remembered folder is stored under: every mailbox
// string the file's line form can hold is its own key; the others are
// escaped.
#include "settings/KeyName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MailBoxKey, OnlyWhatTheLineFormCannotHoldIsEscaped) {
  struct Case {
    const char *why;
    std::string mailbox, key;
  } cases[] = {
      {"plain", "box1", "box1"},
      {"empty", "", ""},
      {"Shift-JIS with a 0x5C trail byte", "\x95\x5C\x8E\xA6", "\x95\x5C\x8E\xA6"},
      {"percent alone is kept", "50%", "50%"},
      {"inner blank", "my box", "my box"},
      {"bracket inside", "a[b]", "a[b]"},
      {"equals sign, and the percent with it", "a=b%", "a%3Db%25"},
      {"carriage return and line feed", "a\r\nb", "a%0D%0Ab"},
      {"leading bracket (read as a section)", "[box]", "%5Bbox]"},
      {"leading blank", " box", "%20box"},
      {"trailing tab", "box\t", "box%09"},
      {"blanks at both ends, inner kept", " a b ", "%20a b%20"},
      {"a single blank", " ", "%20"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.key, settings::MailBoxKey(c.mailbox)) << c.why;
}

TEST(MailBoxKey, APlainNameThatReadsLikeAnEscapeSharesItsKey) {
  // The documented collision: a mailbox literally named "a%3Db" is its own
  // key, the same as the escaped "a=b".
  EXPECT_EQ(settings::MailBoxKey("a=b"), settings::MailBoxKey("a%3Db"));
  // Escaping the percent signs of an escaped string keeps the others apart.
  EXPECT_NE(settings::MailBoxKey("a=b"), settings::MailBoxKey("a%3Db="));
}

} // namespace
