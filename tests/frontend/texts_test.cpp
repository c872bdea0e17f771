// The Japanese texts of the front-end screens are kept in Shift-JIS for the
// system font; decoded, they must read exactly as written here.
#include <gtest/gtest.h>
#include <iconv.h>

#include <iterator>
#include <string>

#include "frontend/button_config.h"
#include "frontend/settings.h"

namespace {

// iconv moves dst on and counts dstLeft down, so the part of out that was used gives the length.
// Failures come back as marker strings that fail the comparison and show in its message.
std::string ShiftJisToUtf8(const char* text) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no converter>";
  std::string in(text);
  // A half-width katakana grows from one byte to three in UTF-8, so four bytes per input byte are
  // enough.
  std::string out(in.size() * 4 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t srcLeft = in.size(), dstLeft = out.size();
  const size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  // Closed before the result is checked, so the invalid path releases the converter too.
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) return "<invalid>";
  out.resize(out.size() - dstLeft);
  return out;
}

TEST(FrontEndTextsTest, JapaneseTextsDecodeToTheScreensWording) {
  const char* const help[] = {
      "エフェクト省略レベル",
      "適当な影（重いです）",
      "擬似環境マッピング",
      "チャージボム発射時の残像もどき",
      "描画のフレームレート（内部処理は常に60FPS）",
      "スクリーンモード（640*480 以外は Full Screen 限定）",
      "解像度",
      "自機の色",
      "視点モード",
      "開始ステージ",
      " ",
      "BGM Setting",
      "ステージ 1 の BGM 設定",
      "ステージ 2 の BGM 設定",
      "ステージ 3 の BGM 設定",
      "ボス の BGM 設定",
      "ラスボス の BGM 設定",
      "ネームエントリ（ランクイン時）の BGM 設定",
  };
  static_assert(std::size(help) == kSettingsRowCount, "a help text for every settings row");
  for (int row = 0; row < kSettingsRowCount; ++row) {
    // Help texts start after the first kSettingsRowCount entries: with 18 rows, row 0 reads entry
    // 18 and row 17 entry 35.
    EXPECT_EQ(ShiftJisToUtf8(gSettingsRowText[kSettingsRowCount + row]), help[row]) << row;
  }
  const char* const letters[kButtonCount] = {"Ａ", "Ｂ", "Ｃ", "Ｘ", "Ｙ", "Ｚ", "Ｌ", "Ｒ"};
  for (int i = 0; i < kButtonCount; ++i) {
    EXPECT_EQ(ShiftJisToUtf8(gButtonPrompts[i]), std::string(letters[i]) + "ボタンに設定するボタンを押してください");
  }
}

}  // namespace
