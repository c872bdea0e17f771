// The models of every actor kind. Noses point toward -z; sizes follow the
// attachment points the actors use (muzzles, exhausts, turret seats, rotor
// masts) so that effects and shots come out of the hulls.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "content/generator/mesh_builder.h"
#include "content/generator/models.h"
#include "game/model_list.h"

namespace datagen {

namespace {

using Outline = std::vector<std::array<float, 2>>;

MeshMaterial Paint(float r, float g, float b, const char* texture = "", float power = 20.0f) {
  MeshMaterial m;
  m.r = r;
  m.g = g;
  m.b = b;
  m.power = power;
  m.specular = {0.4f, 0.4f, 0.4f};
  m.texture = texture;
  return m;
}

MeshMaterial Glowing(float r, float g, float b, float alpha) {
  MeshMaterial m;
  m.r = r;
  m.g = g;
  m.b = b;
  m.a = alpha;
  m.power = 40.0f;
  m.specular = {1.0f, 1.0f, 1.0f};
  m.emissive = {r * 0.8f, g * 0.8f, b * 0.8f};
  return m;
}

// Both halves of a part that is symmetric about x = 0.
void Mirrored(MeshBuilder& b, const std::function<void()>& part) {
  b.Place({});
  part();
  b.Place({}, 0.0f, 0.0f, 0.0f, true);
  part();
  b.ResetPlacement();
}

// The fighter in one colour scheme: about 12 long, twin engines whose nozzles
// end at z 5.46 between x 0.15 and 1.35, wing guns ending at (+-3, -0.75, -5).
ModelMesh Fighter(const MeshMaterial& main, const MeshMaterial& trim) {
  MeshBuilder b;
  const int body = b.Material(main);
  const int wing = b.Material(trim);
  const int glass = b.Material(Paint(0.15f, 0.25f, 0.45f, "", 60.0f));
  const int engine = b.Material(Paint(0.3f, 0.3f, 0.32f, "panel.bmp"));
  b.Loft({{-6.5f, 0.0f, 0.0f, 0.0f, -0.1f},
          {-4.0f, 0.6f, 0.45f},
          {-1.0f, 1.0f, 0.7f},
          {3.0f, 1.5f, 0.75f},
          {5.3f, 1.4f, 0.6f}},
         8, body);
  b.Loft({{-3.6f, 0.0f, 0.0f, 0.0f, 0.5f}, {-2.2f, 0.45f, 0.45f, 0.0f, 0.7f}, {0.2f, 0.4f, 0.35f, 0.0f, 0.6f}}, 6,
         glass);
  Mirrored(b, [&] {
    b.Tube(0.745f, -0.056f, 2.0f, 5.461f, 0.5f, 0.6f, 8, engine);
    b.Plate({{0.8f, -1.0f}, {5.0f, 2.6f}, {5.0f, 4.0f}, {0.8f, 4.5f}}, -0.15f, 0.1f, wing);
    b.Box({2.8f, -1.0f, -5.0f}, {3.2f, -0.5f, 1.6f}, body);
    b.Plate({{1.0f, 3.0f}, {1.3f, 3.4f}, {1.3f, 5.4f}, {1.0f, 5.4f}}, 0.4f, 1.8f, wing);
  });
  return b.Finish();
}

ModelMesh ChargeBomb() {
  MeshBuilder b;
  const int shell = b.Material(Paint(0.85f, 0.9f, 0.8f, "", 40.0f));
  const int band = b.Material(Glowing(0.3f, 1.0f, 0.2f, 1.0f));
  b.Loft({{-1.8f, 0.0f, 0.0f}, {-1.2f, 0.45f, 0.45f}, {0.8f, 0.5f, 0.5f}, {1.6f, 0.3f, 0.3f}}, 8, shell);
  b.Tube(0.0f, 0.0f, -0.4f, 0.0f, 0.52f, 0.52f, 8, band);
  for (int k = 0; k < 4; ++k) {
    b.Place({}, 0.0f, 0.0f, 45.0f + 90.0f * static_cast<float>(k));
    b.Plate({{0.2f, 0.9f}, {0.9f, 1.5f}, {0.9f, 1.9f}, {0.2f, 1.7f}}, -0.05f, 0.05f, band);
  }
  return b.Finish();
}

// The fighter's shot: a thin glowing dart 8 long.
ModelMesh PlayerShot() {
  MeshBuilder b;
  const int glow = b.Material(Glowing(0.8f, 1.0f, 0.3f, 1.0f));
  b.Loft({{-4.0f, 0.0f, 0.0f}, {-1.0f, 0.6f, 0.6f}, {4.0f, 0.0f, 0.0f}}, 4, glow);
  return b.Finish();
}

// Small craft: a fuselage of the given length with wings and tail fins.
ModelMesh SmallCraft(float length, float span, const MeshMaterial& main, const MeshMaterial& trim, bool swept) {
  MeshBuilder b;
  const int body = b.Material(main);
  const int wing = b.Material(trim);
  const int glass = b.Material(Paint(0.8f, 0.2f, 0.1f, "", 60.0f));
  const float half = length * 0.5f;
  const float girth = 0.16f * length > 1.1f ? 1.1f : 0.16f * length;
  b.Loft({{-half, 0.0f, 0.0f},
          {-half * 0.5f, girth * 0.8f, girth * 0.6f},
          {half * 0.4f, girth, girth * 0.7f},
          {half, girth * 0.6f, girth * 0.5f}},
         6, body);
  b.Ellipsoid({0.0f, girth * 0.6f, -half * 0.35f}, {girth * 0.5f, girth * 0.45f, half * 0.25f}, 4, 6, glass);
  Mirrored(b, [&] {
    if (swept)
      b.Plate({{0.4f, half * 0.3f}, {span, -half * 0.1f}, {span, half * 0.2f}, {0.4f, half * 0.9f}}, -0.1f, 0.1f, wing);
    else
      b.Plate({{0.4f, -half * 0.2f}, {span, half * 0.8f}, {span, half}, {0.4f, half}}, -0.1f, 0.1f, wing);
    b.Plate({{0.3f, half * 0.6f}, {0.5f, half * 0.7f}, {0.5f, half}, {0.3f, half}}, 0.2f, girth + 0.8f, wing);
  });
  return b.Finish();
}

// The ground craft of stage 1: a hover tank 20 long, 8 wide, 8 high, with a
// missile rack on top; it stands on its lowest point (y -4).
ModelMesh GroundCraft(const MeshMaterial& main, const MeshMaterial& trim) {
  MeshBuilder b;
  const int hull = b.Material(main);
  const int rack = b.Material(trim);
  const int dark = b.Material(Paint(0.15f, 0.15f, 0.15f));
  b.Loft({{-10.0f, 2.0f, 1.0f, 0.0f, -1.0f},
          {-6.0f, 4.0f, 2.5f, 0.0f, -0.5f},
          {6.0f, 4.0f, 2.5f, 0.0f, -0.5f},
          {10.0f, 3.0f, 2.0f, 0.0f, -1.0f}},
         8, hull);
  b.Box({-3.5f, -4.0f, -8.0f}, {-2.0f, -2.5f, 9.0f}, dark);
  b.Box({2.0f, -4.0f, -8.0f}, {3.5f, -2.5f, 9.0f}, dark);
  b.Box({-2.5f, 2.0f, -2.0f}, {2.5f, 4.0f, 5.0f}, rack);
  b.Tube(-1.2f, 3.0f, -3.5f, -2.0f, 0.5f, 0.5f, 6, dark);
  b.Tube(1.2f, 3.0f, -3.5f, -2.0f, 0.5f, 0.5f, 6, dark);
  return b.Finish();
}

// The bomber: 36 long, 14 wide, engines at (+-6, -3) ending at z 17.2, a
// dorsal fin up to y 6 at z 8.
ModelMesh Bomber() {
  MeshBuilder b;
  const int body = b.Material(Paint(0.55f, 0.6f, 0.5f, "panel.bmp"));
  const int wing = b.Material(Paint(0.35f, 0.4f, 0.3f, "panel.bmp"));
  const int engine = b.Material(Paint(0.25f, 0.25f, 0.25f));
  const int glass = b.Material(Paint(0.9f, 0.5f, 0.1f, "", 60.0f));
  b.Loft({{-18.0f, 0.0f, 0.0f, 0.0f, -0.5f},
          {-13.0f, 2.0f, 1.8f},
          {0.0f, 2.8f, 2.4f},
          {12.0f, 2.4f, 2.0f},
          {18.0f, 1.0f, 1.0f, 0.0f, 0.5f}},
         8, body);
  b.Ellipsoid({0.0f, 1.6f, -12.0f}, {1.2f, 1.0f, 2.5f}, 4, 6, glass);
  b.Plate({{-0.3f, 2.0f}, {0.3f, 2.0f}, {0.3f, 16.0f}, {-0.3f, 16.0f}}, 1.5f, 3.0f, wing);
  b.Plate({{-0.3f, 6.0f}, {0.3f, 6.0f}, {0.3f, 14.0f}, {-0.3f, 12.0f}}, 3.0f, 6.0f, wing);
  Mirrored(b, [&] {
    b.Plate({{2.0f, -4.0f}, {7.0f, 4.0f}, {7.0f, 9.0f}, {2.0f, 8.0f}}, -0.5f, 0.2f, wing);
    b.Tube(6.0f, -3.0f, 6.0f, 17.2f, 1.3f, 1.1f, 8, engine);
    b.Box({5.6f, -2.0f, 7.0f}, {6.4f, -0.4f, 12.0f}, wing);
  });
  return b.Finish();
}

// Helicopters: the body hangs below the origin (down to y -9), the rotor mast
// reaches y 5; the blades are drawn by the game.
ModelMesh Helicopter(bool heavy, float radiusScale, float mastTop) {
  MeshBuilder b;
  const int body = b.Material(heavy ? Paint(0.35f, 0.38f, 0.2f, "panel.bmp") : Paint(0.45f, 0.5f, 0.3f, "panel.bmp"));
  const int glass = b.Material(Paint(0.2f, 0.4f, 0.5f, "", 60.0f));
  const int dark = b.Material(Paint(0.18f, 0.18f, 0.18f));
  const float s = radiusScale;
  b.Loft({{-7.0f * s, 0.0f, 0.0f, 0.0f, -4.5f},
          {-5.0f * s, 2.6f * s, 3.0f, 0.0f, -4.0f},
          {2.0f * s, 3.2f * s, 3.5f, 0.0f, -4.0f},
          {4.0f * s, 1.2f, 1.5f, 0.0f, -2.5f},
          {9.0f * s, 0.6f, 0.8f, 0.0f, -2.0f}},
         8, body);
  b.Ellipsoid({0.0f, -3.5f, -4.5f * s}, {2.0f * s, 1.8f, 2.2f * s}, 4, 6, glass);
  b.Plate({{-0.2f, 6.5f * s}, {0.2f, 6.5f * s}, {0.2f, 9.0f * s}, {-0.2f, 8.5f * s}}, -2.0f, 2.5f, body);
  b.Box({-0.4f, -0.5f, -0.4f}, {0.4f, mastTop, 0.4f}, dark);
  Mirrored(b, [&] {
    b.Box({1.8f * s, -9.0f, -4.5f * s}, {2.2f * s, -8.5f, 3.5f * s}, dark);
    b.Box({1.9f * s, -8.5f, -2.5f * s}, {2.1f * s, -6.5f, -2.0f * s}, dark);
    if (heavy) {
      b.Plate({{2.5f * s, -2.0f}, {6.0f * s, -1.0f}, {6.0f * s, 1.0f}, {2.5f * s, 1.5f}}, -5.0f, -4.5f, body);
      b.Tube(5.5f * s, -5.5f, -2.5f, 1.5f, 0.6f, 0.6f, 6, dark);
    }
  });
  return b.Finish();
}

// The big helicopter's rotor: four blades on a hub at mast height (y 9).
ModelMesh Rotor() {
  MeshBuilder b;
  const int blade = b.Material(Paint(0.2f, 0.2f, 0.22f));
  for (int k = 0; k < 4; ++k) {
    b.Place({0.0f, 9.0f, 0.0f}, 90.0f * static_cast<float>(k) + 15.0f);
    b.Plate({{0.8f, -0.9f}, {22.0f, -0.7f}, {22.0f, 0.7f}, {0.8f, 0.9f}}, -0.15f, 0.15f, blade);
  }
  b.Place({0.0f, 9.0f, 0.0f}, 0.0f, 90.0f);
  b.Tube(0.0f, 0.0f, -0.6f, 0.6f, 1.4f, 1.4f, 8, blade);
  return b.Finish();
}

// The tank: hull 10 wide and 16 long, resting on its tracks (y -3), the turret
// seat at y 5.
ModelMesh Tank() {
  MeshBuilder b;
  const int hull = b.Material(Paint(0.6f, 0.55f, 0.35f, "panel.bmp"));
  const int track = b.Material(Paint(0.15f, 0.14f, 0.12f));
  b.Loft({{-8.0f, 3.5f, 1.5f, 0.0f, 1.5f},
          {-6.0f, 4.0f, 3.0f, 0.0f, 2.0f},
          {7.0f, 4.0f, 3.0f, 0.0f, 2.0f},
          {8.0f, 3.5f, 2.0f, 0.0f, 2.0f}},
         8, hull);
  b.Box({-1.5f, 4.5f, -1.5f}, {1.5f, 5.0f, 1.5f}, hull);
  Mirrored(b, [&] { b.Box({3.6f, -3.0f, -8.5f}, {5.2f, 1.0f, 8.5f}, track); });
  return b.Finish();
}

// The tank's turret, placed 5 above the tank: its barrel at y 12 reaches z -15.
ModelMesh TankTurret() {
  MeshBuilder b;
  const int body = b.Material(Paint(0.5f, 0.45f, 0.3f, "panel.bmp"));
  const int barrel = b.Material(Paint(0.2f, 0.2f, 0.2f));
  b.Loft({{-4.5f, 2.5f, 2.5f, 0.0f, 4.0f}, {-2.0f, 3.5f, 5.0f, 0.0f, 5.0f}, {4.0f, 3.5f, 5.0f, 0.0f, 5.0f}}, 8, body);
  b.Box({-1.5f, 10.0f, -3.0f}, {1.5f, 13.5f, 2.0f}, body);
  b.Tube(0.0f, 12.0f, -15.0f, -3.0f, 0.6f, 0.8f, 8, barrel);
  return b.Finish();
}

// The snake of stage 2: head, body links and tail, each about 10 long.
ModelMesh SnakePiece(int piece) {
  MeshBuilder b;
  const int skin = b.Material(Paint(0.55f, 0.2f, 0.7f, "panel.bmp", 40.0f));
  const int plate = b.Material(Paint(0.1f, 0.7f, 0.65f, "", 40.0f));
  if (piece == 0) {
    b.Loft({{-5.5f, 0.0f, 0.0f, 0.0f, -0.5f}, {-3.0f, 2.5f, 1.8f}, {2.0f, 3.0f, 2.2f}, {5.0f, 2.4f, 2.0f}}, 8, skin);
    Mirrored(b, [&] {
      b.Ellipsoid({1.4f, 1.4f, -2.0f}, {0.6f, 0.5f, 0.8f}, 3, 6, plate);
      b.Plate({{1.0f, -5.0f}, {1.6f, -3.0f}, {1.6f, -1.0f}, {1.0f, -2.0f}}, -2.0f, -1.0f, plate);
    });
  } else if (piece == 1) {
    b.Loft({{-5.0f, 2.0f, 1.8f}, {-3.0f, 3.0f, 2.4f}, {3.0f, 3.0f, 2.4f}, {5.0f, 2.0f, 1.8f}}, 8, skin);
    b.Tube(0.0f, 0.0f, -1.0f, 1.0f, 3.3f, 3.3f, 8, plate);
  } else {
    b.Loft({{-5.0f, 2.2f, 1.8f}, {0.0f, 1.6f, 1.4f}, {5.0f, 0.0f, 0.0f}}, 8, skin);
    b.Plate({{-0.2f, 0.0f}, {0.2f, 0.0f}, {0.2f, 5.0f}, {-0.2f, 5.5f}}, 0.5f, 3.0f, plate);
  }
  return b.Finish();
}

// Mid-boss 1: x +-10.5, z -29 to 17.5, y -5.7 to 8.5.
ModelMesh MidBoss1() {
  MeshBuilder b;
  const int hull = b.Material(Paint(0.4f, 0.5f, 0.65f, "hull.bmp"));
  const int trim = b.Material(Paint(0.75f, 0.7f, 0.3f, "panel.bmp"));
  const int dark = b.Material(Paint(0.2f, 0.2f, 0.25f));
  b.Loft({{-29.0f, 0.0f, 0.0f, 0.0f, 0.0f},
          {-20.0f, 4.0f, 3.5f, 0.0f, 0.5f},
          {0.0f, 6.0f, 5.0f, 0.0f, 1.0f},
          {17.5f, 4.5f, 3.0f, 0.0f, 0.0f}},
         8, hull);
  b.Ellipsoid({0.0f, 5.0f, -4.0f}, {3.5f, 3.5f, 6.0f}, 4, 8, trim);
  Mirrored(b, [&] {
    b.Tube(6.085f, -4.2f, -20.0f, -16.681f, 1.0f, 1.2f, 6, dark);
    b.Loft({{-12.0f, 0.0f, 0.0f, 9.5f, -4.0f}, {-6.0f, 1.0f, 1.7f, 9.5f, -4.0f}, {17.517f, 1.0f, 1.7f, 9.5f, -4.0f}}, 6,
           trim);
    b.Plate({{5.0f, -8.0f}, {9.5f, -2.0f}, {9.5f, 10.0f}, {5.0f, 12.0f}}, -3.0f, -1.0f, hull);
  });
  return b.Finish();
}

// Mid-boss 2: a flying wing, x +-61.5, z -30 to 44.6, y -6 to 0, with engines
// at (+-14.1, -2.5, 44.6) and (+-27.7, -2.5, 37), and under each wing a missile
// pod reaching forward to the launchers at x 45 to 55, z -30 to -10.
ModelMesh MidBoss2() {
  MeshBuilder b;
  const int hull = b.Material(Paint(0.3f, 0.35f, 0.3f, "hull.bmp"));
  const int wing = b.Material(Paint(0.55f, 0.2f, 0.15f, "panel.bmp"));
  const int dark = b.Material(Paint(0.15f, 0.15f, 0.15f));
  b.Loft({{-30.0f, 0.0f, 0.0f, 0.0f, -3.0f},
          {-15.0f, 12.0f, 3.0f, 0.0f, -3.0f},
          {30.0f, 16.0f, 3.0f, 0.0f, -3.0f},
          {44.6f, 10.0f, 2.0f, 0.0f, -3.0f}},
         8, hull);
  Mirrored(b, [&] {
    b.Plate({{12.0f, -10.0f}, {61.5f, 18.0f}, {61.5f, 28.0f}, {12.0f, 36.0f}}, -4.0f, -1.5f, wing);
    b.Tube(14.114f, -2.5f, 28.0f, 44.577f, 2.2f, 2.0f, 8, dark);
    b.Tube(27.658f, -2.5f, 24.0f, 36.967f, 1.8f, 1.6f, 8, dark);
    b.Tube(60.3f, -2.75f, 14.0f, 30.0f, 1.2f, 1.2f, 6, dark);
    b.Box({43.0f, -7.0f, -32.0f}, {57.0f, -4.0f, 14.0f}, dark);
  });
  return b.Finish();
}

// The battleship: 190 long along z, beam +-47, deck at y 20 with turret seats
// at z -70, -35 and 60, missile racks on the -x side near y 0.
ModelMesh Battleship() {
  MeshBuilder b;
  const int hull = b.Material(Paint(0.45f, 0.47f, 0.52f, "hull.bmp"));
  const int deck = b.Material(Paint(0.6f, 0.55f, 0.45f, "panel.bmp"));
  const int red = b.Material(Paint(0.6f, 0.12f, 0.1f));
  b.Loft({{-95.0f, 10.0f, 8.0f, 0.0f, 8.0f},
          {-70.0f, 38.0f, 14.0f, 0.0f, 6.0f},
          {40.0f, 47.0f, 14.0f, 0.0f, 6.0f},
          {95.0f, 32.0f, 12.0f, 0.0f, 8.0f}},
         8, hull);
  b.Plate({{-30.0f, -85.0f}, {30.0f, -85.0f}, {40.0f, -60.0f}, {40.0f, 85.0f}, {-40.0f, 85.0f}, {-40.0f, -60.0f}},
          17.0f, 20.0f, deck);
  b.Box({-12.0f, 20.0f, -10.0f}, {12.0f, 34.0f, 30.0f}, hull);
  b.Box({-6.0f, 34.0f, 0.0f}, {6.0f, 44.0f, 20.0f}, deck);
  b.Box({-48.0f, -4.0f, 28.0f}, {-42.0f, 4.0f, 56.0f}, red);
  b.Loft({{-94.0f, 8.0f, 2.0f, 0.0f, -4.0f}, {90.0f, 25.0f, 3.0f, 0.0f, -6.0f}}, 6, red);
  return b.Finish();
}

// The battleship's gun turret: twin barrels 25 long at y 5.
ModelMesh ShipTurret() {
  MeshBuilder b;
  const int body = b.Material(Paint(0.5f, 0.52f, 0.58f, "hull.bmp"));
  const int barrel = b.Material(Paint(0.25f, 0.25f, 0.28f));
  b.Loft({{-6.0f, 5.0f, 2.0f, 0.0f, 2.0f}, {-3.0f, 6.0f, 3.0f, 0.0f, 3.0f}, {6.0f, 6.0f, 3.0f, 0.0f, 3.0f}}, 8, body);
  b.Tube(-1.5f, 5.0f, -25.0f, -3.0f, 0.6f, 0.8f, 6, barrel);
  b.Tube(1.5f, 5.0f, -25.0f, -3.0f, 0.6f, 0.8f, 6, barrel);
  return b.Finish();
}

// The battleship's laser turret: a dome with an emitter lens in front.
ModelMesh LaserTurret() {
  MeshBuilder b;
  const int body = b.Material(Paint(0.5f, 0.52f, 0.58f, "hull.bmp"));
  const int lens = b.Material(Glowing(1.0f, 0.3f, 0.4f, 1.0f));
  b.Ellipsoid({0.0f, 2.0f, 0.0f}, {7.0f, 6.0f, 7.0f}, 5, 10, body);
  b.Tube(0.0f, 4.0f, -10.0f, -5.0f, 2.5f, 3.0f, 8, body);
  b.Tube(0.0f, 4.0f, -10.6f, -10.0f, 1.8f, 1.8f, 8, lens);
  return b.Finish();
}

// Stage-1 boss, the rotating axe: a hub with two blades reaching x +-60 and
// arms to z +-32, its underside at y -25.
ModelMesh AxeBoss() {
  MeshBuilder b;
  const int hub = b.Material(Paint(0.7f, 0.5f, 0.2f, "hull.bmp", 40.0f));
  const int blade = b.Material(Paint(0.8f, 0.8f, 0.85f, "panel.bmp", 80.0f));
  const int dark = b.Material(Paint(0.25f, 0.15f, 0.1f));
  // The hub stands upright: its lofted axis turned from z to y.
  b.Place({}, 0.0f, -90.0f);
  b.Loft({{-25.0f, 10.0f, 10.0f}, {-15.0f, 22.0f, 22.0f}, {5.0f, 20.0f, 20.0f}, {10.0f, 14.0f, 14.0f}}, 10, hub);
  // Blades, engine arms and missile pods, point-symmetric about the hub.
  for (int side = 0; side < 2; ++side) {
    b.Place({}, 180.0f * static_cast<float>(side));
    b.Plate({{18.0f, -6.0f}, {45.0f, -22.0f}, {60.0f, -12.0f}, {62.0f, 12.0f}, {45.0f, 24.0f}, {18.0f, 6.0f}}, -4.0f,
            4.0f, blade);
    b.Box({18.0f, -4.0f, 20.0f}, {32.0f, 4.0f, 36.0f}, dark);
    b.Box({36.0f, -25.0f, -4.0f}, {44.0f, -4.0f, 4.0f}, dark);
  }
  b.ResetPlacement();
  // Bolt ports under both blades, at z -20.
  Mirrored(b, [&] { b.Box({56.0f, -25.0f, -24.0f}, {62.0f, -4.0f, -16.0f}, dark); });
  return b.Finish();
}

// The serpent boss: head (nose at z -35, centre near the origin), body links
// 25 long with legs, and the tail.
ModelMesh SerpentPiece(int piece) {
  MeshBuilder b;
  const int shell = b.Material(Paint(0.25f, 0.55f, 0.3f, "hull.bmp", 40.0f));
  const int joint = b.Material(Paint(0.7f, 0.65f, 0.2f, "panel.bmp"));
  const int eye = b.Material(Glowing(1.0f, 0.2f, 0.1f, 1.0f));
  if (piece == 0) {
    b.Loft({{-35.0f, 0.0f, 0.0f, 0.0f, -2.0f},
            {-20.0f, 9.0f, 6.0f},
            {0.0f, 13.0f, 8.0f},
            {16.0f, 11.0f, 8.0f},
            {30.0f, 6.0f, 5.0f}},
           8, shell);
    b.Tube(0.0f, 0.0f, 24.0f, 32.0f, 4.5f, 4.5f, 8, joint);  // the neck joint
    Mirrored(b, [&] {
      b.Ellipsoid({6.0f, 5.0f, -18.0f}, {1.5f, 1.5f, 2.0f}, 3, 6, eye);
      b.Plate({{5.0f, -34.0f}, {9.0f, -20.0f}, {9.0f, -14.0f}, {5.0f, -20.0f}}, -6.0f, -3.0f, joint);
    });
  } else if (piece == 1) {
    b.Loft({{-12.5f, 7.0f, 5.0f}, {-8.0f, 10.0f, 7.0f}, {8.0f, 10.0f, 7.0f}, {12.5f, 7.0f, 5.0f}}, 8, shell);
    b.Tube(0.0f, 0.0f, -2.0f, 2.0f, 10.5f, 10.5f, 8, joint);
    Mirrored(b, [&] { b.Plate({{9.0f, -3.0f}, {16.0f, -1.0f}, {16.0f, 1.0f}, {9.0f, 3.0f}}, -8.0f, -6.0f, joint); });
  } else {
    b.Loft({{-12.5f, 7.0f, 5.0f}, {0.0f, 5.0f, 4.0f}, {14.0f, 2.0f, 2.0f}}, 8, shell);
    Mirrored(b, [&] { b.Plate({{1.0f, 12.0f}, {8.0f, 18.0f}, {6.0f, 22.0f}, {1.0f, 16.0f}}, -1.0f, 1.0f, joint); });
  }
  return b.Finish();
}

// The last boss, the moth: wings to x +-80, z -50 to 55, underside pods down
// to y -25, engines at the back, turret seats at (+-8.5, 0, 53.4).
ModelMesh MothBoss() {
  MeshBuilder b;
  const int body = b.Material(Paint(0.45f, 0.3f, 0.55f, "hull.bmp", 40.0f));
  const int wing = b.Material(Paint(0.75f, 0.65f, 0.5f, "panel.bmp"));
  const int dark = b.Material(Paint(0.2f, 0.15f, 0.2f));
  const int eye = b.Material(Glowing(0.2f, 0.9f, 1.0f, 1.0f));
  b.Loft({{-50.0f, 0.0f, 0.0f, 0.0f, -2.0f},
          {-35.0f, 9.0f, 8.0f},
          {0.0f, 14.0f, 10.0f},
          {40.0f, 12.0f, 8.0f},
          {55.0f, 8.0f, 5.0f}},
         8, body);
  b.Box({-11.0f, 0.0f, 48.0f}, {11.0f, 3.0f, 58.0f}, dark);
  Mirrored(b, [&] {
    b.Ellipsoid({6.0f, 4.0f, -38.0f}, {3.0f, 3.0f, 3.0f}, 3, 6, eye);
    b.Plate({{12.0f, -30.0f}, {50.0f, -40.0f}, {82.0f, -10.0f}, {82.0f, 20.0f}, {40.0f, 30.0f}, {12.0f, 20.0f}}, -3.0f,
            0.0f, wing);
    b.Plate({{12.0f, 22.0f}, {40.0f, 32.0f}, {70.0f, 50.0f}, {30.0f, 50.0f}, {12.0f, 40.0f}}, -4.0f, -1.0f, wing);
    b.Tube(23.403f, -4.333f, 30.0f, 44.257f, 3.0f, 2.8f, 8, dark);
    b.Tube(44.849f, -5.293f, 26.0f, 38.37f, 2.4f, 2.2f, 8, dark);
    for (float x : {40.0f, 60.0f, 80.0f}) b.Box({x - 2.5f, -25.0f, -2.0f}, {x + 2.5f, -3.0f, 32.0f}, dark);
  });
  return b.Finish();
}

// Missiles: about 5 long with four tail fins.
ModelMesh Missile(const MeshMaterial& main, const MeshMaterial& tip) {
  MeshBuilder b;
  const int body = b.Material(main);
  const int nose = b.Material(tip);
  b.Loft({{-2.6f, 0.0f, 0.0f}, {-1.8f, 0.35f, 0.35f}}, 8, nose);
  b.Loft({{-1.8f, 0.35f, 0.35f}, {2.4f, 0.35f, 0.35f}, {2.6f, 0.25f, 0.25f}}, 8, body);
  for (int k = 0; k < 4; ++k) {
    b.Place({}, 0.0f, 0.0f, 45.0f + 90.0f * static_cast<float>(k));
    b.Plate({{0.3f, 1.2f}, {1.0f, 2.0f}, {1.0f, 2.6f}, {0.3f, 2.6f}}, -0.04f, 0.04f, nose);
  }
  return b.Finish();
}

// Enemy bullets: about 2 across, with points that show their spin.
ModelMesh Bullet(int points, const MeshMaterial& glow) {
  MeshBuilder b;
  const int m = b.Material(glow);
  b.Ellipsoid({}, {0.55f, 0.55f, 0.55f}, 4, 6, m);
  for (int k = 0; k < points; ++k) {
    b.Place({}, 360.0f / static_cast<float>(points) * static_cast<float>(k));
    b.Plate({{0.3f, -0.25f}, {1.0f, 0.0f}, {0.3f, 0.25f}}, -0.15f, 0.15f, m);
  }
  return b.Finish();
}

// Debris: jagged chunks about a unit across.
ModelMesh Fragment(int kind) {
  MeshBuilder b;
  const int m = b.Material(Paint(0.5f, 0.5f, 0.5f, "panel.bmp"));
  if (kind == 0) {
    const V3 top = {0.0f, 0.6f, 0.0f}, a = {-0.5f, -0.3f, -0.4f}, c = {0.5f, -0.3f, -0.4f}, d = {0.0f, -0.3f, 0.6f};
    b.Triangle(top, c, a, m);
    b.Triangle(top, d, c, m);
    b.Triangle(top, a, d, m);
    b.Triangle(a, c, d, m);
  } else {
    b.Plate({{-0.6f, -0.4f}, {0.5f, -0.5f}, {0.6f, 0.3f}, {-0.2f, 0.6f}}, -0.15f, 0.15f, m);
  }
  return b.Finish();
}

// The shield item: a glowing crystal in a ring, drawn additively.
ModelMesh ShieldItem() {
  MeshBuilder b;
  const int core = b.Material(Glowing(0.3f, 1.0f, 0.6f, 0.8f));
  const int ring = b.Material(Glowing(0.2f, 0.6f, 1.0f, 0.6f));
  b.Place({}, 0.0f, -90.0f);
  b.Loft({{-4.0f, 0.0f, 0.0f}, {0.0f, 2.5f, 2.5f}, {4.0f, 0.0f, 0.0f}}, 6, core);
  b.ResetPlacement();
  for (int k = 0; k < 12; ++k) {
    b.Place({}, 30.0f * static_cast<float>(k));
    b.Box({4.0f, -0.3f, -1.1f}, {4.8f, 0.3f, 1.1f}, ring);
  }
  b.ResetPlacement();
  return b.Finish();
}

// The laser beam: a bar 40 long centred on the origin, +-0.5 across; the game
// stretches it ten times along z and widens it.
ModelMesh LaserBeam() {
  MeshBuilder b;
  const int glow = b.Material(Glowing(1.0f, 0.35f, 0.5f, 1.0f));
  b.Loft({{-20.0f, 0.5f, 0.5f}, {20.0f, 0.5f, 0.5f}}, 8, glow);
  return b.Finish();
}

// The rock of stage 2: a lumpy boulder about 14 across, showing its texture.
ModelMesh Rock() {
  MeshBuilder b;
  const int stone = b.Material(Paint(0.8f, 0.75f, 0.7f, "rock.bmp", 5.0f));
  b.Ellipsoid({}, {7.0f, 6.0f, 7.5f}, 6, 9, stone);
  b.Roughen(0.35f, 77u);
  return b.Finish();
}

}  // namespace

std::vector<ModelEntry> BuildModels() {
  const MeshMaterial red = Paint(0.8f, 0.15f, 0.1f, "panel.bmp", 30.0f);
  const MeshMaterial blue = Paint(0.15f, 0.3f, 0.85f, "panel.bmp", 30.0f);
  const MeshMaterial black = Paint(0.12f, 0.12f, 0.14f, "panel.bmp", 30.0f);
  const MeshMaterial yellow = Paint(0.95f, 0.8f, 0.1f, "panel.bmp", 30.0f);
  const MeshMaterial green = Paint(0.15f, 0.6f, 0.2f, "panel.bmp", 30.0f);
  const MeshMaterial orange = Paint(1.0f, 0.45f, 0.05f, "panel.bmp", 30.0f);
  std::vector<ModelEntry> built;
  auto add = [&](const char* name, ModelMesh mesh) { built.push_back({name, std::move(mesh)}); };
  add("model\\myship.x", Fighter(red, blue));
  add("model\\myship2.x", Fighter(black, yellow));
  add("model\\myship3.x", Fighter(green, orange));
  add("model\\ebomb.x", ChargeBomb());
  add("model\\jtama.x", PlayerShot());
  add("model\\zako1.x", SmallCraft(6.0f, 1.5f, Paint(0.6f, 0.6f, 0.65f, "panel.bmp"), Paint(0.7f, 0.2f, 0.2f), false));
  add("model\\zako2.x", SmallCraft(14.0f, 1.6f, Paint(0.5f, 0.55f, 0.7f, "panel.bmp"), Paint(0.9f, 0.6f, 0.1f), false));
  add("model\\zako3.x", GroundCraft(Paint(0.55f, 0.5f, 0.4f, "panel.bmp"), Paint(0.35f, 0.4f, 0.3f)));
  add("model\\zako3_2.x", GroundCraft(Paint(0.4f, 0.45f, 0.55f, "panel.bmp"), Paint(0.6f, 0.3f, 0.2f)));
  add("model\\zako4.x", Bomber());
  add("model\\hzako1.x", SmallCraft(6.0f, 1.5f, Paint(0.75f, 0.72f, 0.6f, "panel.bmp"), Paint(0.2f, 0.5f, 0.7f), true));
  add("model\\bzako1.x", Helicopter(true, 1.8f, 9.0f));
  add("model\\bzako1c.x", Rotor());
  add("model\\heli1.x", Helicopter(false, 1.0f, 5.0f));
  add("model\\heli2.x", Helicopter(true, 1.0f, 5.0f));
  add("model\\tank2.x", Tank());
  add("model\\tank2H.x", TankTurret());
  add("model\\snake_h.x", SnakePiece(0));
  add("model\\snake_b.x", SnakePiece(1));
  add("model\\snake_t.x", SnakePiece(2));
  add("model\\mboss1.x", MidBoss1());
  add("model\\mboss2.x", MidBoss2());
  add("model\\senkan1.x", Battleship());
  add("model\\senkanH.x", ShipTurret());
  add("model\\senkanH2.x", LaserTurret());
  add("model\\boss1.x", AxeBoss());
  add("model\\boss2_h.x", SerpentPiece(0));
  add("model\\boss2_b.x", SerpentPiece(1));
  add("model\\boss2_t.x", SerpentPiece(2));
  add("model\\boss3.x", MothBoss());
  add("model\\missile1.x", Missile(Paint(0.9f, 0.9f, 0.9f), Paint(0.85f, 0.1f, 0.1f)));
  add("model\\missile2.x", Missile(Paint(0.5f, 0.55f, 0.5f), Paint(0.95f, 0.8f, 0.1f)));
  add("model\\missile3.x", Missile(Paint(0.15f, 0.15f, 0.15f), Paint(0.95f, 0.45f, 0.1f)));
  add("model\\tama.x", Bullet(3, Glowing(1.0f, 0.5f, 0.2f, 1.0f)));
  add("model\\tama2.x", Bullet(4, Glowing(0.7f, 0.3f, 1.0f, 1.0f)));
  add("model\\hahen1.x", Fragment(0));
  add("model\\hahen2.x", Fragment(1));
  add("model\\item.x", ShieldItem());
  add("model\\laser.x", LaserBeam());
  add("model\\iwa.x", Rock());
  // The set holds the models of the game's list, in its order: a model it
  // names that has no stand-in here, or one built here that it does not
  // name, stops the generator.
  std::vector<ModelEntry> list;
  for (const ModelPreloadEntry* row = kModelPreloadList; row->file != nullptr; ++row) {
    const auto found =
        std::find_if(built.begin(), built.end(), [&](const ModelEntry& m) { return m.name == row->file; });
    if (found == built.end()) {
      throw std::runtime_error(std::string("no stand-in model for ") + row->file + " (content/generator/models.cpp)");
    }
    list.push_back(std::move(*found));
    built.erase(found);
  }
  if (!built.empty()) {
    throw std::runtime_error(built.front().name + " is built but not in kModelPreloadList (game/model_list.h)");
  }
  return list;
}

}  // namespace datagen
