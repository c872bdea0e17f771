// The logo and the title in the running game: the logo's timeline and
// picture, the title's texts, art, menu and input rules, the scene each menu
// row leads to, and the attract-demo timer.
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/graphics/billboards.h"
#include "engine/graphics/sprites.h"
#include "engine/input/input.h"
#include "engine/system/random.h"
#include "frontend/settings.h"
#include "frontend/title.h"
#include "game/actor_types.h"
#include "platform/clock.h"
#include "tests/frontend/front_end_fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kTitleBackground = 0xFFD07040u;  // (208, 112, 64)

InputWord ButtonA() { return gButtonMasks.masks[kButtonA]; }

// The title from its first frame, with the given settings.
class TitleTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    gResolution = kResolution640x480;
    gAfterimage = 0;
    gTitleMenuOpen = 0;
    gTitleMenuCursor = 0;
  }
  void TearDown() override {
    harness::GameTest::TearDown();
    gResolution = kResolution640x480;
    gAfterimage = 1;
    gTitleMenuOpen = 0;
    gTitleMenuCursor = 0;
  }

  // Set-up, the first running frame, then `frames` frames at the prompt.
  static void EnterTitle(int frames = 0) {
    harness::EnterScene(kSceneTitle);
    harness::RunFrames(3 + frames);
  }
};

using LogoTest = TitleTest;

TEST_F(LogoTest, FadesThePictureInAndOutOnceAndLeadsToTheTitle) {
  // -255 at set-up; up by 4 to 0; 180 frames held; down by 4 to -255; 120
  // frames of black; then the title.
  std::vector<int> expected = {-255};
  for (int b = -251; b < 0; b += 4) expected.push_back(b);
  expected.push_back(0);
  expected.insert(expected.end(), 181, 0);
  for (int b = -4; b > -255; b -= 4) expected.push_back(b);
  expected.push_back(-255);
  expected.insert(expected.end(), 122, -255);

  // Only the frames read back are rendered; the others are judged by the
  // brightness ramp alone.
  std::vector<int> levels;
  std::vector<uint32_t> held, afterwards;
  harness::LogicWithoutDrawing();
  for (int frame = 1; frame <= 1000 && gCurrentScene == kSceneLogo; ++frame) {
    const bool read = frame == 150 || frame == 320;
    if (read) harness::DrawAgain();
    // Input does nothing here, and Esc only raises the request.
    if (frame == 10) {
      harness::QueueInput({ButtonA(), 0, ButtonA()});
      harness::PressEscape();
    }
    harness::RunFrames(1);
    if (frame == 10) {
      EXPECT_EQ(gEscapeRequest, 1);
      EXPECT_EQ(gHalted, 0);
    }
    if (gCurrentScene == kSceneLogo) levels.push_back(RedOffset());
    if (frame == 150) held = harness::ReadPixels();
    if (frame == 320) afterwards = harness::ReadPixels();
    if (read) harness::LogicWithoutDrawing();
  }
  EXPECT_EQ(levels, std::vector<int>(expected.begin(), expected.end() - 1));
  ASSERT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gTitleMenuOpen, 0);
  EXPECT_EQ(GreenOffset(), -255);
  EXPECT_EQ(BlueOffset(), -255);

  // "presents" lettering inside the picture's place, black around it.
  ASSERT_FALSE(held.empty());
  EXPECT_GT(PixelsUnlike(held, 210, 203, 432, 279, kBlack, 40), 500);
  EXPECT_EQ(PixelsUnlike(held, 0, 0, 640, 200, kBlack), 0);
  EXPECT_EQ(PixelsUnlike(held, 0, 282, 640, 480, kBlack), 0);
  // Hidden once faded out.
  EXPECT_EQ(PixelsUnlike(afterwards, 0, 0, 640, 480, kBlack), 0);

  // The title clears the request raised during the logo.
  harness::RunFrames(1);
  EXPECT_EQ(gEscapeRequest, 0);
  EXPECT_EQ(RedOffset(), 0);
}

TEST_F(TitleTest, ShowsItsTextsAndTheBlinkingPrompt) {
  EnterTitle();
  std::vector<FrameText> texts = RunFrameTexts();  // idle frames 1 at the prompt
  const FrameText* subtitle = FindText(texts, "A NIMBLE SKY RAIDER");
  ASSERT_NE(subtitle, nullptr);
  EXPECT_EQ(subtitle->x, 320);
  EXPECT_EQ(subtitle->y, 118);
  EXPECT_EQ(subtitle->b, 192);
  EXPECT_FLOAT_EQ(subtitle->scaleX, 1.2f);
  const FrameText* version = FindText(texts, "Version 1.05");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->x, 510);
  EXPECT_EQ(version->y, 140);
  EXPECT_EQ(FindText(texts, "Low Resolution Mode"), nullptr);
  EXPECT_EQ(FindText(texts, "High Resolution Mode"), nullptr);
  const FrameText* prompt = FindText(texts, "Press Any Button");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->x, 320 - MeasureText("Press Any Button", 16, 1, 1.0f) / 2);
  EXPECT_EQ(prompt->y, 360);
  EXPECT_EQ(FindText(texts, "Play"), nullptr);

  // Shown while the idle count mod 20 is below 10.
  std::vector<bool> shown;
  for (int i = 0; i < 20; ++i) shown.push_back(FindText(RunFrameTexts(), "Press Any Button") != nullptr);
  std::vector<bool> expected;
  for (int idle = 2; idle < 22; ++idle) expected.push_back(idle % 20 < 10);
  EXPECT_EQ(shown, expected);

  struct Case {
    int32_t resolution;
    const char* text;
    int x;
  } cases[] = {{kResolution320x240, "Low Resolution Mode", 438}, {kResolution1280x960, "High Resolution Mode", 434}};
  for (const Case& c : cases) {
    gResolution = c.resolution;
    const std::vector<FrameText> modeTexts = RunFrameTexts();
    const FrameText* mode = FindText(modeTexts, c.text);
    ASSERT_NE(mode, nullptr) << c.text;
    EXPECT_EQ(mode->x, c.x);
    EXPECT_EQ(mode->y, 160);
  }
}

TEST_F(TitleTest, DrawsTheBackgroundLogoAndFighterFromTheDataSet) {
  EnterTitle(5);
  EXPECT_NE(gTitleShip.mesh, nullptr);
  EXPECT_EQ(gSkipColorClear, 0);
  const std::vector<uint32_t> pixels = harness::ReadPixels();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(PixelsUnlike(pixels, 0, 0, 200, 16, kTitleBackground, 2), 0);
  EXPECT_EQ(PixelsUnlike(pixels, 0, 440, 640, 480, kTitleBackground, 2), 0);
  // The logo's lettering in its place, from (217, 17) to (617, 145).
  EXPECT_GT(PixelsUnlike(pixels, 217, 17, 617, 145, kTitleBackground, 40), 2000);
  // The fighter below it, before the menu's place.
  EXPECT_GT(PixelsUnlike(pixels, 0, 150, 640, 300, kTitleBackground, 40), 500);
  // The fighter rolls: a second later the picture there has changed.
  harness::RunFrames(60);
  const std::vector<uint32_t> later = harness::ReadPixels();
  int changed = 0;
  for (int y = 150; y < 300; ++y) {
    for (int x = 0; x < 640; ++x) changed += harness::Pixel(pixels, x, y) != harness::Pixel(later, x, y) ? 1 : 0;
  }
  EXPECT_GT(changed, 200);
}

TEST_F(TitleTest, AfterimageKeepsTheLastPictureDimmedTowardsTheBackground) {
  for (int32_t afterimage : {0, 1}) {
    SCOPED_TRACE(afterimage);
    gAfterimage = afterimage;
    EnterTitle(2);
    EXPECT_EQ(gSkipColorClear, afterimage);
    // A white mark for one frame, in a corner nothing else draws on.
    static const char kMark[] = "HHHHHHHH";
    gTextQueue->QueueText(kMark, 8, 8, 400, 255, 255, 255, 0, 255, 2.0f, 2.0f, 0, 0, 0);
    harness::RunFrames(1);
    EXPECT_GT(PixelsUnlike(harness::ReadPixels(), 8, 400, 150, 430, kTitleBackground, 40), 100);
    harness::RunFrames(1);
    const std::vector<uint32_t> next = harness::ReadPixels();
    if (afterimage == 0) {
      EXPECT_EQ(PixelsUnlike(next, 8, 400, 150, 430, kTitleBackground, 2), 0);
    } else {
      // 0.8 of the white and 0.2 of the background: (245, 226, 217).
      int trail = 0;
      for (int y = 400; y < 430; ++y) {
        for (int x = 8; x < 150; ++x) {
          const uint32_t p = harness::Pixel(next, x, y);
          trail += Red(p) >= 240 && Green(p) >= 220 && Green(p) <= 232 && Blue(p) >= 210 && Blue(p) <= 224 ? 1 : 0;
        }
      }
      EXPECT_GT(trail, 20);
    }
    // Leaving the title ends the trails.
    harness::QueueInput({ButtonA(), 0, ButtonA()});
    harness::RunFrames(4);
    EXPECT_EQ(gCurrentScene, kScenePlay);
    EXPECT_EQ(gSkipColorClear, 0);
    harness::StopGame();
    ASSERT_TRUE(harness::StartGame());
  }
}

TEST_F(TitleTest, SmokeParticlesDriftFromBehindTheCameraAndDrawOneOrFiveNumbersAFrame) {
  EnterTitle();
  const Actor* smoke = FindActorByType(&TitleParticlesType);
  ASSERT_NE(smoke, nullptr);
  const ParticleSet& set = gParticleSets[smoke->Word(title_words::kWordTitleParticleSet)];
  int added = 0;
  for (int frame = 0; frame < 120; ++frame) {
    const int draws = gRandomCallCount;
    int before = 0;
    for (int b : set.billboards) before += b != -1 ? 1 : 0;
    harness::RunFrames(1);
    int after = 0;
    for (int b : set.billboards) after += b != -1 ? 1 : 0;
    const int spent = gRandomCallCount - draws;
    EXPECT_TRUE(spent == 1 || spent == 5) << spent;
    if (spent == 5) added += 1;
    EXPECT_LE(after, before + 1);
  }
  EXPECT_GT(added, 30);
  for (int slot = 0; slot < kParticlesPerSet; ++slot) {
    if (set.billboards[slot] == -1) continue;
    float x = 0, y = 0, z = 0;
    gBillboardList->GetBillboardPosition(set.billboards[slot], &x, &y, &z);
    EXPECT_TRUE(x <= -20.0f || x >= 20.0f) << x;
    EXPECT_TRUE(y <= -20.0f || y >= 20.0f) << y;
    EXPECT_GE(z, -2000.0f);
    EXPECT_LT(z, 100.0f);
    EXPECT_GE(set.valuesD[slot], 30.0f);
    EXPECT_LT(set.valuesD[slot], 40.0f);
    EXPECT_EQ(gBillboardList->billboards[set.billboards[slot]].destBlend, 2);
  }
}

TEST_F(TitleTest, MenuOpensOnABOrCAndMovesWithRepeatAndWrap) {
  EnterTitle();
  // Directions and the other buttons leave the prompt as it is.
  harness::QueueInput({kInputDown, 0, gButtonMasks.masks[kButtonX], 0});
  harness::RunFrames(4);
  EXPECT_EQ(gTitleMenuOpen, 0);
  EXPECT_EQ(gTitleIdleFrames, 5);
  harness::QueueInput({gButtonMasks.masks[kButtonC]});
  std::vector<FrameText> texts = RunFrameTexts();
  EXPECT_EQ(gTitleMenuOpen, 1);
  EXPECT_EQ(FindText(texts, "Play"), nullptr);  // the opening press chooses nothing

  texts = RunFrameTexts();
  EXPECT_EQ(gTitleIdleFrames, 0);
  const char* const labels[] = {"Play", "Replay", "Ranking", "Setting", "Button", "Quit"};
  for (int row = 0; row < static_cast<int>(std::size(labels)); ++row) {
    const FrameText* t = FindText(texts, labels[row]);
    ASSERT_NE(t, nullptr) << labels[row];
    EXPECT_EQ(t->x, 267);
    EXPECT_EQ(t->y, 320 + 20 * row);
    EXPECT_EQ(t->b, row == 0 ? 0 : 208) << labels[row];
    EXPECT_EQ(t->g, row == 0 ? 255 : 208) << labels[row];
  }
  EXPECT_EQ(FindText(texts, "Press Any Button"), nullptr);

  // Up from Play wraps to Quit, down from Quit back to Play.
  harness::QueueInput({kInputUp});
  harness::RunFrames(1);
  EXPECT_EQ(gTitleMenuCursor, kTitleMenuRows - 1);
  harness::QueueInput({0, kInputDown});
  harness::RunFrames(2);
  EXPECT_EQ(gTitleMenuCursor, 0);

  // Held down: a move at the press, 20 frames later, then every 3 frames.
  harness::QueueInput({0});
  harness::RunFrames(1);
  harness::HoldInput(kInputDown);
  std::vector<int> movedAt;
  int cursor = gTitleMenuCursor;
  for (int frame = 0; frame < 30; ++frame) {
    harness::RunFrames(1);
    if (gTitleMenuCursor != cursor) movedAt.push_back(frame);
    cursor = gTitleMenuCursor;
  }
  harness::HoldInput(0);
  EXPECT_EQ(movedAt, (std::vector<int>{0, 20, 23, 26, 29}));
  EXPECT_EQ(gCurrentScene, kSceneTitle);
}

TEST_F(TitleTest, MarkerBlinksFifteenFramesOutOfThirtyOne) {
  gTitleMenuOpen = 1;
  gTitleMenuCursor = 2;
  EnterTitle();
  std::vector<bool> shown;
  for (int i = 0; i < 62; ++i) {
    const std::vector<FrameText> texts = RunFrameTexts();
    const FrameText* marker = FindText(texts, ">");
    shown.push_back(marker != nullptr);
    if (marker != nullptr) {
      EXPECT_EQ(marker->x, 250);
      EXPECT_EQ(marker->y, 360);
      EXPECT_FLOAT_EQ(marker->scaleX, 2.5f);
    }
    // The cursor was kept from before the title was entered.
    const FrameText* ranking = FindText(texts, "Ranking");
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->b, 0);
  }
  std::vector<bool> expected;
  for (int cycle = 0; cycle < 2; ++cycle) {
    expected.insert(expected.end(), 15, true);
    expected.insert(expected.end(), 16, false);
  }
  EXPECT_EQ(shown, expected);
}

// A row of the main menu and the scene it leads to. One process a row.
struct MenuRow {
  int row;
  SceneId scene;
};

void PrintTo(const MenuRow& c, std::ostream* os) { *os << c.row; }

class MenuRowTest : public TitleTest, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(MenuRowTest, EachMenuRowLeadsToItsScene) {
  const MenuRow& c = GetParam();
  harness::LogicWithoutDrawing();
  gTitleMenuOpen = 0;
  gTitleMenuCursor = 0;
  EnterTitle(1);
  harness::QueueInput({ButtonA(), 0});
  for (int i = 0; i < c.row; ++i) harness::QueueInput({kInputDown, 0});
  harness::RunFrames(2 + 2 * c.row);
  ASSERT_EQ(gTitleMenuCursor, c.row);
  harness::QueueInput({gButtonMasks.masks[kButtonB]});
  harness::RunFrames(1);
  EXPECT_EQ(gSceneStep, kTitleLeave);  // leaves on the next frame
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, c.scene);
  EXPECT_EQ(gPreviousScene, kSceneTitle);
  EXPECT_EQ(gSceneStep, kSceneSetUp);
  EXPECT_EQ(gTitleShip.mesh, nullptr);
  EXPECT_EQ(gEnvCubeTexture, nullptr);
  EXPECT_FALSE(gDevice->GetLightEnable(2));
  EXPECT_FALSE(harness::QuitReceived());
}

INSTANTIATE_TEST_SUITE_P(Title, MenuRowTest,
                         ::testing::Values(MenuRow{0, kScenePlay}, MenuRow{1, kSceneReplayBrowser},
                                           MenuRow{2, kSceneRanking}, MenuRow{3, kSceneSettings},
                                           MenuRow{4, kSceneButtonConfig}),
                         [](const ::testing::TestParamInfo<MenuRow>& info) {
                           return "Row" + std::to_string(info.param.row);
                         });

// Coming back with the menu open shows it at the row left.
TEST_F(TitleTest, AMenuLeftOpenComesBackAtItsRow) {
  harness::LogicWithoutDrawing();
  gTitleMenuOpen = 1;
  gTitleMenuCursor = 3;
  EnterTitle();
  const std::vector<FrameText> texts = RunFrameTexts();
  const FrameText* setting = FindText(texts, "Setting");
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->b, 0);
}

TEST_F(TitleTest, QuitPostsACloseAndTheTitleRunsUntilTheWindowCloses) {
  gTitleMenuOpen = 1;
  gTitleMenuCursor = kTitleQuitRow;
  EnterTitle();
  const uint32_t counter = gFrameCounter;
  harness::QueueInput({ButtonA()});
  // The frame of the choice runs whole; the close message comes after it.
  plat::AdvanceClockMs(harness::kFrameMs);
  StepFrame();
  EXPECT_EQ(gFrameCounter, counter + 1);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(gSceneStep, kTitleRunning);
  EXPECT_EQ(gHalted, 0);
  EXPECT_NE(gTitleShip.mesh, nullptr);
  harness::Pump();
  EXPECT_EQ(gHalted, 1);
  EXPECT_TRUE(harness::QuitReceived());
}

// At the prompt at 640 by 480 the demo starts after 1080 idle frames and a
// 47-frame fade to white (unseen in a window, but as long); with the menu open
// or at another resolution it never starts. Directions and buttons other than
// A, B and C do not reset the count.
TEST_F(TitleTest, AttractDemoStartsAfterTheIdleTimeOnlyAtThePromptAt640x480) {
  struct Case {
    int32_t resolution;
    int32_t menuOpen;
    int32_t windowed;
    bool starts;
  } cases[] = {{kResolution640x480, 0, 0, true},
               {kResolution640x480, 1, 0, false},
               {kResolution320x240, 0, 0, false},
               {kResolution1280x960, 0, 0, false},
               {kResolution640x480, 0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resolution << " " << c.menuOpen << " " << c.windowed);
    gFrameRate = 15;                 // fewer drawn frames: the rule is one of logic frames
    harness::LogicWithoutDrawing();  // and the fade is judged by its ramp
    gResolution = c.resolution;
    gTitleMenuOpen = c.menuOpen;
    gWindowed = c.windowed;
    const bool seen = c.starts && c.windowed == 0;
    harness::EnterScene(kSceneTitle);
    harness::RunFrames(2);
    for (int i = 0; i < 100; ++i) {
      harness::QueueInput({kInputUp | kInputLeft, 0, gButtonMasks.masks[kButtonY], 0});
    }
    harness::RunFrames(1080);  // idle frames 1 to 1080
    EXPECT_EQ(RedOffset(), 0);
    harness::RunFrames(1);
    EXPECT_EQ(gTitleFade, c.starts ? 8 : 0);
    EXPECT_EQ(RedOffset(), seen ? 8 : 0);
    harness::RunFrames(45);
    EXPECT_EQ(RedOffset(), seen ? 255 : 0);  // 368, beyond the ramp's reach
    harness::RunFrames(1);
    EXPECT_EQ(gTitleFade, c.starts ? 376 : 0);
    EXPECT_EQ(GreenOffset(), seen ? 255 : 0);
    EXPECT_EQ(BlueOffset(), seen ? 255 : 0);
    harness::RunFrames(1);  // the fade is done: the title leaves next frame
    EXPECT_EQ(gSceneStep, c.starts ? kTitleLeave : kTitleRunning);
    EXPECT_EQ(gCurrentScene, kSceneTitle);
    harness::RunFrames(1);
    EXPECT_EQ(gCurrentScene, c.starts ? kSceneDemoPlay : kSceneTitle);
    EXPECT_EQ(gTitleMenuOpen, c.menuOpen);
    harness::StopGame();
    gWindowed = 0;
    ASSERT_TRUE(harness::StartGame());
  }
}

TEST_F(TitleTest, APressDuringTheFadeOpensTheMenuAtNormalBrightness) {
  gFrameRate = 15;
  harness::LogicWithoutDrawing();  // the fade is judged by its ramp
  EnterTitle(1098);                // 19 frames into the fade
  EXPECT_EQ(gTitleFade, 19 * 8);
  EXPECT_EQ(GreenOffset(), 19 * 8 - 80);
  harness::QueueInput({gButtonMasks.masks[kButtonB]});
  harness::RunFrames(1);
  EXPECT_EQ(gTitleMenuOpen, 1);
  EXPECT_EQ(RedOffset(), 0);
  EXPECT_EQ(GreenOffset(), 0);
  EXPECT_EQ(BlueOffset(), 0);
  harness::RunFrames(200);
  EXPECT_EQ(gCurrentScene, kSceneTitle);
  EXPECT_EQ(RedOffset(), 0);
  EXPECT_EQ(gTitleIdleFrames, 0);
}

}  // namespace
