// The models that actors share from the model cache, each with the most
// copies of it alive at once: the one list of them, which the game loads when
// play is first entered, the data set generator builds and the tests walk.
// Constants alone, so that the generator, which links nothing of play, reads
// it too.
#pragma once

#include <cstdint>

struct ModelPreloadEntry {
  const char* directory;  // texture directory of the model
  const char* file;       // null ends the list
  int32_t capacity;
};

// clang-format off
inline constexpr ModelPreloadEntry kModelPreloadList[] = {
    {"model\\", "model\\myship.x", 2},    {"model\\", "model\\myship2.x", 2},   {"model\\", "model\\myship3.x", 2},
    {"model\\", "model\\ebomb.x", 16},    {"model\\", "model\\jtama.x", 80},    {"model\\", "model\\zako1.x", 30},
    {"model\\", "model\\zako2.x", 30},    {"model\\", "model\\zako3.x", 20},    {"model\\", "model\\zako3_2.x", 20},
    {"model\\", "model\\zako4.x", 10},    {"model\\", "model\\hzako1.x", 30},   {"model\\", "model\\bzako1.x", 30},
    {"model\\", "model\\bzako1c.x", 30},  {"model\\", "model\\heli1.x", 30},    {"model\\", "model\\heli2.x", 30},
    {"model\\", "model\\tank2.x", 30},    {"model\\", "model\\tank2H.x", 30},   {"model\\", "model\\snake_h.x", 12},
    {"model\\", "model\\snake_b.x", 144}, {"model\\", "model\\snake_t.x", 12},  {"model\\", "model\\mboss1.x", 2},
    {"model\\", "model\\mboss2.x", 2},    {"model\\", "model\\senkan1.x", 2},   {"model\\", "model\\senkanH.x", 6},
    {"model\\", "model\\senkanH2.x", 2},  {"model\\", "model\\boss1.x", 2},     {"model\\", "model\\boss2_h.x", 2},
    {"model\\", "model\\boss2_b.x", 40},  {"model\\", "model\\boss2_t.x", 2},   {"model\\", "model\\boss3.x", 2},
    {"model\\", "model\\missile1.x", 30}, {"model\\", "model\\missile2.x", 30}, {"model\\", "model\\missile3.x", 30},
    {"model\\", "model\\tama.x", 200},    {"model\\", "model\\tama2.x", 200},   {"model\\", "model\\hahen1.x", 300},
    {"model\\", "model\\hahen2.x", 300},  {"model\\", "model\\item.x", 8},      {"model\\", "model\\laser.x", 6},
    {"model\\", "model\\iwa.x", 60},      {nullptr, nullptr, 0},
};
// clang-format on
