// Text from outside the game on a line of standard error: nothing of it acts
// on the terminal, and printable UTF-8 reads as it was written.
#include "platform/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeControls, EveryByteThatWouldNotPrintIsAnEscape) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      // C0 controls and DEL; printable ASCII around them stays.
      {"two\nlines\r\x1b[2J\x07 del\x7f ~", "two\\x0alines\\x0d\\x1b[2J\\x07 del\\x7f ~"},
      // A C1 control in UTF-8 (U+009B), beside characters of two bytes that stay.
      {"\xc2\x9b"
       "31m \xc2\x85 \xc3\xa9 \xc2\xa0",
       "\\u009b31m \\u0085 \xc3\xa9 \xc2\xa0"},
      // A lone C1 byte: an 8-bit terminal's CSI and NEL.
      {"\x9b"
       "2J\x85",
       "\\x9b2J\\x85"},
      // Printable UTF-8 of three and four bytes, to the last code point.
      {"ウィンドウの初期化に失敗しました", "ウィンドウの初期化に失敗しました"},
      {"\xf0\x9f\x8e\xae \xf4\x8f\xbf\xbf \xed\x9f\xbf \xee\x80\x80",
       "\xf0\x9f\x8e\xae \xf4\x8f\xbf\xbf \xed\x9f\xbf \xee\x80\x80"},
      // Overlong forms, each byte of them.
      {"\xc0\xaf\xc1\xbf", "\\xc0\\xaf\\xc1\\xbf"},
      {"\xe0\x80\xaf\xf0\x80\x80\xaf", "\\xe0\\x80\\xaf\\xf0\\x80\\x80\\xaf"},
      // Surrogates, and a code point beyond U+10FFFF.
      {"\xed\xa0\x80\xed\xbf\xbf", "\\xed\\xa0\\x80\\xed\\xbf\\xbf"},
      {"\xf4\x90\x80\x80\xf5\x80\x80\x80", "\\xf4\\x90\\x80\\x80\\xf5\\x80\\x80\\x80"},
      // Sequences cut short: at the end, before ASCII, before another lead.
      {"ab\xe3\x81", "ab\\xe3\\x81"},
      {"\xe3\x81x\xf0\x9f\x8e", "\\xe3\\x81x\\xf0\\x9f\\x8e"},
      {"\xc3\xc3\xa9", "\\xc3\xc3\xa9"},
      // Shift-JIS bytes as a name from disc holds them; bytes never in UTF-8.
      {"\x83\x74\x83\x40.REP", "\\x83t\\x83@.REP"},
      {"\xff\xfe\xf8", "\\xff\\xfe\\xf8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::EscapeControls(c.text), c.line);
  }
}

}  // namespace
