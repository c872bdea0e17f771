// The text queue.
#pragma once

#include <cstdint>

class TextQueue {
 public:
  void QueueText(const char* text, uint16_t length, int16_t x, int16_t y, uint8_t r, uint8_t g,
                 uint8_t b, uint8_t spacing, uint8_t alpha, float scaleX, float scaleY,
                 uint8_t layer, uint8_t fixedPitch, uint8_t dimLeadingZeros);
  void FlushTextQueue();
};

extern TextQueue* gTextQueue;

int16_t MeasureText(const char* text, uint16_t length, uint8_t spacing, float scale);
