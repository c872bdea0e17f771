// Every picture of the data set: the font, the logos and banners, the HUD
// icons, the stage floors, the sky cube faces and the effect sheets.
#include <algorithm>
#include <cmath>

#include "content/generator/dataset.h"
#include "content/generator/fonts.h"

namespace datagen {

namespace {

constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Lettering: a glow of the glow colour, then the letters filled with a
// vertical gradient from top to bottom, on black.
Picture Lettering(const std::u32string& text, FontStyle style, int w, int h, const Colour& top, const Colour& bottom,
                  const Colour& glow, int glowRadius) {
  const Mask letters = RenderTextMask(style, text, h, w, h);
  const Mask halo = BlurMask(letters, glowRadius);
  Picture p(w, h, 0xFF000000u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float g = Clamp01(halo.At(x, y) * 2.5f);
      Colour c = {glow.r * g, glow.g * g, glow.b * g, 1.0f};
      const float t = static_cast<float>(y) / static_cast<float>(h - 1);
      c = Mix(c, Mix(top, bottom, t), letters.At(x, y));
      c.a = 1.0f;
      p.Set(x, y, c);
    }
  return p;
}

// Places a lettering picture into a region of another.
void Paste(Picture& dst, const Picture& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      if (x0 + x < dst.width && y0 + y < dst.height) dst.Set(x0 + x, y0 + y, src.At(x, y));
}

// The logo pictures are made at the size they are drawn at, then stretched to
// the texture's.
Picture Presents() {
  Picture p(222, 76, 0xFF000000u);
  Paste(p,
        Lettering(U"KORVANDRAKE TEAM", FontStyle::kBold, 222, 42, {1.0f, 0.95f, 0.6f}, {1.0f, 0.6f, 0.2f},
                  {0.5f, 0.2f, 0.05f}, 2),
        0, 6);
  Paste(p,
        Lettering(U"presents", FontStyle::kBook, 222, 28, {0.9f, 0.9f, 0.95f}, {0.7f, 0.75f, 0.9f},
                  {0.1f, 0.15f, 0.35f}, 2),
        0, 46);
  return Resized(p, 256, 128);
}

Picture Logo() {
  return Resized(Lettering(U"KORVANDRAKE", FontStyle::kBold, 400, 128, {0.85f, 0.95f, 1.0f}, {0.2f, 0.45f, 1.0f},
                           {1.0f, 0.45f, 0.1f}, 4),
                 512, 128);
}

Picture GameOver() {
  return Resized(Lettering(U"GAME OVER", FontStyle::kBold, 320, 80, {1.0f, 0.9f, 0.5f}, {1.0f, 0.25f, 0.1f},
                           {0.6f, 0.05f, 0.05f}, 3),
                 512, 128);
}

// "tex\warning.tga": the word between two bands of hazard stripes.
Picture Warning() {
  Picture p(400, 128, 0xFF000000u);
  Paste(p,
        Lettering(U"WARNING", FontStyle::kBold, 400, 80, {1.0f, 1.0f, 0.6f}, {1.0f, 0.3f, 0.1f}, {0.8f, 0.1f, 0.0f}, 3),
        0, 24);
  for (int band = 0; band < 2; ++band) {
    const int y0 = band == 0 ? 4 : 108;
    for (int y = y0; y < y0 + 16; ++y)
      for (int x = 0; x < 400; ++x) {
        const bool stripe = ((x + y) / 16) % 2 == 0;
        p.Set(x, y, stripe ? Colour{1.0f, 0.75f, 0.1f} : Colour{0.45f, 0.05f, 0.02f});
      }
  }
  return Resized(p, 512, 128);
}

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  const float ex = px - (ax + dx * t), ey = py - (ay + dy * t);
  return std::sqrt(ex * ex + ey * ey);
}

// One HUD icon of "angle.bmp": a ring with an arrow, seen from the side with
// ahead to the right; the arrow points ahead (mode 1) or ahead and down
// (mode 0, the falling bombs).
void AngleIcon(Picture& p, int x0, bool falling) {
  const Colour ring = {0.3f, 0.9f, 1.0f};
  const Colour arrow = falling ? Colour{1.0f, 0.7f, 0.2f} : Colour{0.5f, 1.0f, 0.4f};
  const float dirX = falling ? 0.7071f : 1.0f, dirY = falling ? 0.7071f : 0.0f;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float cover = 0.0f, coverArrow = 0.0f;
      for (int s = 0; s < 16; ++s) {
        const float px = static_cast<float>(x) + (static_cast<float>(s % 4) + 0.5f) / 4.0f - 32.0f;
        const float py = static_cast<float>(y) + (static_cast<float>(s / 4) + 0.5f) / 4.0f - 32.0f;
        const float r = std::sqrt(px * px + py * py);
        if (r > 26.0f && r < 30.0f) cover += 1.0f / 16.0f;
        // Shaft from the centre back, head at the front.
        const float tipX = dirX * 20.0f, tipY = dirY * 20.0f;
        const float shaft = SegmentDistance(px, py, -dirX * 18.0f, -dirY * 18.0f, tipX * 0.5f, tipY * 0.5f);
        const float along = px * dirX + py * dirY, across = px * -dirY + py * dirX;
        const bool head = along > 4.0f && along < 20.0f && std::fabs(across) < (20.0f - along) * 0.7f;
        if (shaft < 3.5f || head) coverArrow += 1.0f / 16.0f;
      }
      Colour c = {0.0f, 0.0f, 0.0f};
      c = Mix(c, ring, cover);
      c = Mix(c, arrow, coverArrow);
      c.a = 1.0f;
      p.Set(x0 + x, y, c);
    }
}

Picture AngleIcons() {
  Picture p(128, 128, 0xFF000000u);
  AngleIcon(p, 0, true);
  AngleIcon(p, 64, false);
  return p;
}

// Stage floors: 256 by 256, tiling in both directions (the noise lattice wraps).
Picture Floor(int stage) {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float u = static_cast<float>(x) / 256.0f, v = static_cast<float>(y) / 256.0f;
      Colour c;
      if (stage == 1) {  // moorland: grass with patches of heather and peat
        const float n = TileFractal(u * 4.0f, v * 4.0f, 4, 5, 11u);
        const float patch = TileFractal(u * 2.0f, v * 2.0f, 2, 3, 12u);
        c = Mix(Colour{0.22f, 0.36f, 0.14f}, Colour{0.42f, 0.5f, 0.22f}, n);
        c = Mix(c, Colour{0.38f, 0.2f, 0.34f}, SmoothStep(0.55f, 0.7f, patch));
        c = Mix(c, Colour{0.25f, 0.18f, 0.1f}, SmoothStep(0.68f, 0.8f, 1.0f - patch) * 0.8f);
        // Tufts at the fighter's scale.
        const float fine = TileFractal(u * 32.0f, v * 32.0f, 32, 2, 13u);
        const float shade = 0.8f + 0.4f * fine;
        c = {c.r * shade, c.g * shade, c.b * shade};
      } else if (stage == 2) {  // rock zone: grey stone slabs with dark cracks
        const float n = TileFractal(u * 8.0f, v * 8.0f, 8, 4, 21u);
        const float cells = TileNoise(u * 6.0f, v * 6.0f, 6, 22u);
        const float crack = std::fabs(TileFractal(u * 3.0f, v * 3.0f, 3, 4, 23u) - 0.5f);
        c = Mix(Colour{0.35f, 0.32f, 0.28f}, Colour{0.6f, 0.56f, 0.5f}, n * 0.7f + cells * 0.3f);
        c = Mix(c, Colour{0.12f, 0.1f, 0.09f}, 1.0f - SmoothStep(0.0f, 0.025f, crack));
        const float grit = 0.85f + 0.3f * TileFractal(u * 32.0f, v * 32.0f, 32, 2, 24u);
        c = {c.r * grit, c.g * grit, c.b * grit};
      } else {  // the abyss: dark blue depths veined with a faint violet glow
        const float n = TileFractal(u * 4.0f, v * 4.0f, 4, 5, 31u);
        c = Mix(Colour{0.02f, 0.03f, 0.1f}, Colour{0.1f, 0.12f, 0.3f}, n);
        const float vein = std::fabs(TileFractal(u * 2.0f, v * 2.0f, 2, 5, 32u) - 0.5f);
        c = Mix(c, Colour{0.45f, 0.3f, 0.8f}, (1.0f - SmoothStep(0.0f, 0.04f, vein)) * 0.7f);
      }
      c.a = 1.0f;
      p.Set(x, y, c);
    }
  return p;
}

// The sky cube: the sides show the horizon and repeat left to right; their top
// and bottom rows and the whole border of the sky face have one colour, so the
// six faces meet without seams whichever way each is turned.
const Colour kSkyEdge = {0.25f, 0.45f, 0.85f};

Picture SkySide() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float u = static_cast<float>(x) / 256.0f, v = static_cast<float>(y) / 255.0f;
      const float fromHorizon = std::fabs(v - 0.55f) / 0.55f;
      Colour c = Mix(Colour{0.95f, 0.8f, 0.6f}, kSkyEdge, Clamp01(std::pow(fromHorizon, 0.7f)));
      // A band of clouds above the horizon and hills below it, both periodic in u.
      const float cloud = TileFractal(u * 8.0f, v * 6.0f, 8, 4, 41u);
      const float cloudBand = SmoothStep(0.15f, 0.35f, v) * (1.0f - SmoothStep(0.45f, 0.52f, v));
      c = Mix(c, Colour{1.0f, 1.0f, 1.0f}, SmoothStep(0.5f, 0.7f, cloud) * cloudBand * 0.8f);
      const float ridge = 0.56f + 0.06f * TileFractal(u * 4.0f, 0.5f, 4, 4, 42u);
      if (v > ridge) {
        const float depth = Clamp01((v - ridge) / 0.2f);
        c = Mix(Colour{0.3f, 0.35f, 0.45f}, Colour{0.18f, 0.25f, 0.2f}, depth);
        c = Mix(c, kSkyEdge, SmoothStep(0.8f, 1.0f, v));
      }
      if (y == 0 || y == 255) c = kSkyEdge;
      c.a = 1.0f;
      p.Set(x, y, c);
    }
  return p;
}

Picture SkyTop() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float dx = (static_cast<float>(x) - 127.5f) / 127.5f, dy = (static_cast<float>(y) - 127.5f) / 127.5f;
      const float edge = std::max(std::fabs(dx), std::fabs(dy));
      Colour c = Mix(Colour{0.1f, 0.25f, 0.7f}, kSkyEdge, SmoothStep(0.2f, 1.0f, edge));
      const float cloud = TileFractal(static_cast<float>(x) / 64.0f, static_cast<float>(y) / 64.0f, 4, 4, 51u);
      c = Mix(c, Colour{0.9f, 0.92f, 1.0f}, SmoothStep(0.55f, 0.75f, cloud) * (1.0f - SmoothStep(0.6f, 0.95f, edge)));
      if (x == 0 || y == 0 || x == 255 || y == 255) c = kSkyEdge;
      c.a = 1.0f;
      p.Set(x, y, c);
    }
  return p;
}

// A fireball of the eight-cell strips at cell (col, row) of a 256 by 256 sheet
// of 32-pixel cells; t runs 0 (flash) to 1 (last embers). With grey the colours
// are left to the vertex colour.
void FireCell(Picture& p, int col, int row, float t, bool grey, std::uint32_t seed) {
  const float radius = 7.0f + 6.5f * t;
  for (int y = 1; y < 31; ++y)
    for (int x = 1; x < 31; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - 16.0f, dy = static_cast<float>(y) + 0.5f - 16.0f;
      const float d = std::sqrt(dx * dx + dy * dy) / radius;
      const float n = TileFractal(static_cast<float>(x) / 8.0f, static_cast<float>(y) / 8.0f, 4, 3, seed);
      const float edge = d + (n - 0.5f) * (0.3f + 0.6f * t);
      const float body = 1.0f - SmoothStep(0.55f, 1.0f, edge);
      if (body <= 0.0f) continue;
      const float heat = Clamp01((1.0f - d) * (1.3f - t) + n * 0.3f);
      Colour c = grey ? Mix(Colour{0.45f, 0.45f, 0.45f}, Colour{1.0f, 1.0f, 1.0f}, heat)
                      : Mix(Mix(Colour{0.9f, 0.3f, 0.05f}, Colour{1.0f, 0.85f, 0.3f}, Clamp01(heat * 1.5f)),
                            Colour{1.0f, 1.0f, 0.95f}, Clamp01(heat * 2.0f - 1.0f));
      const float fade = 1.0f - 0.65f * t * t;
      c = {c.r * fade, c.g * fade, c.b * fade, Clamp01(body * (1.0f - 0.5f * t))};
      p.Set(col * 32 + x, row * 32 + y, c);
    }
}

Picture EffectSheet1() {
  Picture p(256, 256, 0x00000000u);
  for (int i = 0; i < 8; ++i)
    FireCell(p, i, 0, static_cast<float>(i) / 7.0f, false, 100u + static_cast<std::uint32_t>(i));
  return p;
}

// Smoke, a ground ring and grey fire, on a transparent sheet.
Picture EffectSheet2() {
  Picture p(256, 256, 0x00000000u);
  for (int i = 0; i < 6; ++i) {
    const float t = static_cast<float>(i) / 5.0f;
    const float radius = 9.0f + 5.0f * t;
    for (int y = 1; y < 31; ++y)
      for (int x = 1; x < 31; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - 16.0f, dy = static_cast<float>(y) + 0.5f - 16.0f;
        const float n = TileFractal(static_cast<float>(x) / 8.0f, static_cast<float>(y) / 8.0f, 4, 3,
                                    200u + static_cast<std::uint32_t>(i));
        const float d = std::sqrt(dx * dx + dy * dy) / radius + (n - 0.5f) * 0.4f;
        const float a = Clamp01(1.0f - d) * (0.9f - 0.35f * t);
        if (a <= 0.0f) continue;
        const float shade = 0.75f + 0.25f * n;
        p.Set(i * 32 + x, 32 + y, Colour{shade, shade, shade, Clamp01(a * 1.4f)});
      }
  }
  // The ground ring fills the 64 by 64 block of columns 6-7, rows 1-2.
  for (int y = 1; y < 63; ++y)
    for (int x = 1; x < 63; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - 32.0f, dy = static_cast<float>(y) + 0.5f - 32.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = Clamp01(1.0f - std::fabs(r - 24.0f) / 6.0f);
      if (a <= 0.0f) continue;
      const float n = TileNoise(std::atan2(dy, dx) / (2.0f * kPi) * 16.0f + 16.0f, 0.5f, 16, 300u);
      p.Set(192 + x, 32 + y, Colour{0.95f, 0.95f, 0.95f, a * (0.6f + 0.4f * n)});
    }
  for (int i = 0; i < 8; ++i)
    FireCell(p, i, 7, static_cast<float>(i) / 7.0f, true, 400u + static_cast<std::uint32_t>(i));
  return p;
}

// Round glows on black: core brightness falling off to the edge, optionally
// with soft rays.
Picture Glow(int size, const Colour& core, const Colour& rim, float sharpness, int rays) {
  Picture p(size, size, 0xFF000000u);
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
      const float r = std::sqrt(dx * dx + dy * dy);
      if (r >= 0.98f) continue;
      float i = std::pow(Clamp01(1.0f - r / 0.98f), sharpness);
      if (rays > 0) {
        const float a = std::atan2(dy, dx);
        i += 0.35f * std::pow(std::fabs(std::cos(a * static_cast<float>(rays) * 0.5f)), 8.0f) * Clamp01(1.0f - r);
      }
      i = Clamp01(i);
      const Colour c = Mix(rim, core, Clamp01(i * 1.5f - 0.2f));
      p.Set(x, y, Colour{c.r * i, c.g * i, c.b * i, Clamp01(i * 1.2f)});
    }
  return p;
}

// Textures of the model materials, loaded from beside the models.
Picture Plating(std::uint32_t seed, float base, float contrast) {
  Picture p(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float n = TileFractal(static_cast<float>(x) / 32.0f, static_cast<float>(y) / 32.0f, 4, 3, seed);
      float v = base + (n - 0.5f) * contrast;
      if (x % 32 == 0 || y % 32 == 0) v *= 0.6f;                                      // panel seams
      if ((x % 32 == 4 || x % 32 == 28) && (y % 32 == 4 || y % 32 == 28)) v *= 0.5f;  // rivets
      p.Set(x, y, Colour{v, v, v * 1.03f, 1.0f});
    }
  return p;
}

Picture RockSkin() {
  Picture p(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float n = TileFractal(static_cast<float>(x) / 16.0f, static_cast<float>(y) / 16.0f, 8, 5, 61u);
      const Colour c = Mix(Colour{0.3f, 0.25f, 0.2f}, Colour{0.65f, 0.58f, 0.48f}, n);
      p.Set(x, y, Colour{c.r, c.g, c.b, 1.0f});
    }
  return p;
}

}  // namespace

void AddTextures(DataSet& set) {
  auto add = [&](const char* name, Bytes bytes) { set.textures.push_back({name, std::move(bytes)}); };
  add("gray.bmp", EncodeBmp(Picture(64, 64, 0xFF808080u)));
  add("ascii16g.bmp", EncodeBmp(BuildGlyphSheet()));
  add("presents.tga", EncodeTga(Presents()));
  add("logo.tga", EncodeTga(Logo()));
  add("gameover.tga", EncodeTga(GameOver()));
  add("angle.bmp", EncodeBmp(AngleIcons()));
  add("stage1.bmp", EncodeBmp(Floor(1)));
  add("stage2.bmp", EncodeBmp(Floor(2)));
  add("stage3.bmp", EncodeBmp(Floor(3)));
  add("tex\\side.bmp", EncodeBmp(SkySide()));
  add("tex\\sky.bmp", EncodeBmp(SkyTop()));
  add("tex\\effect1.tga", EncodeTga(EffectSheet1()));
  add("tex\\effect2.dds", EncodeDds(EffectSheet2()));
  // One entry serves both "tex\charge.tga" (the charge glow) and
  // "tex\charge.dds" (the green flash): both names give the same key.
  add("tex\\charge.tga", EncodeTga(Glow(128, {1.0f, 1.0f, 1.0f}, {0.6f, 1.0f, 0.5f}, 1.6f, 8)));
  add("tex\\o_light.tga", EncodeTga(Glow(128, {1.0f, 1.0f, 0.95f}, {1.0f, 0.8f, 0.4f}, 1.8f, 0)));
  add("tex\\b_light.tga", EncodeTga(Glow(64, {1.0f, 1.0f, 1.0f}, {0.5f, 0.7f, 1.0f}, 2.0f, 0)));
  add("tex\\laser.tga", EncodeTga(Glow(64, {1.0f, 1.0f, 1.0f}, {1.0f, 0.9f, 0.8f}, 1.5f, 0)));
  add("tex\\warning.tga", EncodeTga(Warning()));

  // Model textures are loose files beside the models; the title and ranking
  // load theirs from DATA.
  const Bytes panel = EncodeBmp(Plating(71u, 0.75f, 0.25f));
  set.loose.push_back({"model\\panel.bmp", panel});
  set.loose.push_back({"model\\hull.bmp", EncodeBmp(Plating(72u, 0.55f, 0.35f))});
  set.loose.push_back({"model\\rock.bmp", EncodeBmp(RockSkin())});
  set.loose.push_back({"DATA\\panel.bmp", panel});
}

}  // namespace datagen
