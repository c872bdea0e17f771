/*
 * Reduces controller and keyboard to one word of bits per logic frame and derives the held,
 * previous and newly pressed words from it. PollInput gathers the live word, takes the held word
 * from the demo stream, the replay buffer or the live input, and works out the presses last, so
 * they follow whichever source was used. Menu repeat counts on those words and therefore runs
 * after the poll. Keyboard letters pass through the button masks, so loading a new map changes
 * which bits they set.
 */
#include "engine/input/input.h"

#include <cstdio>

#include "engine/input/demo_stream.h"
#include "engine/system/error_hook.h"
#include "engine/system/frame_state.h"
#include "platform/input.h"

InputWord gInputRaw = 0;
InputWord gInputHeld = 0;
InputWord gInputPrevious = 0;
InputWord gInputPressed = 0;
int32_t gInputEnabled = 0;
int32_t gInputRepeatCount = 0;
ButtonMap gButtonMasks = {{1, 2, 4, 8, 16, 32, 64, 128}};
InputWord gReplayInputs[kReplayInputCount];
InputWord* gReplayCursor = gReplayInputs;
int32_t gReplayPlayback = 0;
DemoMode gDemoMode = kDemoOff;

plat::InputSystem* gInputSystem = nullptr;
plat::GamePad* gPadDevice = nullptr;
plat::Keyboard* gKeyboardDevice = nullptr;

namespace {

// Attempts one frame makes at acquiring a controller that has lost its input.
constexpr int kPadAcquireAttempts = 3;

RawInputSource gRawInputSource = nullptr;

const char* const kButtonReadErrors[kButtonCount] = {
    "Aボタン読み込みに失敗", "Bボタン読み込みに失敗", "Cボタン読み込みに失敗", "Xボタン読み込みに失敗",
    "Yボタン読み込みに失敗", "Zボタン読み込みに失敗", "Lボタン読み込みに失敗", "Rボタン読み込みに失敗",
};

// Acquires the controller again, retrying while the window is active, and
// tells whether it is acquired.
bool ReacquirePad() {
  // An inactive window gets one attempt; an active one gets up to three in the same frame.
  for (int attempt = 0; attempt < kPadAcquireAttempts; ++attempt) {
    if (gPadDevice->Acquire()) return true;
    if (gAppActive == 0) break;
  }
  return false;
}

InputWord ReadPadWord() {
  if (gPadDevice->Poll() != plat::InputResult::kOk) {
    // The result is not needed, since the second poll decides whether the controller can be read.
    ReacquirePad();
    // A controller that still cannot be polled gives nothing this frame.
    if (gPadDevice->Poll() != plat::InputResult::kOk) return 0;
  }
  plat::PadState state;
  const plat::InputResult result = gPadDevice->ReadState(&state);
  if (result != plat::InputResult::kOk) {
    if (result == plat::InputResult::kInputLost && gAppActive != 0) gPadDevice->Acquire();
    return 0;
  }
  InputWord word = 0;
  // Relies on the axis range set in OpenInput: x at 900 sets right, 899 sets nothing.
  if (state.x >= kPadAxisThreshold) word |= kInputRight;
  if (state.x <= -kPadAxisThreshold) word |= kInputLeft;
  if (state.y >= kPadAxisThreshold) word |= kInputDown;
  if (state.y <= -kPadAxisThreshold) word |= kInputUp;
  for (int i = 0; i < plat::kPadButtonCount; ++i) {
    // Index 9 gives 0x200; index 10 would land on kInputUp, so the count must not exceed ten.
    if ((state.buttons[i] & plat::kStateDown) != 0) word |= kInputButton1 << i;
  }
  return word;
}

InputWord ReadKeyboardWord() {
  plat::KeyStates keys;
  const plat::InputResult result = gKeyboardDevice->ReadState(&keys);
  if (result != plat::InputResult::kOk) {
    if (result == plat::InputResult::kInputLost) gKeyboardDevice->Acquire();
    return 0;
  }
  InputWord word = 0;
  const auto down = [&keys](plat::Key key) { return (keys.keys[key] & plat::kStateDown) != 0; };
  if (down(plat::kKeyRight)) word |= kInputRight;
  if (down(plat::kKeyLeft)) word |= kInputLeft;
  if (down(plat::kKeyDown)) word |= kInputDown;
  if (down(plat::kKeyUp)) word |= kInputUp;
  // Directions have fixed bits, but the letters set whatever A, B and C are mapped to: with the
  // default masks C gives 1, X gives 2 and Z gives 4.
  if (down(plat::kKeyC)) word |= gButtonMasks.masks[kButtonA];
  if (down(plat::kKeyX)) word |= gButtonMasks.masks[kButtonB];
  if (down(plat::kKeyZ)) word |= gButtonMasks.masks[kButtonC];
  return word;
}

InputWord LiveWordIfEnabled() { return (gInputEnabled & 1) != 0 ? gInputRaw : 0; }

// Play records the held word of every frame, or takes it back from the buffer
// while a replay plays. Frames past the buffer's end are neither recorded nor
// played back.
void RecordOrPlayBack() {
  if (gReplayCursor == nullptr || gReplayCursor >= gReplayInputs + kReplayInputCount) return;
  if (gReplayPlayback == 0) {
    *gReplayCursor = gInputHeld;
  } else {
    gInputHeld = *gReplayCursor;
  }
  // Both modes advance the cursor and nothing here rewinds it, so it must be set back to the start
  // before a new recording or playback.
  ++gReplayCursor;
}

}  // namespace

void SetRawInputSource(RawInputSource source) { gRawInputSource = source; }

int OpenInput() {
  gInputSystem = plat::InputSystem::Create();
  if (gInputSystem == nullptr) return 0;

  gPadDevice = gInputSystem->OpenFirstPad();
  if (gPadDevice != nullptr) {
    // The controller is optional, so one that refuses the range or cannot be acquired is dropped
    // and input goes on with the keyboard alone.
    if (!gPadDevice->SetAxisRange(-1000, 1000) || !gPadDevice->Acquire()) {
      delete gPadDevice;
      gPadDevice = nullptr;
    }
  }

  gKeyboardDevice = gInputSystem->CreateKeyboard();
  // Failing here leaves the input system and any controller allocated until CloseInput releases
  // them.
  if (gKeyboardDevice == nullptr) return 0;
  gKeyboardDevice->Acquire();

  gInputHeld = 0;
  gInputPrevious = 0;
  gInputPressed = 0;
  gInputEnabled = 0;
  LoadButtonMap();
  return 1;
}

int CloseInput() {
  gInputEnabled = 0;
  // Both devices are released before the input system that created them.
  if (gKeyboardDevice != nullptr) gKeyboardDevice->Unacquire();
  if (gPadDevice != nullptr) gPadDevice->Unacquire();
  delete gKeyboardDevice;
  gKeyboardDevice = nullptr;
  delete gPadDevice;
  gPadDevice = nullptr;
  delete gInputSystem;
  gInputSystem = nullptr;
  return 1;
}

void PollInput() {
  gInputRaw = 0;
  if (gRawInputSource != nullptr) {
    gInputRaw = gRawInputSource();
  } else {
    if (gPadDevice != nullptr) gInputRaw |= ReadPadWord();
    if (gKeyboardDevice != nullptr) gInputRaw |= ReadKeyboardWord();
  }

  // Saved before the switch overwrites the held word; otherwise no press could be detected.
  gInputPrevious = gInputHeld;
  switch (gDemoMode) {
    case kDemoPlayback: {
      int word = 0;
      ReadDemoInput(&word);
      // Playback ignores gInputEnabled, and gInputRaw still carries the live word.
      gInputHeld = word;
      break;
    }
    case kDemoRecording:
      gInputHeld = LiveWordIfEnabled();
      WriteDemoInput(&gInputHeld);
      break;
    case kDemoOff:
    default:
      gInputHeld = LiveWordIfEnabled();
      if (gCurrentScene == kScenePlay) RecordOrPlayBack();
      break;
  }
  // Previous 0x1 and held 0x5 give ~0x1 & 0x5 = 0x4: only the new bit counts as pressed.
  gInputPressed = ~gInputPrevious & gInputHeld;
}

void AfterPollInput() {}

void ResetInputRepeat() { gInputRepeatCount = 0; }

InputWord GetRepeatedInput(int /*set*/, int delay, int interval) {
  // Counts calls, so it expects one per frame; any change of the word restarts the count. With
  // delay 30 and interval 8, the thirtieth unchanged frame returns the held word and drops the
  // count to 22, and eight frames later it reaches 30 again.
  if (gInputHeld != 0 && gInputHeld == gInputPrevious) {
    gInputRepeatCount += 1;
    if (gInputRepeatCount >= delay) {
      gInputRepeatCount -= interval;
      return gInputHeld;
    }
  } else {
    gInputRepeatCount = 0;
  }
  return gInputPressed;
}

void SetDefaultButtonMasks() {
  for (int i = 0; i < kButtonCount; ++i) gButtonMasks.masks[i] = 1 << i;
}

InputWord ButtonsAbcMask() {
  return gButtonMasks.masks[kButtonA] | gButtonMasks.masks[kButtonB] | gButtonMasks.masks[kButtonC];
}

void UseDefaultsUnlessMenusWork() {
  const int32_t* m = gButtonMasks.masks;
  // Only A, B and C are tested; the other five masks may stay zero.
  if (m[kButtonA] == 0 || m[kButtonB] == 0 || m[kButtonC] == 0) SetDefaultButtonMasks();
}

void ReadButtonMaskFile(std::FILE* file) {
  for (int i = 0; i < kButtonCount; ++i) {
    unsigned char bytes[4];
    const size_t count = std::fread(bytes, sizeof bytes, 1, file);
    if (count != 1) {
      SetUnreadFileAside(kButtonFileName, DescribeShortRead(file, 4 * kButtonCount), static_cast<int>(count),
                         kButtonReadErrors[i]);
      // Earlier masks may already have come from the file, so all eight are reset rather than left
      // as a mixture.
      SetDefaultButtonMasks();
      return;
    }
    // Assembled byte by byte so the result does not depend on the machine's byte order: 00 02 00
    // 00 becomes 0x200.
    gButtonMasks.masks[i] =
        static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  }
  UseDefaultsUnlessMenusWork();
}

void LoadButtonMap() {
  std::FILE* file = OpenFileToLoad(kButtonFileName);
  if (file == nullptr) return;
  ReadButtonMaskFile(file);
  std::fclose(file);
  // The old words were built with the previous masks. After clearing, a key still down counts as
  // newly pressed at the next poll.
  gInputHeld = 0;
  gInputPrevious = 0;
  gInputPressed = 0;
}
