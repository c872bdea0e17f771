// The settings: setting.dat and the settings screen.
#include "frontend/settings.h"

#include <cstdio>
#include <cstring>

#include "engine/audio/cd_audio.h"
#include "engine/graphics/device.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/system_font.h"
#include "engine/graphics/text_queue.h"
#include "engine/input/input.h"
#include "engine/system/error_hook.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/menu_cursor.h"
#include "frontend/title.h"
#include "game/play_results.h"
#include "platform/files_atomic.h"
#include "platform/window.h"

// Each switch over SettingsRow names every row and has no default: a row added
// without its case in ChangeSelectedValue, ValueText or DrawSettingsValues
// stops the build of this file, whatever the build type and its warnings.
#pragma GCC diagnostic error "-Wswitch"

const SettingsFileField kSettingsFileFields[kSettingsFieldCount] = {
    {&gEffectLevel, "gEffectLevel", 0},
    {&gShadow, "gShadow", 1},
    {&gEnvironmentMapping, "gEnvironmentMapping", 1},
    {&gAfterimage, "gAfterimage", 1},
    {&gFrameRate, "gFrameRate", 60},
    {&gWindowed, "gWindowed", 0},
    {&gResolution, "gResolution", kResolution640x480},
    {&gShipColor, "gShipColor", kShipRedBlue},
    {&gViewMode, "gViewMode", kView3D},
    {&gStartStage, "gStartStage", 0},
    {&gMusicChoice[0], "gMusicChoice[0]", kMusicDefault},
    {&gMusicChoice[1], "gMusicChoice[1]", kMusicDefault},
    {&gMusicChoice[2], "gMusicChoice[2]", kMusicDefault},
    {&gMusicChoice[3], "gMusicChoice[3]", kMusicDefault},
    {&gMusicChoice[4], "gMusicChoice[4]", kMusicDefault},
    {&gMusicChoice[5], "gMusicChoice[5]", kMusicDefault},
};

const char* const gSettingsRowText[2 * kSettingsRowCount] = {
    "Effect omission level",
    "Shadow",
    "Environment Mapping",
    "Afterimage",
    "Frame Rate",
    "Screen Mode",
    "Resolution",
    "Color",
    "View Mode ",
    "Start Stage",
    " ",
    "BGM Setting",
    "Stage 1",
    "Stage 2",
    "Stage 3",
    "Boss",
    "Last Boss",
    "Name Entry",
    // The help texts, in Shift-JIS.
    "\x83G\x83t\x83"
    "F\x83N\x83g\x8f\xc8\x97\xaa\x83\x8c\x83x\x83\x8b",  // エフェクト省略レベル
    "\x93K\x93\x96\x82\xc8\x89"
    "e\x81i\x8f"
    "d\x82\xa2\x82\xc5\x82\xb7\x81j",  // 適当な影（重いです）
    "\x8b[\x8e\x97\x8a\xc2\x8b\xab\x83}\x83"
    "b\x83s\x83\x93\x83O",  // 擬似環境マッピング
    // チャージボム発射時の残像もどき
    "\x83`\x83\x83\x81[\x83W\x83{\x83\x80\x94\xad\x8e\xcb\x8e\x9e\x82\xcc\x8e"
    "c\x91\x9c\x82\xe0\x82\xc7\x82\xab",
    // 描画のフレームレート（内部処理は常に60FPS）
    "\x95`\x89\xe6\x82\xcc\x83t\x83\x8c\x81[\x83\x80\x83\x8c\x81["
    "\x83g\x81i\x93\xe0\x95\x94\x8f\x88\x97\x9d\x82\xcd"
    "\x8f\xed\x82\xc9"
    "60FPS\x81j",
    // スクリーンモード（640*480 以外は Full Screen 限定）
    "\x83X\x83N\x83\x8a\x81[\x83\x93\x83\x82\x81[\x83h\x81i640*480 \x88\xc8\x8aO\x82\xcd Full Screen "
    "\x8c\xc0\x92\xe8\x81j",
    "\x89\xf0\x91\x9c\x93x",  // 解像度
    "\x8e\xa9\x8b@\x82\xcc\x90"
    "F",                                // 自機の色
    "\x8e\x8b\x93_\x83\x82\x81[\x83h",  // 視点モード
    "\x8aJ\x8en\x83X\x83"
    "e\x81[\x83W",  // 開始ステージ
    " ",
    "BGM Setting",
    "\x83X\x83"
    "e\x81[\x83W 1 \x82\xcc BGM \x90\xdd\x92\xe8",  // ステージ 1 の BGM 設定
    "\x83X\x83"
    "e\x81[\x83W 2 \x82\xcc BGM \x90\xdd\x92\xe8",  // ステージ 2 の BGM 設定
    "\x83X\x83"
    "e\x81[\x83W 3 \x82\xcc BGM \x90\xdd\x92\xe8",            // ステージ 3 の BGM 設定
    "\x83{\x83X \x82\xcc BGM \x90\xdd\x92\xe8",               // ボス の BGM 設定
    "\x83\x89\x83X\x83{\x83X \x82\xcc BGM \x90\xdd\x92\xe8",  // ラスボス の BGM 設定
    // ネームエントリ（ランクイン時）の BGM 設定
    "\x83l\x81[\x83\x80\x83G\x83\x93\x83g\x83\x8a\x81i\x83\x89\x83\x93\x83N\x83"
    "C\x83\x93\x8e\x9e\x81j\x82\xcc BGM "
    "\x90\xdd\x92\xe8",
};

const int32_t gSettingsRowEnabled[kSettingsRowCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1};

std::FILE* gSettingsFile = nullptr;
int32_t gSettingsMenuInput = 0;

namespace {

// The scene sets up, runs the menu until C or Esc writes the file, then
// goes back to the title.
enum SettingsPhase : int32_t {
  kPhaseSetUp = 0,
  kPhaseMenu = 1,
  kPhaseLeave = 2,
};

// The menu task starts on the first row, then runs the menu every frame.
enum SettingsTaskStep : uint8_t {
  kSettingsTaskStart = 0,
  kSettingsTaskRun = 1,
};

// The value each row shows and changes, reached by the row's name (null on
// the blank and the heading), and whether a held button repeats on it.
struct RowValue {
  SettingsRow row;
  int32_t* field;
  bool repeats;
};
constexpr RowValue kRowValues[kSettingsRowCount] = {
    {kRowEffectLevel, &gEffectLevel, false},
    {kRowShadow, &gShadow, false},
    {kRowEnvironmentMapping, &gEnvironmentMapping, false},
    {kRowAfterimage, &gAfterimage, false},
    {kRowFrameRate, &gFrameRate, false},
    {kRowScreenMode, &gWindowed, false},
    {kRowResolution, &gResolution, false},
    {kRowShipColor, &gShipColor, false},
    {kRowViewMode, &gViewMode, false},
    {kRowStartStage, &gStartStage, false},
    {kRowBlank, nullptr, false},
    {kRowMusicHeading, nullptr, false},
    {kRowMusicStage1, &gMusicChoice[0], true},
    {kRowMusicStage2, &gMusicChoice[1], true},
    {kRowMusicStage3, &gMusicChoice[2], true},
    {kRowMusicBoss, &gMusicChoice[3], true},
    {kRowMusicLastBoss, &gMusicChoice[4], true},
    {kRowMusicNameEntry, &gMusicChoice[5], true},
};

// Row i of the value table is row i of the screen: a row left out, added
// twice or out of order stops the build.
consteval bool RowValuesFollowTheRows() {
  for (int i = 0; i < kSettingsRowCount; ++i) {
    if (kRowValues[i].row != i) return false;
  }
  return true;
}
static_assert(RowValuesFollowTheRows(), "kRowValues must hold every SettingsRow in order");

// The menu task's own data.
struct SettingsMenuLocal {
  int32_t selectedRow;
  int32_t blinkCounter;
};

int32_t gHelpPanelRequested = 0;

// The help panel: one untextured frame, held for good.
const AnimFrame kHelpPanelFrame = {.uRight = 1.0f, .vBottom = 1.0f, .width = 420.0f, .height = 32.0f};

// Value texts of the numeric rows, kept until the end of the frame.
char gNumberTexts[kSettingsRowCount][24];

const char kHelpLine[] = "\"A\": Left Select  \"B\": Right Select  \"C\": Save & Quit";

int16_t RowY(int row) { return static_cast<int16_t>(56 + 16 * row); }

// x of a text centred on the middle of the screen.
int16_t CentredX(const char* text, float scale) {
  const int16_t width = MeasureText(text, static_cast<uint16_t>(std::strlen(text)), 0, scale);
  return static_cast<int16_t>(static_cast<int>(gScreenWidth / 2.0f) - width / 2);
}

// A save that fails, at its creation or at any value, is said once, and the
// old file stays.
void WriteSettingsFileAnew() {
  plat::AtomicFile file;
  if (!OpenSave(file, "setting.dat", "Setting ファイルオープンに失敗")) return;
  gSettingsFile = file.Stream();
  WriteSettingsFile(gSettingsFile);
  gSettingsFile = nullptr;
  CommitSave(file, "setting.dat", "Setting ファイル書き込みに失敗");
}

// Steps a value through 0..last: next wraps from last or more to 0, previous
// from 0 or less to last.
int32_t StepInRange(int32_t value, int32_t last, bool next) {
  if (next) return value >= last ? 0 : value + 1;
  return value <= 0 ? last : value - 1;
}

int32_t StepFrameRate(int32_t rate, bool next) {
  static const int32_t kRates[4] = {60, 30, 20, 15};
  for (int i = 0; i < 4; ++i) {
    if (kRates[i] == rate) return kRates[next ? (i + 1) % 4 : (i + 3) % 4];
  }
  return rate;
}

void ShowCursorForScreenMode() {
  if (gWindowed != 0) {
    while (plat::ShowCursor(true) <= 0) {
    }
  } else {
    while (plat::ShowCursor(false) > 0) {
    }
  }
}

// Puts the screen into the mode gWindowed now names by making the device
// again. Returns false when that failed and the program is closing.
bool ApplyScreenMode() {
  gSystemFont->ReleaseSystemFont();
  if (RecreateDevice() == -1) return false;
  gSystemFont->CreateSystemFont(gDevice, 8, 16);
  gHelpPanelRequested = 1;
  ShowCursorForScreenMode();
  return true;
}

// Row 5: the window and full-screen modes, at 640 by 480 only. Returns false
// when the device could not be made again and the program is closing.
bool ChangeScreenMode() {
  if (gResolution != kResolution640x480) return true;
  const int32_t before = gWindowed;
  gWindowed = gWindowed == 0 ? 1 : 0;
  if (gWindowedUnavailable != 0) gWindowed = 0;
  if (gWindowed == before) return true;
  return ApplyScreenMode();
}

// Row 6. A window is only had at 640 by 480: leaving that resolution while
// windowed turns the screen to full screen at once, as the next start would
// (which loads any other resolution as full screen), so that the screen, the
// file and the next start agree.
bool ChangeResolution(bool next) {
  gResolution = StepInRange(gResolution, 2, next);
  if (gResolution == kResolution640x480 || gWindowed == 0) return true;
  gWindowed = 0;
  return ApplyScreenMode();
}

void StepMusicChoice(int32_t* choice, bool next) {
  if (*choice > gCdTrackCount) *choice = gCdTrackCount;
  if (next) {
    *choice = *choice < gCdTrackCount ? *choice + 1 : kMusicDefault;
  } else {
    *choice = *choice > kMusicDefault ? *choice - 1 : gCdTrackCount;
  }
}

// Changes the selected row's value; false when the program is closing.
bool ChangeSelectedValue(int row) {
  const RowValue& value = kRowValues[row];
  const InputWord word = value.repeats ? gSettingsMenuInput : gInputPressed;
  const bool next = (word & gButtonMasks.masks[kButtonB]) != 0;
  const bool previous = !next && (word & gButtonMasks.masks[kButtonA]) != 0;
  const bool any = next || previous;
  int32_t* field = value.field;
  switch (value.row) {
    case kRowEffectLevel:
      if (any) *field = StepInRange(*field, 4, next);
      gExplosionScale = gFragmentScale = *field >= 2 ? 0.7f : 1.0f;
      break;
    case kRowShadow:
    case kRowEnvironmentMapping:
    case kRowAfterimage:
      if (any) *field = next ? 0 : 1;
      break;
    case kRowFrameRate:
      if (any) *field = StepFrameRate(*field, next);
      break;
    case kRowScreenMode:
      if (any) return ChangeScreenMode();
      break;
    case kRowResolution:
      if (any) return ChangeResolution(next);
      break;
    case kRowShipColor:
    case kRowStartStage:
      if (any) *field = StepInRange(*field, 2, next);
      break;
    case kRowViewMode:
      if (any) *field = *field == 0 ? 1 : 0;
      break;
    case kRowMusicStage1:
    case kRowMusicStage2:
    case kRowMusicStage3:
    case kRowMusicBoss:
    case kRowMusicLastBoss:
    case kRowMusicNameEntry:
      if (any) StepMusicChoice(field, next);
      break;
    case kRowBlank:
    case kRowMusicHeading:
      break;
  }
  return true;
}

void QueueRowLabels(int selectedRow) {
  for (int row = 0; row < kSettingsRowCount; ++row) {
    uint8_t r = 192, g = 192, b = 192;
    if (gSettingsRowEnabled[row] == 0) {
      r = 128, g = 240, b = 128;
    } else if (row == selectedRow) {
      r = 255, g = 255, b = 0;
    }
    QueueTextLine(gSettingsRowText[row], 160, RowY(row), r, g, b, 0, 1.0f, 1.0f, 255, 0, 0);
  }
}

void QueueMarker(SettingsMenuLocal* local) {
  if (!MenuMarkerShown(&local->blinkCounter, kMenuMarkerPeriod)) return;
  QueueTextLine(">", 144, RowY(local->selectedRow), 255, 255, 255, 0, 1.0f, 1.0f, 255, 0, 0);
}

void SpawnHelpPanel() {
  const int index = gSpriteList->SpawnSprite(nullptr, &kHelpPanelFrame, 1, 0, 0);
  gSpriteList->SetSpriteColor(index, 0.1f, 0.1f, 0.1f);
  gSpriteList->SetSpritePosition(index, 114.0f, 376.0f);
  gSpriteList->SetSpriteFrame(index, 0);
}

void DrawSettingsScreen(int selectedRow) {
  if (!gDevice->BeginScene()) return;
  gSpriteList->DrawSprites();
  gSystemFont->DrawSystemText(gSettingsRowText[kSettingsRowCount + selectedRow], 122, 384, 0xFFFFC0C0u);
  gDevice->EndScene();
  gFrameDrawn = 1;
}

void StartSettingsMenu(Task* task) {
  for (int32_t& choice : gMusicChoice) {
    if (choice > gCdTrackCount) choice = kMusicDefault;
  }
  SettingsMenuLocal* local = TaskLocal<SettingsMenuLocal>(task);
  local->selectedRow = 0;
  local->blinkCounter = kMenuMarkerPeriod;
  gHelpPanelRequested = 1;
  task->step = kSettingsTaskRun;
}

void RunSettingsMenu(Task* task) {
  SettingsMenuLocal* local = TaskLocal<SettingsMenuLocal>(task);
  MoveMenuCursor(&local->selectedRow, gSettingsMenuInput, kSettingsRowCount, gSettingsRowEnabled);
  if (!ChangeSelectedValue(local->selectedRow)) return;
  QueueTextLine("Setting", CentredX("Setting", 1.5f), 16, 255, 255, 255, 0, 1.5f, 1.0f, 255, 0, 0);
  QueueRowLabels(local->selectedRow);
  QueueMarker(local);
  DrawSettingsValues();
  if (gHelpPanelRequested != 0) {
    SpawnHelpPanel();
    gHelpPanelRequested = 0;
  }
  DrawSettingsScreen(local->selectedRow);
}

void StartSettingsScene() {
  gClearColor[0] = gClearColor[1] = gClearColor[2] = 0;
  gSystemFont->CreateSystemFont(gDevice, 8, 16);
  gSpriteList->ResetSprites();
  ResetTasks();
  AddTask(RunSettingsMenuTask);
  ResetInputRepeat();
  gInputEnabled = 1;
  gSceneStep = kPhaseMenu;
}

void RunSettingsFrame() {
  gSettingsMenuInput = GetRepeatedInput(0, 40, 6);
  RunTasks();
  if (gHalted != 0) return;  // the device could not be made again: the program is closing
  QueueTextLine(kHelpLine, CentredX(kHelpLine, 1.0f), 420, 255, 255, 255, 0, 1.0f, 1.0f, 255, 0, 1);
  if ((gInputPressed & gButtonMasks.masks[kButtonC]) != 0 || gEscapeRequest != 0) {
    WriteSettingsFileAnew();
    gSceneStep = kPhaseLeave;
  }
}

void LeaveSettingsScene() {
  gCurrentScene = kSceneTitle;
  gTitleMenuOpen = gPreviousScene == kSceneTitle ? 1 : 0;
  gSystemFont->ReleaseSystemFont();
  gSceneStep = kSceneSetUp;
}

const char* FrameRateText(int32_t rate) {
  switch (rate) {
    case 60:
      return "60 fps";
    case 30:
      return "30 fps";
    case 20:
      return "20 fps";
    case 15:
      return "15 fps";
    default:
      return nullptr;
  }
}

// The text of a value that picks one of `count` names, or nothing.
const char* NameOf(int32_t value, const char* const* names, int32_t count) {
  return value >= 0 && value < count ? names[value] : nullptr;
}

const char* MusicChoiceText(int row, int32_t choice) {
  if (choice == kMusicDefault) return "Default";
  if (choice == kMusicOff) return "OFF";
  if (choice == kMusicMidi) return "MIDI";
  if (choice < 0) return nullptr;
  std::snprintf(gNumberTexts[row], sizeof gNumberTexts[row], "CD-DA Track %d", static_cast<int>(choice));
  return gNumberTexts[row];
}

const char* NumberText(int row, int32_t value) {
  std::snprintf(gNumberTexts[row], sizeof gNumberTexts[row], "%d", static_cast<int>(value));
  return gNumberTexts[row];
}

void QueueValue(const char* text, int16_t x, int row, uint8_t r, uint8_t g, uint8_t b) {
  if (text != nullptr) QueueTextLine(text, x, RowY(row), r, g, b, 0, 1.0f, 1.0f, 255, 0, 1);
}

// The text of a row that shows one value (null for the on/off rows, which
// draw a pair, and for the blank and the heading), or null for a value it
// does not know.
const char* ValueText(SettingsRow row, int32_t value) {
  static const char* const kResolutions[3] = {"320 * 240", "640 * 480", "1280 * 960"};
  static const char* const kColors[3] = {"Red & Blue", "Black & Yellow", "Green & Orange"};
  static const char* const kViews[2] = {"3D View", "Top View (OMAKE)"};
  switch (row) {
    case kRowEffectLevel:
      return NumberText(row, value);
    case kRowFrameRate:
      return FrameRateText(value);
    case kRowScreenMode:
      return value != 0 ? "Windowed" : "Full Screen";
    case kRowResolution:
      return NameOf(value, kResolutions, 3);
    case kRowShipColor:
      return NameOf(value, kColors, 3);
    case kRowViewMode:
      return NameOf(value, kViews, 2);
    case kRowStartStage:
      return NumberText(row, value + 1);
    case kRowMusicStage1:
    case kRowMusicStage2:
    case kRowMusicStage3:
    case kRowMusicBoss:
    case kRowMusicLastBoss:
    case kRowMusicNameEntry:
      return MusicChoiceText(row, value);
    case kRowShadow:
    case kRowEnvironmentMapping:
    case kRowAfterimage:
    case kRowBlank:
    case kRowMusicHeading:
      return nullptr;
  }
  return nullptr;
}

constexpr int32_t kMaxCdTrack = 99;  // the most tracks an audio disc holds

int32_t DefaultOf(const int32_t* value) {
  for (const SettingsFileField& field : kSettingsFileFields) {
    if (field.value == value) return field.defaultValue;
  }
  return 0;  // every value kept here is a field of the file
}

void KeepInRange(int32_t* value, int32_t lowest, int32_t highest) {
  if (*value < lowest || *value > highest) *value = DefaultOf(value);
}

}  // namespace

void LoadSettings() {
  if (ReadSettingsFile() == 0) {
    for (const SettingsFileField& field : kSettingsFileFields) {
      if (field.value != &gResolution && field.value != &gShipColor) *field.value = field.defaultValue;
    }
  }
  // A value from the file that is none of its field's choices falls back to
  // the field's default: the resolution, ship colour, view mode, start stage
  // and music pick rows of fixed tables, the frame rate divides the logic
  // rate, and the screen steps only through the values it knows.
  KeepInRange(&gEffectLevel, 0, 4);
  KeepInRange(&gShadow, 0, 1);
  KeepInRange(&gEnvironmentMapping, 0, 1);
  KeepInRange(&gAfterimage, 0, 1);
  if (gFrameRate != 60 && gFrameRate != 30 && gFrameRate != 20 && gFrameRate != 15) gFrameRate = DefaultOf(&gFrameRate);
  KeepInRange(&gWindowed, 0, 1);
  KeepInRange(&gResolution, kResolution320x240, kResolution1280x960);
  KeepInRange(&gShipColor, kShipRedBlue, kShipGreenOrange);
  KeepInRange(&gViewMode, kView3D, kViewTop);
  KeepInRange(&gStartStage, 0, 2);
  // The disc is not looked at yet: any track a disc can have is kept, and
  // the screen drops those above the disc's last track when it opens.
  for (int32_t& choice : gMusicChoice) KeepInRange(&choice, kMusicDefault, kMaxCdTrack);
}

// A file that is there but does not read whole is set aside before the
// defaults take its place, so that the save on leaving the screen cannot
// replace its bytes.
int ReadSettingsFile() {
  std::FILE* file = OpenFileToLoad("setting.dat");
  if (file == nullptr) return 0;
  for (int i = 0; i < kSettingsFieldCount; ++i) {
    unsigned char bytes[4];
    const size_t count = std::fread(bytes, sizeof bytes, 1, file);
    if (count != 1) {
      SetUnreadFileAside("setting.dat", DescribeShortRead(file, 4 * kSettingsFieldCount), static_cast<int>(count),
                         "Setting ファイルの読み込みに失敗");
      std::fclose(file);
      return 0;
    }
    *kSettingsFileFields[i].value =
        static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  }
  std::fclose(file);
  if (gResolution != kResolution640x480) gWindowed = 0;
  return 1;
}

void WriteSettingsFile(std::FILE* file) {
  for (const SettingsFileField& field : kSettingsFileFields) {
    const uint32_t v = static_cast<uint32_t>(*field.value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(bytes, sizeof bytes, 1, file);  // a failure shows in ferror, said by the save
  }
}

void RunSettingsScene() {
  switch (gSceneStep) {
    case kPhaseSetUp:
      StartSettingsScene();
      break;
    case kPhaseMenu:
      RunSettingsFrame();
      break;
    case kPhaseLeave:
      LeaveSettingsScene();
      break;
    default:  // no other phase is set; a release build leaves, the file unwritten
      ReportUnknownSceneStep();
      LeaveSettingsScene();
      break;
  }
}

void RunSettingsMenuTask(Task* task) {
  switch (task->step) {
    case kSettingsTaskStart:
      StartSettingsMenu(task);
      break;
    case kSettingsTaskRun:
      RunSettingsMenu(task);
      break;
    default:  // no other step is set
      ReportUnknownTaskStep(task);
      break;
  }
}

void DrawSettingsValues() {
  for (const RowValue& value : kRowValues) {
    switch (value.row) {
      case kRowShadow:
      case kRowEnvironmentMapping:
      case kRowAfterimage:
        DrawOnOffChoice(*value.field, value.row);
        break;
      case kRowBlank:
      case kRowMusicHeading:
        break;
      case kRowEffectLevel:
      case kRowFrameRate:
      case kRowScreenMode:
      case kRowResolution:
      case kRowShipColor:
      case kRowViewMode:
      case kRowStartStage:
      case kRowMusicStage1:
      case kRowMusicStage2:
      case kRowMusicStage3:
      case kRowMusicBoss:
      case kRowMusicLastBoss:
      case kRowMusicNameEntry:
        QueueValue(ValueText(value.row, *value.field), 400, value.row, 255, 255, 255);
        break;
    }
  }
}

void DrawOnOffChoice(int value, int row) {
  const uint8_t on = value != 0 ? 255 : 104;
  const uint8_t off = value != 0 ? 104 : 255;
  QueueValue("ON", 400, row, on, on, on);
  QueueValue("OFF", 448, row, off, off, off);
}
