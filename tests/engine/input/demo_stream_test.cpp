/*
 * Tests the demo stream, which plays input words back from entry 0 of the pack or records them to
 * a file. gDemoMode must be set before OpenDemoStream, which takes no arguments and acts on that
 * global; CloseDemoStream turns the mode off again, so each reopening sets it anew. The first test
 * builds small packs of its own, while the others run inside the game harness with its data set.
 */
#include "engine/input/demo_stream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include <string>
#include <vector>

#include "app/app.h"
#include "content/generator/dataset.h"
#include "content/writers/pack_writer.h"
#include "engine/input/input.h"
#include "engine/resources/pack_stream.h"
#include "tests/engine/resources/temp_path.h"
#include "tests/frontend/file_words.h"
#include "tests/harness/harness.h"

namespace {

std::vector<int> ReadWordsFromStream(int count) {
  std::vector<int> words;
  for (int i = 0; i < count; ++i) {
    // Starts at -1 so that a read that stores nothing cannot pass for the 0 expected after the
    // end.
    int word = -1;
    ReadDemoInput(&word);
    words.push_back(word);
  }
  return words;
}

TEST(DemoStreamTest, PlaybackYieldsTheWholeWordsOfEntryZeroThenZero) {
  struct Case {
    std::vector<uint8_t> entry;
    std::vector<int> want;  // the first eight words read
  };
  // Words are four bytes, lowest byte first: 0, 4, 0, 0 is 0x400, and 0xFE, 0xFF, 0xFF, 0xFF is
  // -2.
  const Case cases[] = {
      {{}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {{1, 0, 0, 0, 0, 4, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}, {1, 0x400, -2, 0, 0, 0, 0, 0}},
      // A 13th byte is no whole word: it is never read.
      {{7, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9}, {7, 2, 3, 0, 0, 0, 0, 0}},
  };
  const std::string path = TempPath("demo_pack");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.size());
    content::PackWriter pack;
    pack.AddRecord(0, c.entry);
    ASSERT_TRUE(pack.WriteFile(path));
    gPackStream = new PackStream(path.c_str());
    ASSERT_TRUE(gPackStream->IsOpen());
    gDemoMode = kDemoPlayback;
    OpenDemoStream();
    EXPECT_EQ(ReadWordsFromStream(8), c.want);
    // Reading stops when fewer than four bytes are left, so the 13-byte entry keeps 1 and the
    // others 0.
    EXPECT_EQ(gDemoBytesLeft, static_cast<int32_t>(c.entry.size() % 4));
    CloseDemoStream();
    EXPECT_EQ(gDemoMode, kDemoOff);
    EXPECT_EQ(gDemoBuffer, nullptr);
    delete gPackStream;
    gPackStream = nullptr;
  }
  std::remove(path.c_str());
}

class DemoGameTest : public harness::GameTest {};

TEST_F(DemoGameTest, ShippedStreamIsTheKeptInputEndingOnTheWordThatHoldsABC) {
  const std::vector<int32_t> kept = datagen::ReadDemoInputs(datagen::DemoInputsPath());
  gDemoMode = kDemoPlayback;
  OpenDemoStream();
  ASSERT_EQ(gDemoBytesLeft, static_cast<int32_t>(kept.size() * 4));
  const std::vector<int> words = ReadWordsFromStream(static_cast<int>(kept.size()) + 3);
  EXPECT_EQ(std::vector<int>(words.begin(), words.begin() + static_cast<long>(kept.size())),
            std::vector<int>(kept.begin(), kept.end()));
  const int abc = gButtonMasks.masks[kButtonA] | gButtonMasks.masks[kButtonB] | gButtonMasks.masks[kButtonC];
  EXPECT_EQ(abc, 7);
  size_t firstAbc = 0;
  while (firstAbc < words.size() && words[firstAbc] != abc) ++firstAbc;
  // The search compares whole words, so a match at the last index proves that no earlier word
  // equals exactly A, B and C together, which would end the demo early.
  EXPECT_EQ(firstAbc, kept.size() - 1) << "the last word, and only it, ends the demo";
  EXPECT_EQ(std::vector<int>(words.end() - 3, words.end()), (std::vector<int>{0, 0, 0}));
  CloseDemoStream();

  // Each stage start reads the stream afresh from its first word.
  gDemoMode = kDemoPlayback;
  OpenDemoStream();
  EXPECT_EQ(ReadWordsFromStream(1)[0], kept[0]);
  CloseDemoStream();
}

TEST_F(DemoGameTest, RecordingWritesOneWordPerLogicFrameOfTheStage) {
  harness::LogicWithoutDrawing();  // the words written alone
  harness::EnterScene(kSceneDemoRecord, kSceneTestMenu);
  // Three different words in turn, so a dropped or doubled frame shifts the recorded sequence and
  // the comparison fails.
  const InputWord pattern[3] = {kInputLeft, kInputRight | kInputUp, kInputDown};
  std::vector<int32_t> written;
  // The limit of 400 stops the loop if Escape at frame 300 does not end the scene; the assertion
  // after it then fails.
  for (int frame = 0; frame < 400 && gCurrentScene == kSceneDemoRecord; ++frame) {
    if (frame == 300) harness::PressEscape();
    harness::QueueInput({pattern[frame % 3]});
    // Sampled before the frame runs, because the frame that ends the stage can also switch the
    // mode off, and its word still counts.
    const bool recording = gDemoMode == kDemoRecording;
    harness::RunFrames(1);
    if (recording) written.push_back(gInputHeld);
  }
  harness::ReleaseEscape();
  ASSERT_NE(gCurrentScene, kSceneDemoRecord);
  EXPECT_EQ(gDemoMode, kDemoOff);
  EXPECT_GE(written.size(), 299u);
  EXPECT_EQ(ReadWords("REPLAY\\demo.rpl"), std::vector<int32_t>()) << "the name is a path, not a file name";
  EXPECT_EQ(ReadWords("REPLAY/demo.rpl"), written);
  // This global outlives the scene, so it is cleared to keep the request from reaching later
  // tests.
  gEscapeRequest = 0;
}

TEST_F(DemoGameTest, RecordingWithoutTheFolderWritesNothingAndClosesCleanly) {
  std::filesystem::remove_all(WorkFile("REPLAY"));  // the data set provides the folder: take it away
  gDemoMode = kDemoRecording;
  OpenDemoStream();
  EXPECT_EQ(gDemoFile, nullptr);
  const int word = 5;
  // With no file open the write must do nothing, and closing must still reset the mode.
  WriteDemoInput(&word);
  CloseDemoStream();
  EXPECT_EQ(gDemoMode, kDemoOff);
  struct stat info;
  EXPECT_NE(stat(WorkFile("replay").c_str(), &info), 0) << "no folder is created";
  EXPECT_NE(stat(WorkFile("REPLAY").c_str(), &info), 0) << "no folder is created";
}

}  // namespace
