// Low-poly meshes for the models of the data set: flat-shaded parts (lofted
// hulls, extruded plates, boxes, ellipsoids) with per-face materials.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct V3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

struct MeshVertex {
  V3 position;
  V3 normal;
  float u = 0.0f, v = 0.0f;
};

struct MeshMaterial {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;  // face colour
  float power = 20.0f;
  V3 specular = {0.5f, 0.5f, 0.5f};
  V3 emissive = {0.0f, 0.0f, 0.0f};
  std::string texture;  // file name, empty for none
};

struct ModelMesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::array<std::uint16_t, 3>> faces;
  std::vector<std::uint32_t> faceMaterials;
  std::vector<MeshMaterial> materials;
};

// One cross-section of a lofted hull: at z, centred on (cx, cy), half width w
// and half height h (0 for a point).
struct Section {
  float z, w, h, cx = 0.0f, cy = 0.0f;
};

class MeshBuilder {
 public:
  // Adds a material and returns its index.
  int Material(const MeshMaterial& m);

  // Where the parts that follow go: rotated by yaw (about y), pitch (about x)
  // and roll (about z), in that order, then moved by offset. Mirrored flips x.
  void Place(V3 offset, float yawDeg = 0.0f, float pitchDeg = 0.0f, float rollDeg = 0.0f, bool mirrored = false);
  void ResetPlacement() { Place({}); }

  // A hull along z through the sections (front to back), closed at both ends;
  // the cross-section has `sides` corners (a flattened polygon, first corner on top).
  void Loft(const std::vector<Section>& sections, int sides, int material);
  void Box(V3 min, V3 max, int material);
  // A flat plate: the convex polygon (x, z), its corners in the order that
  // turns from +x towards +z, extruded from y0 to y1.
  void Plate(const std::vector<std::array<float, 2>>& outline, float y0, float y1, int material);
  void Ellipsoid(V3 centre, V3 radii, int rings, int segments, int material);
  // A cylinder along z from z0 to z1 (radii r0 and r1) centred on (x, y).
  void Tube(float x, float y, float z0, float z1, float r0, float r1, int sides, int material);
  // A triangle and a quad (counter-clockwise seen from the outside).
  void Triangle(V3 a, V3 b, V3 c, int material);
  void Quad(V3 a, V3 b, V3 c, V3 d, int material);

  // Moves every vertex radially by a deterministic amount (rocks, debris).
  void Roughen(float amount, std::uint32_t seed);

  ModelMesh Finish() const { return mesh_; }

 private:
  V3 Apply(V3 p) const;
  V3 ApplyNormal(V3 n) const;

  ModelMesh mesh_;
  float m_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  V3 offset_;
  bool mirrored_ = false;
};

}  // namespace datagen
