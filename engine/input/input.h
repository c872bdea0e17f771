// The input words: once per logic frame the keyboard and the first game
// controller become one word of button bits; the play scene records it into
// the replay buffer or takes it back from there, the attract demo takes it
// from the demo stream. Logical buttons are masks within the word.
#pragma once

#include <cstdint>
#include <cstdio>

namespace plat {
class InputSystem;
class Keyboard;
class GamePad;
}  // namespace plat

using InputWord = int32_t;

// Bits of an input word. Controller buttons 1 to 10 are bits 0x1 .. 0x200
// (bit i for button i + 1); button 10 serves as Start in menus.
constexpr InputWord kInputButton1 = 0x1;
constexpr InputWord kInputButton10 = 0x200;
constexpr InputWord kInputUp = 0x400;
constexpr InputWord kInputDown = 0x800;
constexpr InputWord kInputLeft = 0x1000;
constexpr InputWord kInputRight = 0x2000;

// A controller axis at or beyond this value (of -1000..1000) counts as a direction.
constexpr int32_t kPadAxisThreshold = 900;

// The logical buttons, in the order of the key-bindings file and the replay file.
enum LogicalButton : int32_t {
  kButtonA = 0,
  kButtonB = 1,
  kButtonC = 2,
  kButtonX = 3,
  kButtonY = 4,
  kButtonZ = 5,
  kButtonL = 6,
  kButtonR = 7,
  kButtonCount = 8,
};

// Eight masks A, B, C, X, Y, Z, L, R; a logical button is down when
// (word & mask) != 0. A mask may hold any bits.
struct ButtonMap {
  int32_t masks[kButtonCount];
};

enum DemoMode : int32_t {
  kDemoOff = 0,
  kDemoPlayback = 1,
  kDemoRecording = 2,
};

constexpr int32_t kReplayInputCount = 100000;  // 27 min 46 s at 60 frames a second

extern InputWord gInputRaw;        // the live word of this frame, before any substitution
extern InputWord gInputHeld;       // the word the game uses this frame
extern InputWord gInputPrevious;   // gInputHeld of the previous frame
extern InputWord gInputPressed;    // bits newly down this frame
extern int32_t gInputEnabled;      // bit 0 clear: the live word counts as 0
extern int32_t gInputRepeatCount;  // frame counter of the auto-repeat
extern ButtonMap gButtonMasks;
extern InputWord gReplayInputs[kReplayInputCount];
extern InputWord* gReplayCursor;  // next word of gReplayInputs
extern int32_t gReplayPlayback;   // 1 while a saved replay is being played
extern DemoMode gDemoMode;

extern plat::InputSystem* gInputSystem;
extern plat::GamePad* gPadDevice;
extern plat::Keyboard* gKeyboardDevice;

// 1 when the input system and the keyboard are ready (the controller is
// optional), else 0.
int OpenInput();
// Releases the devices; returns 1. Harmless when called twice.
int CloseInput();
// Once per logic frame, before the scene runs.
void PollInput();
// Per-frame hook called right after PollInput; does nothing.
void AfterPollInput();
void ResetInputRepeat();
// The menu input with auto-repeat: newly pressed bits, or every held bit again
// `delay` frames after a press and then every `interval` frames while the word
// stays unchanged. Callers pass set 0.
InputWord GetRepeatedInput(int set, int delay, int interval);
// The key-bindings file: the eight masks A to R, int32 little-endian.
constexpr char kButtonFileName[] = "button.dat";
// Reads button.dat into gButtonMasks: missing, the masks stay; short, the
// defaults. A file that is there but cannot be opened leaves the masks too;
// it is set aside as a short one is (SetUnreadFileAside, error_hook.h).
void LoadButtonMap();
// Reads the eight masks from an open button.dat into gButtonMasks; at the
// first short read the file is said and set aside and the defaults are set,
// as they are for masks that leave A, B or C without a bit.
void ReadButtonMaskFile(std::FILE* file);
// Sets the masks 1, 2, 4, ..., 128 (controller buttons 1 to 8).
void SetDefaultButtonMasks();
// The masks of the main buttons A, B and C together: any of them pressed skips
// a screen or opens a menu; the three held at once end a demo.
InputWord ButtonsAbcMask();
// Masks read from a file that leave A, B or C without a bit would lock the
// menus (nothing could reach the Button screen): such a map becomes the
// defaults.
void UseDefaultsUnlessMenusWork();

// Where the live word comes from in tests: while a source is set, PollInput
// takes gInputRaw from it instead of reading the devices. nullptr restores the
// devices.
using RawInputSource = InputWord (*)();
void SetRawInputSource(RawInputSource source);
