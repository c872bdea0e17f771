/*
 * Reads the first usable joystick and a fixed set of keys through SDL, reporting them as byte
 * states and scaled axes. InputSystem starts the SDL subsystems and makes the devices, which begin
 * unacquired and refuse to read until Acquire. A pad is polled and then read: Poll refreshes SDL's
 * joystick state, ReadState copies it out, and either drops the acquisition when the controller is
 * gone. Keyboard reads take SDL's own key table, which moves on only as events are pumped, unless
 * test states are set.
 */
#include "platform/input.h"

#include <SDL.h>

#include <cstring>

namespace plat {

namespace {

bool gHaveTestKeys = false;
KeyStates gTestKeys{};

SDL_Joystick* AsJoystick(void* p) { return static_cast<SDL_Joystick*>(p); }

}  // namespace

InputSystem* InputSystem::Create() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0) return nullptr;
  return new InputSystem();
}

InputSystem::~InputSystem() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS); }

GamePad* InputSystem::OpenFirstPad() {
  SDL_JoystickUpdate();
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    SDL_Joystick* joystick = SDL_JoystickOpen(i);
    if (joystick == nullptr) continue;
    // SDL reports a failed query as a negative count; such a device is closed and the next one
    // tried.
    if (SDL_JoystickNumAxes(joystick) < 0 || SDL_JoystickNumButtons(joystick) < 0) {
      SDL_JoystickClose(joystick);
      continue;
    }
    // The GamePad takes over the open handle and closes it in its destructor.
    return new GamePad(joystick);
  }
  return nullptr;
}

Keyboard* InputSystem::CreateKeyboard() { return new Keyboard(); }

GamePad::~GamePad() { SDL_JoystickClose(AsJoystick(joystick_)); }

bool GamePad::SetAxisRange(int32_t min, int32_t max) {
  if (min >= max) return false;
  axisMin_ = min;
  axisMax_ = max;
  return true;
}

bool GamePad::Acquire() {
  if (!SDL_JoystickGetAttached(AsJoystick(joystick_))) return false;
  acquired_ = true;
  return true;
}

void GamePad::Unacquire() { acquired_ = false; }

InputResult GamePad::Poll() {
  if (!acquired_) return InputResult::kInputLost;
  SDL_JoystickUpdate();
  if (!SDL_JoystickGetAttached(AsJoystick(joystick_))) {
    acquired_ = false;
    return InputResult::kInputLost;
  }
  return InputResult::kOk;
}

// Does not update SDL itself, so without a Poll or event pumping beforehand it returns old values.
// `out` is left untouched when the input is lost.
InputResult GamePad::ReadState(PadState* out) {
  if (!acquired_) return InputResult::kInputLost;
  SDL_Joystick* joystick = AsJoystick(joystick_);
  if (!SDL_JoystickGetAttached(joystick)) {
    acquired_ = false;
    return InputResult::kInputLost;
  }
  std::memset(out, 0, sizeof *out);
  const int axes = SDL_JoystickNumAxes(joystick);
  // An axis the controller lacks rests at the centre.
  out->x = axes > 0 ? ScalePadAxis(SDL_JoystickGetAxis(joystick, 0), axisMin_, axisMax_)
                    : ScalePadAxis(0, axisMin_, axisMax_);
  out->y = axes > 1 ? ScalePadAxis(SDL_JoystickGetAxis(joystick, 1), axisMin_, axisMax_)
                    : ScalePadAxis(0, axisMin_, axisMax_);
  const int buttons = SDL_JoystickNumButtons(joystick);
  for (int i = 0; i < kPadButtonCount && i < buttons; ++i) {
    out->buttons[i] = SDL_JoystickGetButton(joystick, i) ? kStateDown : 0;
  }
  return InputResult::kOk;
}

int32_t ScalePadAxis(int32_t raw, int32_t min, int32_t max) {
  if (raw < -32768) raw = -32768;
  if (raw > 32767) raw = 32767;
  // 64 bits, since max - min can exceed an int32_t, as can the product below.
  const int64_t span = static_cast<int64_t>(max) - min;
  // Adding 32767, half the divisor, rounds to nearest. For -1000..1000, raw 0 gives 65568767 /
  // 65535 = 1000, hence 0; raw 32767 gives 2000, hence 1000.
  return static_cast<int32_t>(min + ((static_cast<int64_t>(raw) + 32768) * span + 32767) / 65535);
}

bool Keyboard::Acquire() {
  acquired_ = true;
  return true;
}

void Keyboard::Unacquire() { acquired_ = false; }

InputResult Keyboard::ReadState(KeyStates* out) {
  if (!acquired_) return InputResult::kInputLost;
  // Test states come after the acquired check, so a test must acquire the keyboard too.
  if (gHaveTestKeys) {
    *out = gTestKeys;
    return InputResult::kOk;
  }
  std::memset(out, 0, sizeof *out);
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  if (keys == nullptr) return InputResult::kOk;
  // In the order of the Key enum, whose values index both this table and out->keys.
  static const SDL_Scancode kScancodes[kKeyCount] = {
      SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
      SDL_SCANCODE_C,  SDL_SCANCODE_X,    SDL_SCANCODE_Z,
  };
  for (int i = 0; i < kKeyCount; ++i) {
    if (kScancodes[i] < count && keys[kScancodes[i]]) out->keys[i] = kStateDown;
  }
  return InputResult::kOk;
}

// The states are copied, so the caller's struct need not outlive the call.
void SetKeyStatesForTest(const KeyStates* states) {
  gHaveTestKeys = states != nullptr;
  if (states != nullptr) gTestKeys = *states;
}

}  // namespace plat
