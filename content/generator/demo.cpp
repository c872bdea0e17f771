// The attract demo's input: a pilot weaving across the playfield, firing all
// the while and now and then holding the main button to charge a salvo. It
// ends with the one word that holds exactly A, B and C, which stops the demo.
#include "content/generator/dataset.h"

namespace datagen {

namespace {

constexpr std::int32_t kButtonA = 0x1;
constexpr std::int32_t kUp = 0x400, kDown = 0x800, kLeft = 0x1000, kRight = 0x2000;
constexpr std::int32_t kEndWord = 0x1 | 0x2 | 0x4;  // A | B | C under the default masks
constexpr int kDemoFrames = 5400;                   // 90 seconds, well inside the stage's 12600

}  // namespace

std::vector<std::int32_t> ComposeDemoInputs() {
  std::vector<std::int32_t> words;
  words.reserve(kDemoFrames);
  std::uint32_t rng = 20261218u;
  auto next = [&](std::uint32_t n) {
    rng = rng * 1664525u + 1013904223u;
    return (rng >> 16) % n;
  };
  // A rough reckoning of the fighter's offset from the middle of the playfield,
  // so that the weaving turns back before it reaches an edge.
  int x = 0, y = 0;
  int cooldown = 0;  // stretches until the next charge may start
  while (static_cast<int>(words.size()) < kDemoFrames - 1) {
    const int length = 20 + static_cast<int>(next(70));
    int dx = static_cast<int>(next(3)) - 1, dy = static_cast<int>(next(3)) - 1;
    if (x > 60) dx = -1;
    if (x < -60) dx = 1;
    if (y > 40) dy = -1;
    if (y < -40) dy = 1;
    // About one stretch in five holds the main button to charge, then lets go.
    const bool charging = cooldown <= 0 && next(5) == 0;
    if (charging) cooldown = 2;
    for (int i = 0; i < length && static_cast<int>(words.size()) < kDemoFrames - 1; ++i) {
      std::int32_t w = 0;
      if (dx < 0) w |= kLeft;
      if (dx > 0) w |= kRight;
      if (dy < 0) w |= kDown;
      if (dy > 0) w |= kUp;
      if (charging && i < length - 4) w |= kButtonA;
      words.push_back(w);
    }
    x += dx * length / 4;
    y += dy * length / 4;
    --cooldown;
  }
  words.push_back(kEndWord);
  return words;
}

}  // namespace datagen
