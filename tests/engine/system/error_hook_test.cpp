// The error hook writes each report as one line on standard error, in UTF-8.
#include "engine/system/error_hook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/harness/harness.h"
#include "tests/harness/stderr_capture.h"

namespace {

using harness::StderrCapture;

TEST(ErrorHook, EachReportIsOneUtf8LineWithItsCode) {
  StderrCapture capture;
  // "Setting ファイル書き込みに失敗" as the screens keep it, in Shift-JIS.
  ReportError("Setting \x83\x74\x83\x40\x83\x43\x83\x8B\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73", 2);
  ReportError("録画データ書き込みに失敗", -1);  // already UTF-8: kept
  ReportError("cut \x83", 7);                   // a lead byte with nothing after it
  ReportError("", 3);
  EXPECT_EQ(capture.Text(),
            "error: Setting ファイル書き込みに失敗 (2)\n"
            "error: 録画データ書き込みに失敗 (-1)\n"
            "error: cut ? (7)\n"
            "error:  (3)\n");
}

// A message may hold names from disc: no control character of it reaches the
// terminal as it is, each shows as an escape, and the line is still one line.
TEST(ErrorHook, ControlCharactersAreWrittenAsVisibleEscapes) {
  struct Case {
    const char* message;
    const char* line;
  };
  const Case cases[] = {
      {"two\nlines\r", "error: two\\x0alines\\x0d (1)\n"},
      {"KV\x1b[2J\x07.REP", "error: KV\\x1b[2J\\x07.REP (1)\n"},
      {"\x01\x1f tab\tdel\x7f ~", "error: \\x01\\x1f tab\\x09del\\x7f ~ (1)\n"},
      // C1 controls in UTF-8 (U+009B is a CSI of its own), beside an e-acute
      // that stays.
      {"\xc2\x9b"
       "31m \xc2\x85 \xc3\xa9 \xc2\xa0",
       "error: \\u009b31m \\u0085 \xc3\xa9 \xc2\xa0 (1)\n"},
      // A Shift-JIS text keeps its characters; its control bytes are escaped.
      {"\x83\x74\x83\x40\x1b", "error: ファ\\x1b (1)\n"},
  };
  for (const Case& c : cases) {
    StderrCapture capture;
    ReportError(c.message, 1);
    EXPECT_EQ(capture.Text(), c.line) << c.message;
  }
}

TEST(ErrorHook, AMissingDataFileIsNamedWithTheWorkingDirectory) {
  ASSERT_TRUE(harness::EnterFreshWorkDir());
  std::filesystem::remove(harness::WorkDir() + "/KORVAND.DAT");
  std::string text;
  {
    StderrCapture capture;
    const bool started = harness::BootGame();
    EXPECT_TRUE(started) << "the game runs on without its data";
    harness::RunFrames(3);
    text = capture.Text();
  }
  harness::StopGame();
  const size_t at = text.find("KORVAND.DAT");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(text.rfind('\n', at) + 1, text.find('\n', at) - text.rfind('\n', at) - 1);
  EXPECT_EQ(line.rfind("error: ", 0), 0u) << line;
  EXPECT_NE(line.find("working directory " + harness::WorkDir()), std::string::npos) << line;
}

}  // namespace
