// The input poll: the word built from the keyboard and a controller, the
// enable bit, replay recording and playback, the menus' auto-repeat and the
// key-bindings file.
#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/input.h"

namespace {

// Bridge between a test and the poll: the test pushes at the back and NextScriptedWord pops from
// the front, so words reach PollInput in the order they were pushed.
std::deque<InputWord> gScriptedWords;

// An empty queue reads as 0, the same as no button down, so a poll without a scripted word is a
// release rather than an error.
InputWord NextScriptedWord() {
  if (gScriptedWords.empty()) return 0;
  const InputWord word = gScriptedWords.front();
  gScriptedWords.pop_front();
  return word;
}

// Resets the input globals to their start state and feeds scripted words.
class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    gInputRaw = gInputHeld = gInputPrevious = gInputPressed = 0;
    gInputEnabled = 1;
    gInputRepeatCount = 0;
    gReplayPlayback = 0;
    gDemoMode = kDemoOff;
    gCurrentScene = kSceneTitle;
    gReplayCursor = gReplayInputs;
    // Words recorded by an earlier test would otherwise still be in the buffer and could satisfy a
    // playback check by accident.
    for (InputWord& word : gReplayInputs) word = 0;
    SetDefaultButtonMasks();
    gScriptedWords.clear();
    SetRawInputSource(NextScriptedWord);
  }
  void TearDown() override { SetRawInputSource(nullptr); }

  // Queues one live word and runs one poll. It returns the held word, not the raw one, so the
  // result already reflects the enable bit, replay playback and demo playback; tests that want the
  // live word read gInputRaw.
  static InputWord Poll(InputWord live) {
    gScriptedWords.push_back(live);
    PollInput();
    return gInputHeld;
  }
};

// The raw SDL value that the controller layer scales to `scaled` of -1000..1000.
int16_t RawAxisFor(int32_t scaled) {
  // Tries raw values upwards and returns the lowest that scales to the wanted one. The counter is
  // 32 bits wide because a 16-bit one could never pass 32767 and the loop would not end.
  for (int32_t raw = -32768; raw <= 32767; ++raw) {
    if (plat::ScalePadAxis(raw, -1000, 1000) == scaled) return static_cast<int16_t>(raw);
  }
  // ADD_FAILURE marks the test as failed without returning, which a fatal assertion could not do
  // in a function that returns a value.
  ADD_FAILURE() << "no raw value scales to " << scaled;
  return 0;
}

// A virtual controller with two axes and ten buttons, opened by OpenInput.
class DeviceInputTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // Takes back the scripted source that InputTest::SetUp installed, so that PollInput reads the
    // devices.
    SetRawInputSource(nullptr);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    // The virtual controller has to exist before OpenInput runs, because OpenInput is what finds
    // and opens it.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 10, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_EQ(OpenInput(), 1);
    ASSERT_NE(gPadDevice, nullptr);
    ASSERT_NE(gKeyboardDevice, nullptr);
    // SDL finds a joystick by instance id only while it is open, so this lookup must follow
    // OpenInput. The pointer is borrowed: the fixture does not close it, and it must not be used
    // after CloseInput.
    joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick_, nullptr);
    virtualIndex_ = index;
    // Set again because OpenInput can change the flag that InputTest::SetUp had set; the last test
    // of ButtonMapFileTest sees it at 0 after OpenInput.
    gInputEnabled = 1;
  }
  void TearDown() override {
    // The key states given to the poll are a local of the test body, which is gone by now, so the
    // override is dropped before anything else happens.
    plat::SetKeyStatesForTest(nullptr);
    // Input is closed while its controller still exists; only then is the virtual device detached
    // and the joystick subsystem shut down.
    CloseInput();
    if (virtualIndex_ >= 0) SDL_JoystickDetachVirtual(virtualIndex_);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    InputTest::TearDown();
  }

  // Takes axes in the scaled range -1000..1000 and buttons numbered from 1, so button 8 is SDL
  // button 7. The whole state is replaced: buttons not listed are released, and nothing carries
  // over from the previous call. The values show in gInputRaw after the next poll.
  void SetPad(int32_t x, int32_t y, std::vector<int> buttons) {
    SDL_JoystickSetVirtualAxis(joystick_, 0, RawAxisFor(x));
    SDL_JoystickSetVirtualAxis(joystick_, 1, RawAxisFor(y));
    for (int b = 0; b < 10; ++b) SDL_JoystickSetVirtualButton(joystick_, b, 0);
    for (int b : buttons) SDL_JoystickSetVirtualButton(joystick_, b - 1, 1);
  }

  SDL_Joystick* joystick_ = nullptr;
  int virtualIndex_ = -1;
};

TEST_F(DeviceInputTest, ControllerAxesAndButtonsBecomeTheWord) {
  struct Case {
    int32_t x, y;
    std::vector<int> buttons;
    InputWord expected;
  };
  // An axis counts as a direction from 900 in either sense: 899 gives nothing, 900 gives the bit.
  // Negative y is up. Button n sets bit n - 1, so 8, 9 and 10 give 0x80, 0x100 and 0x200.
  const Case cases[] = {
      {0, 0, {}, 0},
      {899, 899, {}, 0},
      {-899, -899, {}, 0},
      {900, 0, {}, kInputRight},
      {-900, 0, {}, kInputLeft},
      {0, 900, {}, kInputDown},
      {0, -900, {}, kInputUp},
      {1000, -1000, {}, kInputRight | kInputUp},
      {0, 0, {1}, 0x1},
      {0, 0, {8, 9, 10}, 0x80 | 0x100 | 0x200},
  };
  for (const Case& c : cases) {
    SetPad(c.x, c.y, c.buttons);
    PollInput();
    EXPECT_EQ(gInputRaw, c.expected) << "x " << c.x << " y " << c.y;
  }
}

TEST_F(DeviceInputTest, KeysOrWithTheControllerAndFollowTheMasks) {
  plat::KeyStates keys{};
  keys.keys[plat::kKeyC] = plat::kStateDown;
  keys.keys[plat::kKeyLeft] = plat::kStateDown;
  plat::SetKeyStatesForTest(&keys);
  SetPad(0, 900, {2});
  PollInput();
  // Key C with the default masks is controller button 1.
  EXPECT_EQ(gInputRaw, 0x1 | 0x2 | kInputLeft | kInputDown);

  // A mask may hold several bits: 0x30 sets two with one key. With C, X and Z down together and
  // the controller at rest, the three masks must add up to 0x138 beside the two arrow bits.
  gButtonMasks.masks[kButtonA] = 0x30;
  gButtonMasks.masks[kButtonB] = 0x100;
  gButtonMasks.masks[kButtonC] = 0x8;
  keys = {};
  keys.keys[plat::kKeyC] = keys.keys[plat::kKeyX] = keys.keys[plat::kKeyZ] = plat::kStateDown;
  keys.keys[plat::kKeyUp] = keys.keys[plat::kKeyRight] = plat::kStateDown;
  plat::SetKeyStatesForTest(&keys);
  SetPad(0, 0, {});
  PollInput();
  EXPECT_EQ(gInputRaw, 0x30 | 0x100 | 0x8 | kInputUp | kInputRight);
}

TEST_F(DeviceInputTest, AnUnacquiredControllerIsAcquiredAgainAtThePoll) {
  SetPad(900, 0, {});
  gPadDevice->Unacquire();
  gAppActive = 1;
  PollInput();
  EXPECT_EQ(gInputRaw, kInputRight);
  // InputTest::SetUp does not reset gAppActive, so the test puts it back itself.
  gAppActive = 0;
}

// TearDown calls CloseInput once more after this test, so closing has to tolerate having no
// devices there as well.
TEST_F(DeviceInputTest, CloseIsHarmlessTwice) {
  EXPECT_EQ(CloseInput(), 1);
  EXPECT_EQ(CloseInput(), 1);
  EXPECT_EQ(gPadDevice, nullptr);
  EXPECT_EQ(gKeyboardDevice, nullptr);
  EXPECT_EQ(gInputSystem, nullptr);
  EXPECT_EQ(gInputEnabled, 0);
  PollInput();  // no devices: nothing read
  EXPECT_EQ(gInputRaw, 0);
}

TEST_F(InputTest, DisabledInputCountsAsNothingButTheRawWordShows) {
  gInputEnabled = 0;
  Poll(0x3);
  EXPECT_EQ(gInputRaw, 0x3);
  EXPECT_EQ(gInputHeld, 0);
  EXPECT_EQ(gInputPressed, 0);
  gInputEnabled = 2;  // only bit 0 counts
  Poll(0x3);
  EXPECT_EQ(gInputHeld, 0);
  gInputEnabled = 1;
  Poll(0x3);
  EXPECT_EQ(gInputHeld, 0x3);
  EXPECT_EQ(gInputPressed, 0x3);
  // Pressed holds the bits that are new since the last poll: 0x7 held now without 0x3 held before
  // leaves 0x4.
  Poll(0x7);
  EXPECT_EQ(gInputPrevious, 0x3);
  EXPECT_EQ(gInputPressed, 0x4);
}

TEST_F(InputTest, PlayRecordsEveryHeldWordAndPlaybackReturnsThem) {
  // The 0 in the middle checks that a frame with nothing held takes a slot too; without it,
  // playback would run ahead of the recording.
  const InputWord run[] = {0x1, 0x401, 0, 0x2002};
  gCurrentScene = kScenePlay;
  for (InputWord word : run) Poll(word);
  EXPECT_EQ(gReplayCursor, gReplayInputs + 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gReplayInputs[i], run[i]);

  // Played back even while input is disabled, whatever the live word is.
  gReplayCursor = gReplayInputs;
  gReplayPlayback = 1;
  gInputEnabled = 0;
  for (InputWord word : run) {
    // The live word 0x200 shares no bit with the recorded words, so any leak of it into the held
    // word would show.
    EXPECT_EQ(Poll(0x200), word);
  }
  // Pressed is worked out from the played back words: the third was 0, so both bits of 0x2002 are
  // new.
  EXPECT_EQ(gInputPressed, 0x2002);

  // Outside play the buffer is neither written nor read.
  gReplayPlayback = 0;
  gInputEnabled = 1;
  gCurrentScene = kSceneDemoPlay;
  gReplayCursor = gReplayInputs;
  EXPECT_EQ(Poll(0x8), 0x8);
  EXPECT_EQ(gReplayCursor, gReplayInputs);
  EXPECT_EQ(gReplayInputs[0], 0x1);
}

TEST_F(InputTest, FramesPastTheBufferEndAreNeitherRecordedNorPlayedBack) {
  gCurrentScene = kScenePlay;
  // One free slot is left: 0x10 fills it, while 0x20 and 0x40 must leave the cursor at the end and
  // still reach gInputHeld.
  gReplayCursor = gReplayInputs + kReplayInputCount - 1;
  Poll(0x10);
  EXPECT_EQ(gReplayInputs[kReplayInputCount - 1], 0x10);
  Poll(0x20);
  Poll(0x40);
  EXPECT_EQ(gReplayCursor, gReplayInputs + kReplayInputCount);
  EXPECT_EQ(gInputHeld, 0x40);

  gReplayPlayback = 1;
  // Differs from the recorded 0x10 and from the live 0x1, so the result shows which source was
  // used. Once the buffer is used up, the next poll falls back to the live word.
  gReplayInputs[kReplayInputCount - 1] = 0x4;
  gReplayCursor = gReplayInputs + kReplayInputCount - 1;
  EXPECT_EQ(Poll(0x1), 0x4);
  EXPECT_EQ(Poll(0x1), 0x1);
  EXPECT_EQ(gReplayCursor, gReplayInputs + kReplayInputCount);
}

TEST_F(InputTest, DemoPlaybackIgnoresTheLiveWordAndRecordingKeepsTheReplayBuffer) {
  gCurrentScene = kSceneDemoPlay;
  gDemoMode = kDemoPlayback;
  // Demo playback suppresses the live word even with input enabled, though gInputRaw still shows
  // it. Recording, below, passes the live word on and obeys the enable bit.
  EXPECT_EQ(Poll(0x3), 0);
  EXPECT_EQ(gInputRaw, 0x3);

  gCurrentScene = kSceneDemoRecord;
  gDemoMode = kDemoRecording;
  EXPECT_EQ(Poll(0x5), 0x5);
  gInputEnabled = 0;
  EXPECT_EQ(Poll(0x5), 0);
  EXPECT_EQ(gReplayCursor, gReplayInputs);
}

// Frames (counted from the press at frame 0) on which GetRepeatedInput gives a
// non-zero word while a button stays held.
std::vector<int> RepeatFrames(int delay, int interval, int frames) {
  // The button must be up before the first frame, otherwise frame 0 is not a new press and the
  // counts shift.
  std::vector<int> hits;
  for (int frame = 0; frame < frames; ++frame) {
    gScriptedWords.push_back(0x2);
    PollInput();
    if (GetRepeatedInput(0, delay, interval) != 0) hits.push_back(frame);
  }
  return hits;
}

TEST_F(InputTest, HeldButtonsRepeatAfterTheDelayThenEveryInterval) {
  // Repeats fall at 40 + 6n, and 58 is the last of the 59 frames. The second run gives 20 + 3n up
  // to 29. The poll of 0 between them releases the button, so the second run starts with a new
  // press.
  EXPECT_EQ(RepeatFrames(40, 6, 59), (std::vector<int>{0, 40, 46, 52, 58}));
  Poll(0);
  EXPECT_EQ(GetRepeatedInput(0, 40, 6), 0);
  EXPECT_EQ(RepeatFrames(20, 3, 30), (std::vector<int>{0, 20, 23, 26, 29}));
}

TEST_F(InputTest, ASecondButtonRestartsTheRepeatCount) {
  for (int frame = 0; frame < 30; ++frame) {
    Poll(0x2);
    GetRepeatedInput(0, 40, 6);
  }
  // The second button is a new press: only it is reported, then all held
  // bits repeat 40 frames later, not 10.
  Poll(0x6);
  EXPECT_EQ(GetRepeatedInput(0, 40, 6), 0x4);
  std::vector<int> hits;
  // Frame 0 is the poll above that added 0x4. The 46 frames cover the first repeat at 40 and the
  // next at 46, and both report 0x6.
  for (int frame = 1; frame <= 46; ++frame) {
    Poll(0x6);
    const InputWord word = GetRepeatedInput(0, 40, 6);
    if (word != 0) {
      EXPECT_EQ(word, 0x6);
      hits.push_back(frame);
    }
  }
  EXPECT_EQ(hits, (std::vector<int>{40, 46}));
}

// Runs LoadButtonMap in a fresh directory holding `bytes` as button.dat (none when null).
class ButtonMapFileTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    old_ = std::filesystem::current_path();
    // The process id and the test name keep test runs at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("korvan-buttons-" + std::to_string(getpid()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    // WriteFile opens button.dat by a relative name, so the working directory decides which file
    // is used.
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the directory before deleting it, so the process does not stand in a removed
    // directory when the next test asks for its current path.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    InputTest::TearDown();
  }
  // Writes each mask as four bytes, lowest first, whatever the host's byte order: 0x200 becomes 00
  // 02 00 00. Opening with "wb" empties an existing file, so a test can call this repeatedly.
  static void WriteFile(const std::vector<int32_t>& masks) {
    std::FILE* f = std::fopen("button.dat", "wb");
    ASSERT_NE(f, nullptr);
    for (int32_t mask : masks) {
      const unsigned char b[4] = {static_cast<unsigned char>(mask), static_cast<unsigned char>(mask >> 8),
                                  static_cast<unsigned char>(mask >> 16), static_cast<unsigned char>(mask >> 24)};
      std::fwrite(b, 4, 1, f);
    }
    std::fclose(f);
  }
  static std::vector<int32_t> Masks() { return {std::begin(gButtonMasks.masks), std::end(gButtonMasks.masks)}; }

  std::filesystem::path old_, dir_;
};

const std::vector<int32_t> kDefaults = {1, 2, 4, 8, 16, 32, 64, 128};
// Differs from the defaults in its first four masks, so kept, loaded and default masks can be told
// apart. The first three belong to A, B and C.
const std::vector<int32_t> kCustom = {0x200, 0x1, 0x3, 0x400, 0x10, 0x20, 0x40, 0x80};

TEST_F(ButtonMapFileTest, AWholeFileReplacesTheMasks) {
  WriteFile(kCustom);
  gInputHeld = gInputPrevious = gInputPressed = 0x7;
  LoadButtonMap();
  EXPECT_EQ(Masks(), kCustom);
  // A successful load also clears these words, so bits built with the old masks do not carry over.
  // A missing file, in the next test, leaves the held word alone.
  EXPECT_EQ(gInputHeld, 0);
  EXPECT_EQ(gInputPrevious, 0);
  EXPECT_EQ(gInputPressed, 0);
}

TEST_F(ButtonMapFileTest, AMissingFileLeavesTheMasks) {
  for (int i = 0; i < kButtonCount; ++i) gButtonMasks.masks[i] = kCustom[i];
  gInputHeld = 0x7;
  LoadButtonMap();
  EXPECT_EQ(Masks(), kCustom);
  EXPECT_EQ(gInputHeld, 0x7);
}

TEST_F(ButtonMapFileTest, AShortFileGivesTheDefaultsNotThePartRead) {
  // Three of the eight masks. Starting from kCustom separates the possible results: untouched
  // masks, three new ones followed by old ones, or the defaults.
  WriteFile({0x200, 0x100, 0x80});  // 12 bytes
  for (int i = 0; i < kButtonCount; ++i) gButtonMasks.masks[i] = kCustom[i];
  LoadButtonMap();
  EXPECT_EQ(Masks(), kDefaults);
}

TEST_F(ButtonMapFileTest, MasksThatLeaveABOrCWithoutABitGiveTheDefaults) {
  const std::vector<int32_t> zeros(8, 0);
  const std::vector<int32_t> noA = {0, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80};
  const std::vector<int32_t> noB = {0x200, 0, 0x3, 0x400, 0x10, 0x20, 0x40, 0x80};
  const std::vector<int32_t> noC = {0x200, 0x1, 0, 0x400, 0x10, 0x20, 0x40, 0x80};
  // X to R may be left without a bit: the menus need only A, B and C.
  const std::vector<int32_t> onlyABC = {0x200, 0x1, 0x3, 0, 0, 0, 0, 0};
  const struct {
    const char* what;
    std::vector<int32_t> file, want;
  } cases[] = {{"all zero", zeros, kDefaults},
               {"no A", noA, kDefaults},
               {"no B", noB, kDefaults},
               {"no C", noC, kDefaults},
               {"only A, B and C", onlyABC, onlyABC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.file);
    // Put back for each case, because the case before leaves the defaults and a load that did
    // nothing would then pass.
    for (int i = 0; i < kButtonCount; ++i) gButtonMasks.masks[i] = kCustom[i];
    LoadButtonMap();
    EXPECT_EQ(Masks(), c.want);
  }
}

TEST_F(ButtonMapFileTest, OpenInputLoadsTheBindingsWithoutAController) {
  WriteFile(kCustom);
  SetRawInputSource(nullptr);
  ASSERT_EQ(OpenInput(), 1);
  // With no virtual controller attached, OpenInput still succeeds and loads button.dat, but the
  // flag that SetUp had set to 1 ends at 0.
  EXPECT_EQ(gInputEnabled, 0);
  EXPECT_EQ(Masks(), kCustom);
  // ButtonMapFileTest::TearDown does not close input, so the test does.
  CloseInput();
}

}  // namespace
