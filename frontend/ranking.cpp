/*
 * Runs the score table as two scenes in one: viewing the ranking, and entering a name for a new
 * result. Set-up loads the table or builds a default one, and a name entry then inserts its
 * result. Each shown frame slides the rows in along a spline, lets the new row's name be edited
 * and watches for the way out. The name is typed straight into the table, which is saved once the
 * fade-out ends. A task draws the backdrop, and gRanking holds the state of one visit.
 */
#include "frontend/ranking.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/audio/cd_audio.h"
#include "engine/audio/sound.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/spline.h"
#include "engine/graphics/sprites.h"
#include "engine/graphics/text_queue.h"
#include "engine/system/error_hook.h"
#include "engine/system/frame_state.h"
#include "engine/system/tasks.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/play_results.h"
#include "platform/files.h"
#include "platform/files_atomic.h"

// The table is read and written as raw memory, so its layout in memory is the file format: a
// changed or reordered field makes existing files unreadable or wrong.
static_assert(std::endian::native == std::endian::little, "rank.dat is little-endian");

RankTable gRankTable = {};
const char gNameAlphabet[kNameAlphabetLength + 1] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,'-&0123456789";
NameEditor gNameEditor = {};
// The name offered at the next name entry; it is updated when the fade-out of an entry ends.
char gLastPlayerName[kNameLength + 1] = {};

namespace {

constexpr const char* kRankFile = "rank.dat";
constexpr int kSoundRowArrives = kSoundGasa;
constexpr int kNameEntryMusic = 5;  // the sixth music choice
constexpr RenderStateMask kBracketStates = kMaskShadeMode | kMaskDestBlend | kMaskCullMode | kMaskLighting;

// The backdrop task starts the backdrop once, then draws every frame.
enum RankingTaskStep : uint8_t {
  kRankingTaskStart = 0,
  kRankingTaskDraw = 1,
};

// Knot times and rows of 20 values for x, y and the letter spacing.
const float kSlideKnotTimes[] = {0.0f, 120.0f, 160.0f, 200.0f, 201.0f};
// One row per channel, padded to kSplineMaxKnots because the spline calls take the rows as one
// flat array. A row of the table waits off the left edge at x -944 until time 120, passes 156 at
// 160 and rests at 56 from 200 on.
const float kSlideKeyValues[][kSplineMaxKnots] = {
    {-944.0f, -944.0f, 156.0f, 56.0f, 56.0f},
    {304.0f, 304.0f, 104.0f, 64.0f, 64.0f},
    {100.0f, 100.0f, 20.0f, 2.0f, 2.0f},
};
constexpr int kSlideKnots = static_cast<int>(std::size(kSlideKnotTimes));
constexpr int kSlideChannels = static_cast<int>(std::size(kSlideKeyValues));

struct SlideSpline {
  float knots[kSplineMaxKnots];
  float values[kSlideChannels][kSplineMaxKnots];
  float spacings[kSplineMaxKnots];
  float secondDerivatives[kSlideChannels][kSplineMaxKnots];
};
SlideSpline gRankingSlideKeys;

// The texts of one row, kept until the frame's text flush.
struct RowTexts {
  char rank[4];
  char score[12];
  char damage[8];
};

struct RankingScreen {
  // Counted from 1, with 0 for no new row, so uses as an index subtract 1.
  int32_t newRow;
  int32_t leaving;
  // Runs from 0 down to -255 and is used as the screen brightness; adding 255 turns it into the
  // master volume.
  int32_t fade;
  int32_t windDown;
  int32_t frameCount;
  int32_t slideClock;
  int32_t slideEnd;
  // Set once the row's arrival sound has played, so that it plays one time per visit.
  int32_t arrived[kRankRowCount];
  int32_t demoFlag;  // -1 name entry; 0 ranking, 1 after the demo, 2 timed out
  InputWord repeated;
  int32_t trailSprite;
  RowTexts rows[kRankRowCount];
};
RankingScreen gRanking;

// Kept outside gRanking, which is cleared at each set-up, because the frame is built once and used
// again by later visits.
AnimFrame gTrailFrame;
bool gTrailFrameMade = false;

bool IsNameEntry() { return gCurrentScene == kSceneNameEntry; }

void SetClearBlack() {
  gClearColor[0] = 0;
  gClearColor[1] = 0;
  gClearColor[2] = 0;
}

// Equal scores share a rank and the next lower score takes the following number: 500, 400, 400,
// 300 are ranked 1, 2, 2, 3. Relies on rows sorted by falling score.
void NumberRanks() {
  gRankTable.rows[0].rank = 1;
  for (int i = 1; i < kRankRowCount; ++i) {
    const RankEntry& above = gRankTable.rows[i - 1];
    gRankTable.rows[i].rank = gRankTable.rows[i].score == above.score ? above.rank : above.rank + 1;
  }
}

// A positive choice is a CD track number. A value matching none of the three cases starts no
// music.
void PlayNameEntryMusic() {
  const int choice = gMusicChoice[kNameEntryMusic];
  if (choice > 0) {
    PlayCdTrack(choice);
  } else if (choice == kMusicMidi) {
    PlayMusic(kSoundEntryFile);
  } else if (choice == kMusicDefault) {
    PlayMusic(kSoundEntrySong);
  }
}

// ---- kRankingSetUp ----------------------------------------------------------
void SetUpBackdrop() {
  gRanking = {};
  // Slot 0 is a valid sprite, so the zero left by the clearing above would make DrawBackdrop draw
  // whatever sits there.
  gRanking.trailSprite = -1;
  SetClearBlack();
  SetScreenBrightness(0, 0, 0);
  if (gSpriteList != nullptr) gSpriteList->ResetSprites();
  if (gBillboardList != nullptr) gBillboardList->ResetBillboards();
  LoadSkyCube("tex\\side.bmp", "tex\\side.bmp", "tex\\sky.bmp", "tex\\sky.bmp", "tex\\side.bmp", "tex\\side.bmp");
  if (gDevice != nullptr) gDevice->SetMaterial(gDefaultMaterial);
  EnableEnvironmentMap();
  SetCamera(-3.646f, -2.456f, -9.425f, 0.0f, 1.907f, 0.0f);
  gFarDistance = 5000.0f;
  gHeadlight = 0;
  ResetTasks();
  AddTask(RunRankingShipTask);
  ResetInputRepeat();
  gInputEnabled = 1;
}

// The name entry's set-up: false when the result does not enter the table.
bool EnterNewResult() {
  // Must run after the table is loaded, since it compares with the rows. The row starts out with
  // the last player's name, which the editor then continues.
  gRanking.newRow = InsertRankResult(gTotalScore, gStageReached, gShieldDamage, gLastPlayerName, gFinishDate);
  if (gRanking.newRow == 0) return false;
  PlayNameEntryMusic();
  StartNameEditor(&gNameEditor, gRankTable.rows[gRanking.newRow - 1].name);
  return true;
}

// The order matters: SetUpBackdrop clears gRanking, so the slide's clock and end and the demo flag
// have to be set after it. A result too low for the table goes straight to the leave phase without
// showing the screen.
void SetUpRanking() {
  SetUpBackdrop();
  InitRankingSlideIn();
  if (IsNameEntry()) {
    gRanking.demoFlag = -1;
  } else {
    gRanking.demoFlag = gPreviousScene == kSceneDemoPlay ? 1 : 0;
  }
  if (ReadRankingFile() == 0) {
    BuildDefaultRankTable();
    // A file kept as it is was said by the load, and is not saved over; what
    // is no regular file refuses the save, which says so.
    if (!IsKeptAsItIs(kRankFile)) WriteRankingFile();
  }
  gRanking.newRow = 0;
  if (IsNameEntry() && !EnterNewResult()) {
    SetClearBlack();
    gSceneStep = kRankingLeave;
    return;
  }
  gRanking.leaving = 0;
  gRanking.windDown = 0;
  gRanking.frameCount = 0;
  gSceneStep = kRankingShow;
}

// ---- kRankingShow -----------------------------------------------------------
bool SlideDone() { return gRanking.slideClock >= gRanking.slideEnd; }

void QueueHeading() {
  const char* text = IsNameEntry() ? "Congratulations!" : "Top 20 Ranking";
  // Green switches between 255 and 0 each four frames, turning the heading from yellow to red and
  // back.
  const bool yellow = gRanking.frameCount % 8 < 4;
  QueueTextLine(text, CentredX(text, 0, 1.5f), 16, 255, yellow ? 255 : 0, 0, 0, 1.5f, 1.0f, 255);
}

// The bands are position 1, 2 to 3, 4 to 10 and the rest, by place in the table and not by the
// shared rank. The new row overrides its band with red, and while leaving it flickers between red
// and yellow every two frames.
void RowColour(int i, uint8_t* rgb) {
  static const uint8_t kColours[4][3] = {{255, 255, 0}, {255, 160, 128}, {160, 255, 160}, {160, 160, 255}};
  const int position = i + 1;
  int band = 3;
  if (position == 1)
    band = 0;
  else if (position <= 3)
    band = 1;
  else if (position <= 10)
    band = 2;
  std::memcpy(rgb, kColours[band], 3);
  if (position != gRanking.newRow) return;
  const bool red = gRanking.leaving == 0 || gRanking.frameCount % 4 < 2;
  rgb[0] = 255;
  rgb[1] = red ? 0 : 255;
  rgb[2] = 0;
}

void QueueRow(int i) {
  float x = 0.0f, y = 0.0f, spacing = 0.0f;
  // Each row runs six frames behind the one above it. Row 0 starts at time 120 and row 10 at 60,
  // so with the end at 201 they arrive when the clock reaches 82 and 142.
  const int t = 120 - 6 * i + gRanking.slideClock;
  if (t <= gRanking.slideEnd) {
    EvalRankingSlideIn(t, &x, &y, &spacing);
  } else {
    // Past the end the position is held at the last knot; the first such frame also plays the
    // arrival sound.
    EvalRankingSlideIn(gRanking.slideEnd, &x, &y, &spacing);
    if (gRanking.arrived[i] == 0) {
      PlaySoundEffect(kSoundRowArrives);
      gRanking.arrived[i] = 1;
    }
  }
  const int left = static_cast<int>(x);
  int top = static_cast<int>(y);
  const int gap = static_cast<int>(spacing);
  // 64 is the resting height in the key table, so a row cannot be drawn above its final place on
  // the way in.
  if (top < 64) top = 64;
  uint8_t c[3];
  RowColour(i, c);
  const RankEntry& row = gRankTable.rows[i];
  // The formatted numbers live in gRanking and not in locals because the queued texts are still
  // needed after this function returns.
  RowTexts& texts = gRanking.rows[i];
  FormatNumber(static_cast<uint32_t>(row.rank), texts.rank, 2, '0');
  FormatNumber(static_cast<uint32_t>(row.score), texts.score, 8, '0');
  FormatNumber(static_cast<uint32_t>(row.shieldDamage), texts.damage, 3, '0');
  const int rowY = top + 18 * i;
  QueueTextLine(texts.rank, left, rowY, c[0], c[1], c[2], gap, 0.8f, 0.8f, 0, 0);
  QueueTextLine(texts.score, left + 45, rowY, c[0], c[1], c[2], gap, 0.8f, 0.8f, 0, 1);
  QueueTextLine(row.name, left + 155, rowY, c[0], c[1], c[2], gap, 0.8f, 0.8f, 255, 0);
  QueueTextLine(StageText(row.stageReached), left + 290, rowY, c[0], c[1], c[2], gap, 0.8f, 0.8f, 0, 1);
  QueueTextLine(texts.damage, left + 354, rowY, c[0], c[1], c[2], gap, 0.8f, 0.8f, 0, 1);
  QueueTextLine(row.date, left + 418, rowY, c[0], c[1], c[2], gap, 0.8f, 0.8f, 255, 0);
}

void EditNewRowName() {
  if (!IsNameEntry() || gRanking.leaving != 0 || !SlideDone() || gRanking.newRow == 0) return;
  char* name = gRankTable.rows[gRanking.newRow - 1].name;
  // 211 is the resting left edge 56 plus the name column's 155, and the spacing 2 and scale 0.8
  // match QueueRow at rest, so the candidate letter lands right behind the name. For new row 3 the
  // height is 64 + 36 = 100.
  const int x = 211 + MeasureText(name, static_cast<uint16_t>(std::strlen(name)), 2, 0.8f);
  EditName(&gNameEditor, name, gRanking.repeated, x, 64 + 18 * (gRanking.newRow - 1), 0.8f,
           static_cast<uint32_t>(gRanking.frameCount));
}

bool AnyMenuButtonPressed() { return ButtonPressed(kButtonA) || ButtonPressed(kButtonB) || ButtonPressed(kButtonC); }

// Flag 0 shows a steady prompt and waits without limit. Flag 1 blinks it, ten frames in twenty,
// and gives up after 900 frames; setting 2 then tells LeaveRanking to reopen the title with its
// menu closed. windDown is still 0 here, so the wind-down takes a single frame.
void RunRankingButtons() {
  if (gRanking.demoFlag == 0) {
    const char* prompt = "Press Any Button to Quit";
    QueueTextLine(prompt, CentredX(prompt, 0, 1.0f), 440, 255, 255, 255, 1, 1.0f, 1.0f, 255);
  } else if (gRanking.demoFlag == 1 && gRanking.frameCount % 20 < 10) {
    const char* prompt = "Press Any Button";
    QueueTextLine(prompt, CentredX(prompt, 1, 1.0f), 440, 255, 255, 255, 1, 1.0f, 1.0f, 255);
  }
  if (AnyMenuButtonPressed() || gEscapeRequest != 0) {
    SetClearBlack();
    gSceneStep = kRankingWindDown;
  } else if (gRanking.demoFlag == 1 && gRanking.frameCount >= 900) {
    gRanking.demoFlag = 2;
    SetClearBlack();
    gSceneStep = kRankingWindDown;
  }
}

void RunNameEntryButtons() {
  if (!SlideDone()) return;
  const char* prompt = "\"A\": ->  \"B\": <-  \"C\": End";
  QueueTextLine(prompt, CentredX(prompt, 0, 1.0f) - 32, 440, 255, 255, 255, 1, 1.0f, 1.0f, 255);
  // Leaving is latched, so the fade goes on after the button is let go, and EditNewRowName stops
  // taking input from then on.
  if (gRanking.leaving == 0 && (ButtonPressed(kButtonC) || gEscapeRequest != 0)) {
    gRanking.leaving = 1;
    gRanking.fade = 0;
  }
  if (gRanking.leaving != 1) return;
  // In steps of 2 from 0 the fade passes -254 and is held at -255, which takes 128 frames.
  gRanking.fade -= 2;
  if (gRanking.fade < -255) gRanking.fade = -255;
  SetScreenBrightness(gRanking.fade, gRanking.fade, gRanking.fade);
  SetMasterVolume(gRanking.fade + 255);
  if (gRanking.fade > -255) return;
  if (gRanking.newRow != 0)
    CopyFieldText(gLastPlayerName, sizeof gLastPlayerName, gRankTable.rows[gRanking.newRow - 1].name);
  // Saved here, after editing has ended, so the file gets the finished name.
  WriteRankingFile();
  SetClearBlack();
  // Gives eight more silent frames in the wind-down phase before the scene is left.
  gRanking.windDown = 8;
  gSceneStep = kRankingWindDown;
}

void ShowRanking() {
  // Read once per frame and kept, so that EditNewRowName works with the same word later in this
  // call.
  gRanking.repeated = GetRepeatedInput(0, 40, 6);
  RunTasks();
  QueueHeading();
  if (gRanking.slideClock <= gRanking.slideEnd) gRanking.slideClock += 1;
  for (int i = 0; i < kRankRowCount; ++i) QueueRow(i);
  // The clock stops at 202, one past the end, so clearing resumes once frameCount passes 262. From
  // then on the picture is wiped each frame and the trails behind the moving texts end.
  if (SlideDone() && gRanking.frameCount > gRanking.slideClock + 60) gSkipColorClear = 0;
  EditNewRowName();
  QueueTextLine("RANK       SCORE            NAME           STAGE   DAMAGE         DATE", 51, 46, 255, 255, 255, 2,
                0.6f, 0.6f, 0);
  if (IsNameEntry()) {
    RunNameEntryButtons();
  } else {
    RunRankingButtons();
  }
  gRanking.frameCount += 1;
}

// ---- kRankingWindDown, kRankingLeave ---------------------------------------
void WindDown() {
  gFrameDrawn = 1;
  StopAllSounds();
  gRanking.windDown -= 1;
  if (gRanking.windDown <= 0) gSceneStep = kRankingLeave;
}

void LeaveRanking() {
  StopAllSounds();
  StopCdAudio();
  delete gEnvCubeTexture;
  // Set to null after the delete so that no later code uses or deletes the freed texture; deleting
  // a null pointer does nothing, so a visit without a sky cube also passes.
  gEnvCubeTexture = nullptr;
  ReleaseRankingShip();
  if (gDevice != nullptr) gDevice->LightEnable(2, false);
  gFarDistance = 500.0f;
  DisableEnvironmentMap();
  gSkipColorClear = 0;
  // The way out depends on the scene before this one. After a game over the replay can be saved,
  // whether or not the result entered the table; from the title or the demo the title returns with
  // its menu open, except after the demo's timeout.
  switch (gPreviousScene) {
    case kSceneTitle:
      gCurrentScene = kSceneTitle;
      gTitleMenuOpen = 1;
      break;
    case kSceneGameOver:
      gCurrentScene = kSceneSaveReplay;
      break;
    case kSceneDemoPlay:
      gCurrentScene = kSceneTitle;
      gTitleMenuOpen = gRanking.demoFlag == 2 ? 0 : 1;
      break;
    default:
      gCurrentScene = kSceneTitle;
      gTitleMenuOpen = 0;
      break;
  }
  gSceneStep = kSceneSetUp;
  RestoreMasterVolume();
}

// ------------------------------------------------------------------ the backdrop task
void StartBackdrop() {
  if (!gTrailFrameMade) {
    gTrailFrame = {};
    gTrailFrame.width = gScreenWidth;
    gTrailFrame.height = gScreenHeight;
    gTrailFrame.duration = -1;
    gTrailFrameMade = true;
  }
  gRanking.trailSprite = -1;
  if (gSpriteList != nullptr) {
    const int trail = gSpriteList->SpawnSprite(nullptr, &gTrailFrame, 1, 0, 0);
    gSpriteList->SetSpriteFrame(trail, 0);
    gSpriteList->SetSpriteColor(trail, 0.0f, 0.0f, 0.0f);
    gSpriteList->SetSpriteAlpha(trail, 0.1f);
    gSpriteList->SendSpriteToBack(trail);
    // Hidden so that the list's normal pass leaves it out; DrawBackdrop draws it by hand, ahead of
    // everything else.
    gSpriteList->HideSprite(trail);
    gRanking.trailSprite = trail;
  }
  // Keeps the last picture instead of clearing it, which the trail needs: darkened by a tenth per
  // drawn frame, a pixel keeps about 35 percent of its brightness after ten.
  gSkipColorClear = 1;
}

void DrawBackdrop() {
  PushRenderStates(&kBracketStates);
  gDevice->SetRenderState(plat::kRsShadeMode, plat::kShadeGouraud);
  // The trail quad darkens the kept picture by a tenth each drawn frame.
  if (gSpriteList != nullptr && gRanking.trailSprite >= 0) gSpriteList->DrawSpriteNow(gRanking.trailSprite);
  EnableEnvironmentMap();
  DisableEnvironmentMap();
  gDevice->SetRenderState(plat::kRsLighting, 0);
  gDevice->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  if (gBillboardList != nullptr) gBillboardList->DrawBillboards();
  if (gSpriteList != nullptr) gSpriteList->DrawSprites();
  PopRenderStates(&kBracketStates);
}

}  // namespace

// ---- rank.dat --------------------------------------------------------------

// A file that is there but does not read whole is set aside before the
// default table takes its place.
int ReadRankingFile() {
  std::FILE* file = OpenFileToLoad(kRankFile);
  if (file == nullptr) return 0;
  const size_t read = std::fread(&gRankTable, sizeof gRankTable, 1, file);
  // Needs the stream still open to describe the short read, so it comes before the close. A short
  // read may have overwritten part of the table, so a caller that gets 0 has to rebuild it.
  if (read != 1) SetUnreadFileAside(kRankFile, DescribeShortRead(file, sizeof gRankTable), static_cast<int>(read));
  std::fclose(file);
  // Texts from the file end within their fields whatever the file holds.
  for (RankEntry& row : gRankTable.rows) {
    row.name[sizeof row.name - 1] = '\0';
    row.date[sizeof row.date - 1] = '\0';
  }
  return read == 1 ? 1 : 0;
}

int WriteRankingFile() {
  plat::AtomicFile file;
  if (!OpenSave(file, kRankFile)) return 0;
  std::fwrite(&gRankTable, sizeof gRankTable, 1, file.Stream());
  return CommitSave(file, kRankFile) ? 1 : 0;
}

// Ranks run 1, 2, 3 although the scores are all 0; the first inserted result renumbers them, and
// the tied zeros then share rank 2.
void BuildDefaultRankTable() {
  gRankTable = {};
  for (int i = 0; i < kRankRowCount; ++i) {
    RankEntry& row = gRankTable.rows[i];
    row.rank = i + 1;
    CopyFieldText(row.name, sizeof row.name, "__________");
    CopyFieldText(row.date, sizeof row.date, "--/--/-- --:--");
  }
}

int InsertRankResult(int32_t score, int32_t stageReached, int32_t shieldDamage, const char* name, const char* date) {
  // A score must beat the last row, so 0 does not enter even a default table. This test also ends
  // the search below, as the last row is sure to be lower than the new score.
  if (score <= gRankTable.rows[kRankRowCount - 1].score) return 0;
  int at = 0;
  while (gRankTable.rows[at].score >= score) ++at;
  // Shifts from the bottom up so no row is overwritten before it is copied; the last one drops
  // out. A tie goes below the older result: 700 into 900, 700, 500 lands at index 2, and 3 is
  // returned.
  for (int i = kRankRowCount - 1; i > at; --i) gRankTable.rows[i] = gRankTable.rows[i - 1];
  RankEntry& row = gRankTable.rows[at];
  row = {};
  row.score = score;
  row.stageReached = stageReached;
  row.shieldDamage = shieldDamage;
  CopyFieldText(row.name, sizeof row.name, name);
  CopyFieldText(row.date, sizeof row.date, date);
  NumberRanks();
  return at + 1;
}

// ---- The slide-in ------------------------------------------------------------

void InitRankingSlideIn() {
  // Copied before InitSpline, which works out the spacings and second derivatives from these
  // arrays. Evaluating the slide before this has run would use an empty spline.
  std::memcpy(gRankingSlideKeys.knots, kSlideKnotTimes, sizeof kSlideKnotTimes);
  std::memcpy(gRankingSlideKeys.values, kSlideKeyValues, sizeof kSlideKeyValues);
  InitSpline(gRankingSlideKeys.knots, &gRankingSlideKeys.values[0][0], gRankingSlideKeys.spacings,
             &gRankingSlideKeys.secondDerivatives[0][0], kSlideChannels, kSlideKnots);
  gRanking.slideClock = static_cast<int32_t>(kSlideKnotTimes[0]);
  gRanking.slideEnd = static_cast<int32_t>(kSlideKnotTimes[kSlideKnots - 1]);
}

void EvalRankingSlideIn(int t, float* x, float* y, float* spacing) {
  // Starts from the caller's values, so the outputs must be initialised before the call.
  float out[kSlideChannels] = {*x, *y, *spacing};
  EvaluateSpline(t, gRankingSlideKeys.knots, &gRankingSlideKeys.values[0][0], gRankingSlideKeys.spacings,
                 &gRankingSlideKeys.secondDerivatives[0][0], kSlideChannels, kSlideKnots, out);
  *x = out[0];
  *y = out[1];
  *spacing = out[2];
}

void ReleaseRankingShip() {}

// ---- The scene ----------------------------------------------------------------

void RunRankingScene() {
  switch (gSceneStep) {
    case kRankingSetUp:
      SetUpRanking();
      break;
    case kRankingShow:
      ShowRanking();
      break;
    case kRankingWindDown:
      WindDown();
      break;
    case kRankingLeave:
      LeaveRanking();
      break;
    default:  // no other phase is set; a release build leaves
      ReportUnknownSceneStep();
      LeaveRanking();
      break;
  }
}

namespace {

// Every frame: the camera, the world at rest and, on drawing frames, the backdrop.
void RunBackdropFrame() {
  // Runs on skipped frames too, so the camera stays current even when nothing is drawn.
  ApplyCamera();
  Matrix world = MatrixRotationY(0.0f);
  world.m[3][0] = 0.0f;
  world.m[3][1] = 0.0f;
  world.m[3][2] = 0.0f;
  if (gDevice == nullptr) return;
  gDevice->SetTransform(plat::kTransformWorld, world);
  if (!IsDrawingFrame() || !gDevice->BeginScene()) return;
  DrawBackdrop();
  gDevice->EndScene();
  gFrameDrawn = 1;
}

// The first frame starts the backdrop and draws it.
void StartBackdropTask(Task* task) {
  StartBackdrop();
  // Moves on before drawing, so the trail sprite is spawned once per visit.
  task->step = kRankingTaskDraw;
  RunBackdropFrame();
}

}  // namespace

void RunRankingShipTask(Task* task) {
  switch (task->step) {
    case kRankingTaskStart:
      StartBackdropTask(task);
      break;
    case kRankingTaskDraw:
      RunBackdropFrame();
      break;
    default:  // no other step is set; a release build goes on drawing
      ReportUnknownTaskStep(task);
      RunBackdropFrame();
      break;
  }
}

// ---- Shared by the record screens -------------------------------------------

void StartNameEditor(NameEditor* editor, const char* name) {
  // Typing continues behind the given name, and button B can delete it.
  editor->length = static_cast<int32_t>(std::strlen(name));
  editor->charIndex = 0;
  editor->lastCharIndex = kNameAlphabetLength - 1;
}

// The name buffer must hold kNameLength characters and a terminator. The letter is moved before
// button A is tested, so pressing both in one frame adds the newly chosen letter, while the one
// drawn this frame is still the former. At full length the candidate is not shown and A does
// nothing, but B still deletes.
void EditName(NameEditor* editor, char* name, InputWord repeated, int x, int y, float scale, uint32_t blinkFrame) {
  // Static because the queued text is drawn after this function has returned.
  static char candidate[2];
  if (editor->length < 0 || editor->length > kNameLength) editor->length = 0;
  candidate[0] = gNameAlphabet[editor->charIndex];
  candidate[1] = '\0';
  if (blinkFrame % 10 < 5 && editor->length < kNameLength) {
    QueueTextLine(candidate, x, y, 255, 0, 0, 2, scale, scale, 255);
  }
  if ((repeated & (kInputLeft | kInputUp)) != 0) {
    editor->charIndex -= 1;
    if (editor->charIndex < 0) editor->charIndex = editor->lastCharIndex;
  } else if ((repeated & (kInputRight | kInputDown)) != 0) {
    editor->charIndex += 1;
    if (editor->charIndex > editor->lastCharIndex) editor->charIndex = 0;
  }
  if (ButtonPressed(kButtonA) && editor->length < kNameLength) {
    name[editor->length] = gNameAlphabet[editor->charIndex];
    editor->length += 1;
    name[editor->length] = '\0';
  }
  if (ButtonPressed(kButtonB) && editor->length > 0) {
    editor->length -= 1;
    name[editor->length] = '\0';
  }
}

// A logical button may be mapped to several input bits, and any one of them is enough.
bool ButtonPressed(LogicalButton button) { return (gInputPressed & gButtonMasks.masks[button]) != 0; }

// On a 640-wide screen a text measuring 201 starts at 320 - 100 = 220.
int CentredX(const char* text, int spacing, float scale) {
  const int width = MeasureText(text, static_cast<uint16_t>(std::strlen(text)), static_cast<uint8_t>(spacing), scale);
  return static_cast<int>(gScreenWidth / 2.0f) - width / 2;
}

const char* StageText(int32_t stageReached) {
  static const char* const kStages[4] = {" 1 ", " 2 ", " 3 ", "ALL"};
  return stageReached >= 0 && stageReached <= 3 ? kStages[stageReached] : "---";
}

// Cuts the text to fit with its terminator and fills the rest with zeros: "AB" in a 16-byte field
// is two letters and 14 zeros. The fill keeps leftovers of an older text out of the saved table.
void CopyFieldText(char* out, size_t size, const char* text) {
  if (size == 0) return;
  const size_t length = strnlen(text, size - 1);
  std::memcpy(out, text, length);
  std::memset(out + length, 0, size - length);
}
