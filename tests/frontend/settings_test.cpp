#include "frontend/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/audio/cd_audio.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"
#include "engine/system/tasks.h"
#include "frontend/title.h"
#include "game/play_results.h"
#include "tests/frontend/file_words.h"
#include "tests/frontend/game_files.h"
#include "tests/harness/harness.h"

namespace {

using records_test::SameFile;
using records_test::SettingsFieldIndex;
using records_test::SettingsWords;
using records_test::WordBytes;

constexpr InputWord kA = 1, kB = 2, kC = 4;

// Every setting back at its program-start value, so that no test leaks a
// screen size or a colour into the next one.
void ResetSettingsGlobals() {
  gResolution = kResolution640x480;
  gShipColor = kShipRedBlue;
  gWindowed = 0;
  gWindowedUnavailable = 0;
  gCdTrackCount = 0;
  gExplosionScale = gFragmentScale = 1.0f;
}

std::vector<int32_t> CurrentSettings() {
  std::vector<int32_t> values;
  for (const SettingsFileField& field : kSettingsFileFields) values.push_back(*field.value);
  return values;
}

void SetSettings(const std::vector<int32_t>& values) {
  for (size_t i = 0; i < values.size() && i < kSettingsFieldCount; ++i) *kSettingsFileFields[i].value = values[i];
}

const std::vector<int32_t> kDefaults = SettingsWords();

// The values held, as setting.dat would hold them, against those expected:
// a difference is named by its field.
testing::AssertionResult HoldsSettings(const std::vector<int32_t>& held, const std::vector<int32_t>& want) {
  return SameFile("setting.dat", WordBytes(want), WordBytes(held));
}

class SettingsTest : public harness::GameTest {
 protected:
  void SetUp() override {
    ResetSettingsGlobals();
    harness::GameTest::SetUp();
  }
  void TearDown() override {
    harness::GameTest::TearDown();
    ResetSettingsGlobals();
    SetSettings(kDefaults);
  }

  void EnterSettings() {
    harness::EnterScene(kSceneSettings, kSceneTitle);
    harness::RunFrames(2);  // the scene's set-up, then the menu task's
  }
  // One press and its release.
  void Press(InputWord word, int times = 1) {
    for (int i = 0; i < times; ++i) {
      harness::QueueInput({word, 0});
      harness::RunFrames(2);
    }
  }
  int SelectedRow() const {
    for (const Task& task : gTaskList) {
      if (task.status != kTaskFree && task.routine == RunSettingsMenuTask) {
        int32_t row;
        std::memcpy(&row, task.local, sizeof row);
        return row;
      }
    }
    return -1;
  }
  void SelectRow(int row) {
    while (SelectedRow() != row && SelectedRow() >= 0) Press(kInputDown);
  }
  // The value texts the screen queues for a row, in queue order, with their
  // brightness when asked (an on/off pair shows its choice by it).
  std::vector<std::string> ValueTexts(int row, bool withBrightness = false) {
    gTextQueue->count = 0;
    DrawSettingsValues();
    std::vector<std::string> texts;
    for (int i = 0; i < gTextQueue->count; ++i) {
      const TextItem& item = gTextQueue->items[i];
      if (item.y != 56 + 16 * row) continue;
      texts.emplace_back(item.text, item.length);
      if (withBrightness) texts.back() += " at " + std::to_string(item.r);
    }
    gTextQueue->count = 0;
    return texts;
  }
};

TEST_F(SettingsTest, LoadsWholeShortMissingAndBadFiles) {
  const std::vector<int32_t> whole = SettingsWords({{&gEffectLevel, 3},
                                                    {&gShadow, 0},
                                                    {&gAfterimage, 0},
                                                    {&gFrameRate, 30},
                                                    {&gWindowed, 1},
                                                    {&gShipColor, 2},
                                                    {&gViewMode, 1},
                                                    {&gStartStage, 2},
                                                    {&gMusicChoice[0], 4},
                                                    {&gMusicChoice[1], -1},
                                                    {&gMusicChoice[2], 0},
                                                    {&gMusicChoice[3], 1},
                                                    {&gMusicChoice[4], 2}});
  // Ahead of the resolution and then of the ship colour's second half.
  const std::vector<int32_t> cutShort = SettingsWords({{&gEffectLevel, 4},
                                                       {&gShadow, 0},
                                                       {&gEnvironmentMapping, 0},
                                                       {&gAfterimage, 0},
                                                       {&gFrameRate, 15},
                                                       {&gWindowed, 1},
                                                       {&gResolution, kResolution320x240},
                                                       {&gShipColor, kShipGreenOrange},
                                                       {&gViewMode, kViewTop}});
  const size_t beforeResolution = 4 * SettingsFieldIndex(&gResolution);
  const size_t halfOfTheField = 4 * SettingsFieldIndex(&gViewMode) + 2;
  struct Case {
    const char* name;
    std::vector<int32_t> file;  // empty: no file
    size_t bytes;               // SIZE_MAX: every value given
    std::vector<int32_t> want;
  };
  const Case cases[] = {
      {"whole", whole, SIZE_MAX, whole},
      // Resolution 2 with windowed 1 loads as full screen.
      {"windowed off the 640 mode", SettingsWords({{&gWindowed, 1}, {&gResolution, kResolution1280x960}}), SIZE_MAX,
       SettingsWords({{&gResolution, kResolution1280x960}})},
      // Eight values and half of a ninth: the defaults, but resolution and
      // colour keep what was read.
      {"short", cutShort, halfOfTheField,
       SettingsWords({{&gResolution, kResolution320x240}, {&gShipColor, kShipGreenOrange}})},
      // Six values: resolution and colour keep the values they had (2 and 1 here).
      {"short before the resolution", cutShort, beforeResolution,
       SettingsWords({{&gResolution, kResolution1280x960}, {&gShipColor, kShipBlackYellow}})},
      {"missing", {}, 0, SettingsWords({{&gResolution, kResolution1280x960}, {&gShipColor, kShipBlackYellow}})},
      // Every value that is none of its field's choices falls back to the
      // field's default; any track an audio disc can hold is a choice.
      {"out of range",
       SettingsWords({{&gEffectLevel, -9},
                      {&gShadow, 5},
                      {&gEnvironmentMapping, 7},
                      {&gAfterimage, 9},
                      {&gFrameRate, 0},
                      {&gResolution, 3},
                      {&gShipColor, -1},
                      {&gViewMode, 2},
                      {&gStartStage, 3},
                      {&gMusicChoice[0], -7},
                      {&gMusicChoice[1], 99},
                      {&gMusicChoice[2], 100},
                      {&gMusicChoice[3], 0},
                      {&gMusicChoice[4], -1},
                      {&gMusicChoice[5], 1}}),
       SIZE_MAX,
       SettingsWords({{&gMusicChoice[1], 99}, {&gMusicChoice[3], 0}, {&gMusicChoice[4], -1}, {&gMusicChoice[5], 1}})},
      {"out of range on the other side",
       SettingsWords({{&gEffectLevel, 5},
                      {&gShadow, -1},
                      {&gEnvironmentMapping, 2},
                      {&gAfterimage, -1},
                      {&gFrameRate, 45},
                      {&gWindowed, 2},
                      {&gResolution, -1},
                      {&gShipColor, 3},
                      {&gViewMode, -1},
                      {&gStartStage, -1},
                      {&gMusicChoice[0], -3},
                      {&gMusicChoice[1], 0},
                      {&gMusicChoice[2], 0},
                      {&gMusicChoice[3], 0},
                      {&gMusicChoice[4], 0},
                      {&gMusicChoice[5], INT32_MIN}}),
       SIZE_MAX,
       SettingsWords({{&gMusicChoice[1], 0}, {&gMusicChoice[2], 0}, {&gMusicChoice[3], 0}, {&gMusicChoice[4], 0}})},
      {"windowed neither on nor off", SettingsWords({{&gWindowed, 7}}), SIZE_MAX, kDefaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(WorkFile("setting.dat").c_str());
    if (!c.file.empty()) WriteWords("setting.dat", c.file, c.bytes);
    for (const SettingsFileField& field : kSettingsFileFields) *field.value = 7;
    gResolution = kResolution1280x960;
    gShipColor = kShipBlackYellow;
    LoadSettings();
    EXPECT_TRUE(HoldsSettings(CurrentSettings(), c.want));
  }
  // Every frame rate the screen knows is kept.
  for (int32_t rate : {60, 30, 20, 15}) {
    WriteWords("setting.dat", SettingsWords({{&gFrameRate, rate}}));
    LoadSettings();
    EXPECT_EQ(gFrameRate, rate);
  }
  // A frame rate of 0 draws every frame rather than dividing by it; so does
  // any rate that leaves no whole divisor of the logic rate.
  for (int32_t rate : {0, -30, 61, 1000}) {
    gFrameRate = rate;
    EXPECT_EQ(DrawingFrameDivisor(), 1u) << rate;
  }
  gFrameRate = 60;
}

TEST_F(SettingsTest, LeavingWithCOrEscWritesTheValuesAndNothingElseDoes) {
  const std::vector<int32_t> stored = SettingsWords({{&gEffectLevel, 1},
                                                     {&gShadow, 0},
                                                     {&gAfterimage, 0},
                                                     {&gFrameRate, 20},
                                                     {&gWindowed, 1},
                                                     {&gShipColor, 2},
                                                     {&gViewMode, 1},
                                                     {&gStartStage, 2},
                                                     {&gMusicChoice[0], 0},
                                                     {&gMusicChoice[1], -1},
                                                     {&gMusicChoice[3], 0},
                                                     {&gMusicChoice[4], -1}});
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "C");
    WriteWords("setting.dat", stored);
    LoadSettings();
    gExplosionScale = 1.0f;
    EnterSettings();
    // Row 0 is selected on entry: the level goes to 2, and both explosion
    // scales follow it at once.
    Press(kB);
    EXPECT_EQ(gEffectLevel, 2);
    EXPECT_EQ(gExplosionScale, 0.7f);
    EXPECT_EQ(gFragmentScale, 0.7f);
    Press(kA);
    EXPECT_EQ(gExplosionScale, 1.0f);
    Press(kB);
    harness::RunFrames(30);
    EXPECT_TRUE(HoldsSettings(ReadWords("setting.dat"), stored)) << "nothing is written while the screen is open";
    EXPECT_EQ(gCurrentScene, kSceneSettings);
    if (escape) {
      harness::PressEscape();
      harness::RunFrames(1);
      harness::ReleaseEscape();
    } else {
      Press(kC);
    }
    harness::RunFrames(2);
    EXPECT_NE(gCurrentScene, kSceneSettings);
    EXPECT_EQ(gTitleMenuOpen, 1);
    std::vector<int32_t> want = stored;
    want[SettingsFieldIndex(&gEffectLevel)] = 2;
    size_t bytes = 0;
    EXPECT_TRUE(HoldsSettings(ReadWords("setting.dat", nullptr, &bytes), want));
    EXPECT_EQ(bytes, 4u * kSettingsFieldCount);
    EXPECT_EQ(gSystemFont->font, nullptr) << "the screen's font is released when it leaves";
    gEscapeRequest = 0;
  }
}

TEST_F(SettingsTest, AFileThatCannotBeCreatedKeepsTheSettingsForTheRun) {
  ASSERT_EQ(mkdir(WorkFile("setting.dat").c_str(), 0755), 0);
  EnterSettings();
  Press(kB);
  Press(kC);
  harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gEffectLevel, 1);
  EXPECT_EQ(gSettingsFile, nullptr);
}

TEST_F(SettingsTest, EveryRowStepsItsValueAndTheFileHoldsThem) {
  std::remove(WorkFile("setting.dat").c_str());
  LoadSettings();
  gResolution = kResolution320x240;  // the screen mode cannot change here
  EnterSettings();
  EXPECT_EQ(SelectedRow(), 0);
  Press(kInputUp);
  EXPECT_EQ(SelectedRow(), kSettingsRowCount - 1) << "up wraps from the first row to the last";
  Press(kInputDown);
  EXPECT_EQ(SelectedRow(), 0) << "down wraps from the last row to the first";

  Press(kA);  // level 0 wraps to 4
  EXPECT_EQ(gEffectLevel, 4);
  Press(kInputDown);
  Press(kB);  // shadow OFF
  Press(kInputDown);
  Press(kB);
  Press(kA);  // environment mapping OFF, then ON again
  Press(kInputDown);
  Press(kB);  // afterimage OFF
  Press(kInputDown);
  std::vector<int32_t> rates;
  for (int i = 0; i < 4; ++i) {
    Press(kB);
    rates.push_back(gFrameRate);
  }
  EXPECT_EQ(rates, (std::vector<int32_t>{30, 20, 15, 60}));
  rates.clear();
  for (int i = 0; i < 4; ++i) {
    Press(kA);
    rates.push_back(gFrameRate);
  }
  EXPECT_EQ(rates, (std::vector<int32_t>{15, 20, 30, 60}));
  Press(kA);  // 15
  Press(kInputDown);
  Press(kB);  // at 320 by 240 the screen mode does not change
  EXPECT_EQ(gWindowed, 0);
  Press(kInputDown);
  Press(kB);
  Press(kB);  // resolution 0 -> 1 -> 2
  Press(kInputDown);
  Press(kA);  // colour 0 wraps to 2
  Press(kInputDown);
  Press(kB);  // top view
  Press(kInputDown);
  Press(kB, 3);  // start stage 0 -> 1 -> 2 -> 0
  EXPECT_EQ(gStartStage, 0);
  Press(kA);  // wraps to 2
  Press(kInputDown);
  EXPECT_EQ(SelectedRow(), kRowMusicStage1) << "the blank and the heading are skipped";
  Press(kInputUp);
  EXPECT_EQ(SelectedRow(), kRowStartStage);
  Press(kInputDown);
  Press(kB);  // without a CD: Default -> OFF
  Press(kInputDown);
  Press(kA);  // Default wraps to MIDI (track count 0)
  Press(kInputDown);
  Press(kB, 3);  // Default -> OFF -> MIDI -> Default
  Press(kC);
  harness::RunFrames(1);
  EXPECT_TRUE(HoldsSettings(ReadWords("setting.dat"), SettingsWords({{&gEffectLevel, 4},
                                                                     {&gShadow, 0},
                                                                     {&gAfterimage, 0},
                                                                     {&gFrameRate, 15},
                                                                     {&gResolution, 2},
                                                                     {&gShipColor, 2},
                                                                     {&gViewMode, 1},
                                                                     {&gStartStage, 2},
                                                                     {&gMusicChoice[0], -1},
                                                                     {&gMusicChoice[1], 0}})));
}

// Each row steps the value its label names and no other, and shows it: a
// press of B changes exactly that value, and the row's text shows the change.
// Held down, B repeats on the music rows only; every other row takes one step
// per press.
TEST_F(SettingsTest, EachRowChangesTheValueItsLabelNamesAndOnlyMusicRepeats) {
  const struct {
    const char* label;
    const int32_t* field;
  } rows[] = {
      {"Effect omission level", &gEffectLevel},
      {"Shadow", &gShadow},
      {"Environment Mapping", &gEnvironmentMapping},
      {"Afterimage", &gAfterimage},
      {"Frame Rate", &gFrameRate},
      {"Screen Mode", &gWindowed},
      {"Resolution", &gResolution},
      {"Color", &gShipColor},
      {"View Mode ", &gViewMode},
      {"Start Stage", &gStartStage},
      {"Stage 1", &gMusicChoice[0]},
      {"Stage 2", &gMusicChoice[1]},
      {"Stage 3", &gMusicChoice[2]},
      {"Boss", &gMusicChoice[3]},
      {"Last Boss", &gMusicChoice[4]},
      {"Name Entry", &gMusicChoice[5]},
  };
  int selectable = 0;
  for (int row = 0; row < kSettingsRowCount; ++row) selectable += gSettingsRowEnabled[row] != 0 ? 1 : 0;
  EXPECT_EQ(selectable, static_cast<int>(std::size(rows))) << "every row the cursor stops at is listed here";
  gCdTrackCount = 5;
  harness::LogicWithoutDrawing();  // the values and their texts are judged, no pixel
  EnterSettings();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    int row = 0;
    while (row < kSettingsRowCount && std::strcmp(gSettingsRowText[row], r.label) != 0) ++row;
    ASSERT_LT(row, kSettingsRowCount);
    SetSettings(kDefaults);
    SelectRow(row);
    ASSERT_EQ(SelectedRow(), row);
    const std::vector<int32_t> before = CurrentSettings();
    const std::vector<std::string> shown = ValueTexts(row, true);
    Press(kB);
    std::vector<int32_t> want = before;
    want[SettingsFieldIndex(r.field)] = *r.field;
    EXPECT_NE(*r.field, before[SettingsFieldIndex(r.field)]) << "B changes the row's value";
    EXPECT_EQ(CurrentSettings(), want) << "and no other";
    EXPECT_NE(ValueTexts(row, true), shown) << "the row shows the change";
    int steps = 0;
    harness::HoldInput(kB);
    for (int f = 0; f < 60; ++f) {
      const int32_t last = *r.field;
      harness::RunFrames(1);
      if (*r.field != last) ++steps;
    }
    harness::HoldInput(0);
    harness::RunFrames(1);
    if (r.field >= &gMusicChoice[0] && r.field < &gMusicChoice[0] + kMusicChoiceCount) {
      EXPECT_EQ(steps, 5) << "the press, a repeat after 40 frames and one every 6 frames";
    } else {
      EXPECT_LE(steps, 1) << "one step per press";
    }
  }
}

TEST_F(SettingsTest, MusicRowsCycleThroughTheCdTracksAndRepeatWhileHeld) {
  harness::LogicWithoutDrawing();  // the values and their texts are judged, no pixel
  gCdTrackCount = 5;
  gMusicChoice[0] = 8;  // more tracks than the disc has
  gMusicChoice[1] = 3;
  EnterSettings();
  EXPECT_EQ(gMusicChoice[0], kMusicDefault);
  EXPECT_EQ(gMusicChoice[1], 3);
  SelectRow(kRowMusicStage1);
  EXPECT_EQ(ValueTexts(kRowMusicStage1), (std::vector<std::string>{"Default"}));
  std::vector<int32_t> cycle;
  for (int i = 0; i < 8; ++i) {
    Press(kB);
    cycle.push_back(gMusicChoice[0]);
  }
  EXPECT_EQ(cycle, (std::vector<int32_t>{-1, 0, 1, 2, 3, 4, 5, -2}));
  Press(kA);
  EXPECT_EQ(ValueTexts(kRowMusicStage1), (std::vector<std::string>{"CD-DA Track 5"}));

  // Held for 60 frames: the press, then a repeat after 40 frames and every
  // 6 frames after that. Row 0 takes one step per press only.
  gMusicChoice[0] = kMusicDefault;
  harness::HoldInput(kB);
  harness::RunFrames(60);
  harness::HoldInput(0);
  harness::RunFrames(1);
  EXPECT_EQ(gMusicChoice[0], 3);
  Press(kInputDown);
  EXPECT_EQ(SelectedRow(), kRowMusicStage2);
  EXPECT_EQ(ValueTexts(kRowMusicStage2), (std::vector<std::string>{"CD-DA Track 3"}));

  SelectRow(kRowEffectLevel);
  harness::HoldInput(kB);
  harness::RunFrames(60);
  harness::HoldInput(0);
  harness::RunFrames(1);
  EXPECT_EQ(gEffectLevel, 1);
}

TEST_F(SettingsTest, ValueColumnShowsOnlyKnownValues) {
  EnterSettings();
  gFrameRate = 45;
  EXPECT_TRUE(ValueTexts(kRowFrameRate).empty());
  SelectRow(kRowFrameRate);
  Press(kB);
  EXPECT_EQ(gFrameRate, 45) << "an unknown frame rate does not change";
  gFrameRate = 60;
  gShadow = 0;
  EXPECT_EQ(ValueTexts(kRowShadow), (std::vector<std::string>{"ON", "OFF"}));
  gTextQueue->count = 0;
  DrawOnOffChoice(0, kRowShadow);
  ASSERT_EQ(gTextQueue->count, 2);
  EXPECT_EQ(gTextQueue->items[0].r, 104);  // ON dimmed
  EXPECT_EQ(gTextQueue->items[1].r, 255);  // OFF chosen
  EXPECT_EQ(gTextQueue->items[1].x, 448);
  gTextQueue->count = 0;
  EXPECT_EQ(ValueTexts(kRowStartStage), (std::vector<std::string>{"1"}));
  EXPECT_EQ(ValueTexts(kRowResolution), (std::vector<std::string>{"640 * 480"}));
  EXPECT_EQ(ValueTexts(kRowViewMode), (std::vector<std::string>{"3D View"}));
}

TEST_F(SettingsTest, ScreenModeRebuildsTheDeviceAtOnce) {
  EnterSettings();
  SelectRow(kRowScreenMode);
  Press(kB);
  EXPECT_EQ(gWindowed, 1);
  EXPECT_NE(gDevice, nullptr);
  EXPECT_NE(gSystemFont->font, nullptr) << "the font is made again on the new device";
  EXPECT_EQ(gScreenWidth, 640.0f);
  harness::RunFrames(3);
  // The help panel is spawned again on the new sprite list and drawn.
  const std::vector<uint32_t> pixels = harness::ReadPixels();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(harness::Pixel(pixels, 530, 404) & 0xFFFFFFu, 0x191919u);
  // The selected row's help text in pink over it, through the remade font.
  int pink = 0;
  for (int y = 384; y < 402; ++y) {
    for (int x = 122; x < 500; ++x) {
      const uint32_t p = harness::Pixel(pixels, x, y);
      const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
      if (r >= 0x80 && r > g + 0x20) ++pink;
    }
  }
  EXPECT_GT(pink, 50);
  Press(kA);
  EXPECT_EQ(gWindowed, 0);
  gWindowedUnavailable = 1;  // a desktop that cannot show a window
  Press(kB);
  EXPECT_EQ(gWindowed, 0);
  EXPECT_EQ(gCurrentScene, kSceneSettings);
}

}  // namespace

TEST_F(SettingsTest, LeavingTheWindowedResolutionTurnsTheScreenToFullScreen) {
  harness::LogicWithoutDrawing();          // the values, the device's mode and the file are judged, no pixel
  for (const bool next : {true, false}) {  // to 1280 by 960 and to 320 by 240
    SCOPED_TRACE(next ? "B" : "A");
    gResolution = kResolution640x480;
    EnterSettings();
    SelectRow(kRowScreenMode);
    Press(kB);
    ASSERT_EQ(gWindowed, 1);
    ASSERT_TRUE(gDevice->GetPresentParams().windowed);
    SelectRow(kRowResolution);
    Press(next ? kB : kA);
    EXPECT_EQ(gResolution, next ? kResolution1280x960 : kResolution320x240);
    EXPECT_EQ(gWindowed, 0);
    EXPECT_FALSE(gDevice->GetPresentParams().windowed) << "the device is made again full screen";
    EXPECT_EQ(ValueTexts(kRowScreenMode), (std::vector<std::string>{"Full Screen"}));
    // Back at 640 by 480 the screen stays full screen until row 5 changes it.
    Press(next ? kA : kB);
    EXPECT_EQ(gWindowed, 0);
    Press(next ? kB : kA);
    Press(kC);
    harness::RunFrames(1);
    const std::vector<int32_t> file = ReadWords("setting.dat");
    ASSERT_EQ(file.size(), static_cast<size_t>(kSettingsFieldCount));
    EXPECT_EQ(file[SettingsFieldIndex(&gWindowed)], 0);
    // The next start reads what the screen showed.
    LoadSettings();
    EXPECT_EQ(gWindowed, 0);
  }
}
