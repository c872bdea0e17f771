// The keyboard keys the game reads and the first game controller. Devices are
// acquired while the main window has the focus; an unacquired device reports
// its input lost until it is acquired again.
#pragma once

#include <cstdint>

namespace plat {

enum class InputResult {
  kOk,
  kInputLost,  // not acquired, or the device went away: acquire again
  kFailed,
};

// The keys the game reads. Esc reaches the game through the window's key messages.
enum Key : int32_t {
  kKeyUp,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kKeyC,
  kKeyX,
  kKeyZ,
  kKeyCount,
};

constexpr uint8_t kStateDown = 0x80;  // bit of a key or button state byte that means "down"

struct KeyStates {
  uint8_t keys[kKeyCount];  // kStateDown when down
};

constexpr int32_t kPadButtonCount = 10;

struct PadState {
  int32_t x;  // within the range set by SetAxisRange
  int32_t y;
  uint8_t buttons[kPadButtonCount];  // kStateDown when pressed
};

class GamePad;
class Keyboard;

// The input service; one per program.
class InputSystem {
 public:
  // nullptr when the controller service cannot start.
  static InputSystem* Create();
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // The first attached controller whose capabilities can be read, or nullptr.
  GamePad* OpenFirstPad();
  // The system keyboard, or nullptr.
  Keyboard* CreateKeyboard();

 private:
  InputSystem() = default;
};

class GamePad {
 public:
  ~GamePad();
  GamePad(const GamePad&) = delete;
  GamePad& operator=(const GamePad&) = delete;

  // Range the two axes are scaled to; false when min >= max.
  bool SetAxisRange(int32_t min, int32_t max);
  bool Acquire();
  void Unacquire();
  // Brings the device's state up to date.
  InputResult Poll();
  InputResult ReadState(PadState* out);

 private:
  friend class InputSystem;
  explicit GamePad(void* joystick) : joystick_(joystick) {}
  void* joystick_;
  bool acquired_ = false;
  int32_t axisMin_ = -32768;
  int32_t axisMax_ = 32767;
};

class Keyboard {
 public:
  bool Acquire();
  void Unacquire();
  InputResult ReadState(KeyStates* out);

 private:
  friend class InputSystem;
  Keyboard() = default;
  bool acquired_ = false;
};

// A raw controller axis value (-32768..32767) scaled linearly onto min..max,
// rounded to the nearest step; the ends map onto the ends.
int32_t ScalePadAxis(int32_t raw, int32_t min, int32_t max);

// Tests: while set, every keyboard reads these states instead of the real keys.
// nullptr returns to the real keyboard.
void SetKeyStatesForTest(const KeyStates* states);

}  // namespace plat
