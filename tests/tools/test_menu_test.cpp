// The test menu and the option menu, through the whole game with scripted
// input words.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/app.h"
#include "engine/graphics/text_queue.h"
#include "game/model_cache.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/harness/harness.h"
#include "tools/test_menu.h"

namespace {

InputWord Button(int logical) { return static_cast<InputWord>(gButtonMasks.masks[logical]); }

// The row of the test menu that leads to `scene`.
int RowLeadingTo(SceneId scene) {
  int row = 0;
  while (row < kTestMenuRows - 1 && gTestMenu[row].scene != scene) ++row;
  return row;
}

class TestMenuTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    gTestMenuCursor = 0;
    gDebugOverlay = 0;
  }
  void TearDown() override {
    gDebugOverlay = 0;
    harness::GameTest::TearDown();
  }

  // Enters the test menu with the cursor on `row` and runs it until its task
  // reads input.
  void EnterTestMenu(int row) {
    gTestMenuCursor = row;
    harness::EnterScene(kSceneTestMenu);
    harness::RunFrames(4);
    ASSERT_EQ(gCurrentScene, kSceneTestMenu);
    ASSERT_EQ(gSceneStep, kTestMenuRun);
  }

  // One frame with `word` newly pressed; the held word (none unless a
  // test holds one) follows.
  void Press(InputWord word) {
    harness::QueueInput({word});
    harness::RunFrames(1);
  }
};

const FrameText* RowText(const std::vector<FrameText>& texts, int row) {
  for (const FrameText& t : texts) {
    if (t.x == 112 && t.y == 48 + 20 * row) return &t;
  }
  return nullptr;
}

TEST_F(TestMenuTest, FirstEntryShowsNowLoadingThenLoadsTheModelsOnce) {
  ASSERT_EQ(gModelsLoaded, 0);
  harness::EnterScene(kSceneTestMenu);
  const std::vector<FrameText> first = RunFrameTexts();
  const FrameText* loading = FindText(first, "Now Loading...");
  ASSERT_NE(loading, nullptr);
  const char kText[] = "Now Loading...";
  EXPECT_EQ(loading->x, 640 - MeasureText(kText, sizeof kText - 1, 0, 1.0f) - 32);
  EXPECT_EQ(loading->y, 448);
  EXPECT_EQ(gModelsLoaded, 0);
  harness::RunFrames(1);
  EXPECT_EQ(gModelsLoaded, 1);
  EXPECT_NE(gModelCache[0].mesh, nullptr);

  // Out to the option menu and back: no second load, no loading text.
  harness::RunFrames(2);
  gTestMenuCursor = RowLeadingTo(kSceneOptionMenu);
  Press(Button(kButtonA));
  harness::RunFrames(3);
  ASSERT_EQ(gCurrentScene, kSceneOptionMenu);
  Press(Button(kButtonB));
  harness::RunFrames(1);
  ASSERT_EQ(gCurrentScene, kSceneTestMenu);
  EXPECT_EQ(FindText(RunFrameTexts(), "Now Loading..."), nullptr);
}

TEST_F(TestMenuTest, CursorWrapsRepeatsAndHighlightsItsRow) {
  EnterTestMenu(0);
  Press(kInputUp);
  EXPECT_EQ(gTestMenuCursor, kTestMenuRows - 1);
  Press(kInputDown);
  EXPECT_EQ(gTestMenuCursor, 0);

  // Held down: the press moves once, the 20th frame after it again, then
  // every third frame.
  harness::RunFrames(1);
  harness::HoldInput(kInputDown);
  const int expected[] = {1, 1, 2, 2, 3, 4, 5};
  const int frames[] = {1, 19, 1, 1, 2, 3, 3};  // frames run before each check
  for (int i = 0; i < 7; ++i) {
    harness::RunFrames(frames[i]);
    EXPECT_EQ(gTestMenuCursor, expected[i]) << "check " << i;
  }
  harness::HoldInput(0);
  const std::vector<FrameText> texts = RunFrameTexts();
  const FrameText* current = RowText(texts, 5);
  const FrameText* other = RowText(texts, 4);
  ASSERT_NE(current, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(current->text, "...");
  EXPECT_EQ((std::vector<int>{current->r, current->g, current->b}), (std::vector<int>{255, 255, 0}));
  EXPECT_EQ((std::vector<int>{other->r, other->g, other->b}), (std::vector<int>{192, 192, 192}));
  EXPECT_EQ(RowText(texts, 0)->text, "Start Game");
  EXPECT_EQ(RowText(texts, kTestMenuRows - 1)->text, "Exit");
}

TEST_F(TestMenuTest, MarkerBlinksFifteenFramesOnSixteenOff) {
  harness::EnterScene(kSceneTestMenu);
  harness::RunFrames(3);  // the task's first step starts the counter
  std::string pattern;
  for (int i = 0; i < 62; ++i) {
    const std::vector<FrameText> texts = RunFrameTexts();
    const FrameText* marker = FindText(texts, ">");
    pattern += marker != nullptr ? '#' : '.';
    if (marker != nullptr) {
      EXPECT_EQ(marker->x, 96);
    }
  }
  const std::string period = std::string(15, '#') + std::string(16, '.');
  EXPECT_EQ(pattern, period + period);
}

struct RowCase {
  int row;
  SceneId scene;
  bool useButton10;
};

TEST_F(TestMenuTest, EachLeadingRowStartsItsSceneOneFrameAfterThePress) {
  const RowCase cases[] = {
      {0, kScenePlay, false},      {1, kSceneXFileViewer, false},   {2, kSceneDemoPlay, false},
      {3, kSceneDemoRecord, true}, {17, kSceneButtonConfig, false}, {18, kSceneOptionMenu, true},
      {19, kSceneLogo, false},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.row);
    if (c.row != cases[0].row) {
      harness::StopGame();
      ASSERT_TRUE(harness::StartGame());
    }
    EnterTestMenu(c.row);
    Press(c.useButton10 ? kInputButton10 : Button(kButtonA));
    EXPECT_EQ(gCurrentScene, kSceneTestMenu);
    EXPECT_EQ(gSceneStep, kTestMenuLeave);
    // Further presses are not read any more.
    Press(kInputDown);
    EXPECT_EQ(gCurrentScene, c.scene);
    EXPECT_EQ(gSceneStep, kSceneSetUp);
    EXPECT_EQ(gTestMenuCursor, c.row);
  }
}

TEST_F(TestMenuTest, DottedRowsDoNothing) {
  // The first, a middle and the last of the rows that hold "...".
  std::vector<int> dotted;
  for (int row = 0; row < kTestMenuRows; ++row) {
    if (std::strcmp(gTestMenu[row].label, "...") == 0) dotted.push_back(row);
  }
  ASSERT_GE(dotted.size(), 3u);
  for (int row : {dotted.front(), dotted[dotted.size() / 2], dotted.back()}) {
    SCOPED_TRACE(row);
    EnterTestMenu(row);
    Press(Button(kButtonA));
    harness::RunFrames(2);
    EXPECT_EQ(gCurrentScene, kSceneTestMenu);
    EXPECT_EQ(gSceneStep, kTestMenuRun);
    Press(kInputDown);  // still reacting
    EXPECT_EQ(gTestMenuCursor, row + 1);
  }
  // B does not pick a row either.
  gTestMenuCursor = 0;
  Press(Button(kButtonB));
  harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, kSceneTestMenu);
}

TEST_F(TestMenuTest, EscapeClosesTheProgramFromTheTestMenuOnly) {
  EnterTestMenu(RowLeadingTo(kSceneOptionMenu));
  Press(Button(kButtonA));
  harness::RunFrames(2);
  ASSERT_EQ(gCurrentScene, kSceneOptionMenu);
  harness::PressEscape();
  harness::RunFrames(3);
  harness::ReleaseEscape();
  harness::RunFrames(1);
  EXPECT_FALSE(harness::QuitReceived());
  EXPECT_EQ(gCurrentScene, kSceneOptionMenu);

  // Back in the test menu the option menu's request is dropped on entry.
  Press(Button(kButtonB));
  harness::RunFrames(4);
  ASSERT_EQ(gCurrentScene, kSceneTestMenu);
  EXPECT_FALSE(harness::QuitReceived());

  harness::PressEscape();
  harness::RunFrames(3);
  EXPECT_TRUE(harness::QuitReceived());
}

TEST_F(TestMenuTest, OptionMenuTogglesTheTaskBarAndReturns) {
  EnterTestMenu(RowLeadingTo(kSceneOptionMenu));
  Press(Button(kButtonA));
  harness::RunFrames(2);
  ASSERT_EQ(gCurrentScene, kSceneOptionMenu);

  harness::HoldInput(kInputLeft);
  std::vector<FrameText> texts = RunFrameTexts();
  EXPECT_EQ(gDebugOverlay, 1);
  ASSERT_NE(FindText(texts, "ON"), nullptr);
  EXPECT_EQ(FindText(texts, "ON")->x, 448);
  EXPECT_EQ(FindText(texts, "ON")->r, 240);
  EXPECT_EQ(FindText(texts, "OFF")->x, 496);
  EXPECT_EQ(FindText(texts, "OFF")->r, 96);
  harness::HoldInput(0);
  harness::RunFrames(2);
  EXPECT_EQ(gDebugOverlay, 1);  // kept when released

  harness::HoldInput(kInputRight);
  texts = RunFrameTexts();
  EXPECT_EQ(gDebugOverlay, 0);
  EXPECT_EQ(FindText(texts, "ON")->r, 96);
  EXPECT_EQ(FindText(texts, "OFF")->r, 240);

  // Only row 0 is the switch.
  harness::HoldInput(0);
  Press(kInputDown);
  harness::HoldInput(kInputLeft);
  harness::RunFrames(2);
  EXPECT_EQ(gDebugOverlay, 0);
  harness::HoldInput(0);

  Press(kInputButton10);
  EXPECT_EQ(gCurrentScene, kSceneOptionMenu);
  harness::RunFrames(1);
  EXPECT_EQ(gCurrentScene, kSceneTestMenu);
  harness::RunFrames(3);
  EXPECT_EQ(gTestMenuCursor, RowLeadingTo(kSceneOptionMenu));  // the test menu keeps its row

  // The option menu starts on row 0 again.
  Press(Button(kButtonA));
  harness::RunFrames(2);
  ASSERT_EQ(gCurrentScene, kSceneOptionMenu);
  texts = RunFrameTexts();
  ASSERT_NE(RowText(texts, 0), nullptr);
  EXPECT_EQ(RowText(texts, 0)->text, "Task Bar");
  EXPECT_EQ(RowText(texts, 0)->b, 0);
  EXPECT_EQ(RowText(texts, 1)->b, 192);
}

}  // namespace
