#include "engine/graphics/text_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"

namespace {

// A queue without a device: strings are queued and turned into quads, which
// is all these tests look at.
class TextQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    gScaleX = gScaleY = 1.0f;
    queue_ = new TextQueue();
    vertices_.resize(kTextVertexCount);
  }
  void TearDown() override {
    delete queue_;
    gScaleX = gScaleY = 1.0f;
  }

  void Queue(const char* text, int16_t x, int16_t y, uint8_t layer = 255, uint8_t dim = 1, uint8_t fixedPitch = 0,
             uint8_t spacing = 0) {
    queue_->QueueText(text, static_cast<uint16_t>(std::strlen(text)), x, y, 200, 100, 50, spacing, 255, 1.0f, 1.0f,
                      layer, fixedPitch, dim);
  }
  int Build() { return queue_->BuildTextVertices(vertices_.data()); }
  // Top-left vertex of character k in drawing order.
  const ScreenVertex& Corner(int k) const { return vertices_[static_cast<size_t>(6 * k)]; }

  TextQueue* queue_ = nullptr;
  std::vector<ScreenVertex> vertices_;
};

TEST_F(TextQueueTest, GlyphQuadsAtScaleOneAndTwo) {
  struct Case {
    float scale;
    float left, top, size, secondLeft;
  };
  // 'A' is 9 wide: the next pen is (9 + 0 + 1) * scale further right.
  const Case cases[] = {{1.0f, 100.0f, 50.0f, 15.0f, 110.0f}, {2.0f, 200.0f, 100.0f, 30.0f, 220.0f}};
  for (const Case& c : cases) {
    gScaleX = gScaleY = c.scale;
    queue_->count = 0;
    Queue("AB", 100, 50);
    ASSERT_EQ(Build(), 12);
    const ScreenVertex* v = vertices_.data();
    // (left, top), (right, bottom), (right, top), (right, bottom), (left, top), (left, bottom)
    EXPECT_EQ(v[0].x, c.left);
    EXPECT_EQ(v[0].y, c.top);
    EXPECT_EQ(v[1].x, c.left + c.size);
    EXPECT_EQ(v[1].y, c.top + c.size);
    EXPECT_EQ(v[2].x, c.left + c.size);
    EXPECT_EQ(v[2].y, c.top);
    EXPECT_EQ(v[5].x, c.left);
    EXPECT_EQ(v[5].y, c.top + c.size);
    EXPECT_EQ(v[0].z, 0.0f);
    EXPECT_EQ(v[0].rhw, 1.0f);
    EXPECT_EQ(v[0].diffuse, 0xFFC86432u);
    EXPECT_EQ(v[0].specular, 0u);
    EXPECT_EQ(Corner(1).x, c.secondLeft);
  }
}

TEST_F(TextQueueTest, SheetCellsAndBaselineDrops) {
  gScaleY = 2.0f;
  Queue("Ag,\xCD", 0, 0);
  Build();
  // 'A' = 0x41: column 1, row 2 of the sheet.
  EXPECT_FLOAT_EQ(vertices_[0].u, 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(vertices_[0].v, 2.0f / 16.0f + 1.0f / 256.0f);
  EXPECT_FLOAT_EQ(vertices_[1].u, 2.0f / 16.0f - 1.0f / 256.0f);
  EXPECT_FLOAT_EQ(vertices_[1].v, 3.0f / 16.0f);
  // 0xCD: column 13, row 10.
  EXPECT_FLOAT_EQ(Corner(3).u, 13.0f / 16.0f);
  EXPECT_FLOAT_EQ(Corner(3).v, 10.0f / 16.0f + 1.0f / 256.0f);
  // Drops of 0, 4, 1 and 3 pixels, times the vertical screen scale.
  EXPECT_EQ(Corner(0).y, 0.0f);
  EXPECT_EQ(Corner(1).y, 8.0f);
  EXPECT_EQ(Corner(2).y, 2.0f);
  EXPECT_EQ(Corner(3).y, 6.0f);
}

TEST_F(TextQueueTest, LeadingZerosDrawDim) {
  const uint32_t normal = 0xFFC86432u;
  const uint32_t dim = 0xFF643219u;
  struct Case {
    const char* text;
    uint8_t dimFlag;
    const char* pattern;  // d dim, n normal
  };
  const Case cases[] = {
      {"00120", 1, "ddnnn"}, {"00000", 1, "ddddn"}, {"10020", 1, "nnnnn"}, {"0", 1, "n"}, {"00120", 0, "nnnnn"},
  };
  for (const Case& c : cases) {
    queue_->count = 0;
    Queue(c.text, 0, 0, 255, c.dimFlag);
    Build();
    for (size_t k = 0; k < std::strlen(c.pattern); ++k) {
      const uint32_t expected = c.pattern[k] == 'd' ? dim : normal;
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(vertices_[6 * k + static_cast<size_t>(i)].diffuse, expected) << c.text << " character " << k;
      }
    }
  }
}

TEST_F(TextQueueTest, FixedPitchCentresEveryCharacter) {
  // Advance (spacing + 11) per character; each one moved right by
  // (10 - width) / 2, halved toward zero: 'i' (2) by 4, 'W' (14) by -2, and a
  // code past the width table (15) by -2.
  Queue("iW\xF0", 20, 0, 255, 1, 1, 1);
  Build();
  EXPECT_EQ(Corner(0).x, 24.0f);
  EXPECT_EQ(Corner(1).x, 20.0f + 12.0f - 2.0f);
  EXPECT_EQ(Corner(2).x, 20.0f + 24.0f - 2.0f);
}

TEST_F(TextQueueTest, CodesOutsideTheWidthTableAdvanceFifteen) {
  Queue(
      "\x05\xF0"
      "A",
      0, 0);
  Build();
  EXPECT_EQ(Corner(1).x, 16.0f);
  EXPECT_EQ(Corner(2).x, 32.0f);
  // Code 0x05 sits in row 14 of the sheet, as (0x05 - 32) mod 256 gives.
  EXPECT_FLOAT_EQ(Corner(0).u, 5.0f / 16.0f);
  EXPECT_FLOAT_EQ(Corner(0).v, 14.0f / 16.0f + 1.0f / 256.0f);
}

TEST_F(TextQueueTest, GreaterLayersComeFirst) {
  Queue("a", 0, 0, 0);
  Queue("b", 10, 0, 255);
  Queue("c", 20, 0, 7);
  Queue("d", 30, 0, 255);
  Queue("", 40, 0, 3);  // an empty string adds an item that draws nothing
  EXPECT_EQ(queue_->count, 5);
  ASSERT_EQ(Build(), 24);
  std::vector<float> lefts;
  for (int k = 0; k < 4; ++k) lefts.push_back(Corner(k).x);
  // Both layer-255 strings (in either order), then layer 7, then layer 0.
  EXPECT_TRUE((lefts[0] == 10.0f && lefts[1] == 30.0f) || (lefts[0] == 30.0f && lefts[1] == 10.0f));
  EXPECT_EQ(lefts[2], 20.0f);
  EXPECT_EQ(lefts[3], 0.0f);
}

TEST_F(TextQueueTest, CapacityLimits) {
  for (int i = 0; i < kTextQueueCapacity; ++i) Queue("x", static_cast<int16_t>(i), 0);
  const TextItem last = queue_->items[kTextQueueCapacity - 1];
  Queue("overflow", 999, 999);
  EXPECT_EQ(queue_->count, kTextQueueCapacity);
  EXPECT_EQ(queue_->items[kTextQueueCapacity - 1].text, last.text);
  EXPECT_EQ(queue_->items[kTextQueueCapacity - 1].x, last.x);

  // At most 2000 characters are turned into quads; the rest is skipped.
  queue_->count = 0;
  const std::string longText(900, 'W');
  for (int i = 0; i < 3; ++i) {
    queue_->QueueText(longText.c_str(), 900, 0, 0, 255, 255, 255, 0, 255, 1.0f, 1.0f, 255, 0, 0);
  }
  EXPECT_EQ(Build(), kTextVertexCount);
}

TEST(MeasureText, Widths) {
  struct Case {
    const char* text;
    uint8_t spacing;
    float scale;
    int16_t width;
  };
  const Case cases[] = {
      {"A", 0, 1.0f, 10},        {"A", 1, 2.0f, 22},
      {"", 0, 1.0f, 0},          {" 60 fps ", 1, 0.8f, 59},  // (10 + 9 + 9 + 10 + 9 + 9 + 8 + 10) * 0.8 = 59.2
      {"\x01\xFF", 0, 1.0f, 32},                             // outside the width table: 15 each
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeasureText(c.text, static_cast<uint16_t>(std::strlen(c.text)), c.spacing, c.scale), c.width)
        << '"' << c.text << '"';
  }
}

TEST(FormatNumber, DigitsAndPadding) {
  struct Case {
    uint32_t value;
    uint32_t length;
    char pad;
    const char* text;
  };
  const Case cases[] = {
      {12345, 3, '0', "345"}, {7, 3, '0', "007"},     {7, 3, ' ', "  7"},
      {0, 4, ' ', "   0"},    {100, 5, ' ', "  100"}, {4294967295u, 10, '0', "4294967295"},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'z', sizeof(buffer));
    FormatNumber(c.value, buffer, c.length, c.pad);
    EXPECT_STREQ(buffer, c.text) << c.value;
  }
}

}  // namespace
