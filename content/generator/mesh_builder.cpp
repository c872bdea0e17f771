/*
 * Builds flat-shaded meshes one triangle at a time. The shape functions cut their surfaces into
 * triangles and quads, and everything ends in Triangle, which applies the current placement,
 * derives the face normal and appends three vertices of its own. The placement set by Place stays
 * in force for the parts that follow until it is set again. Roughen works on vertices that are
 * already placed and leaves parts added after it unmoved, so it belongs after the last part.
 */
#include "content/generator/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/generator/picture.h"

namespace datagen {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A zero vector has no direction; it yields straight up rather than a division by zero.
V3 Normalised(V3 a) {
  const float l = Length(a);
  return l > 0.0f ? a * (1.0f / l) : V3{0.0f, 1.0f, 0.0f};
}

// Texture coordinates by projection onto the plane the face is most parallel to.
void ProjectUv(MeshVertex& v, V3 n) {
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  // One texture repeat spans 8 units, so x = 12 gives u = 1.5.
  constexpr float kScale = 1.0f / 8.0f;
  // Ties go to the y axis first: a normal of (0.7, 0.7, 0) is mapped from above.
  if (ay >= ax && ay >= az) {
    v.u = v.position.x * kScale;
    v.v = v.position.z * kScale;
  } else if (ax >= az) {
    v.u = v.position.z * kScale;
    v.v = -v.position.y * kScale;
  } else {
    v.u = v.position.x * kScale;
    v.v = -v.position.y * kScale;
  }
}

}  // namespace

// Equal materials are not merged; each call appends an entry, and its position is the index the
// faces store.
int MeshBuilder::Material(const MeshMaterial& m) {
  mesh_.materials.push_back(m);
  return static_cast<int>(mesh_.materials.size()) - 1;
}

// With row vectors the leftmost matrix acts first, so a point is rolled, then pitched, then yawed.
// A pitch of -90 takes (0, 0, 1) to (0, 1, 0), which stands a hull lofted along z upright.
void MeshBuilder::Place(V3 offset, float yawDeg, float pitchDeg, float rollDeg, bool mirrored) {
  // Row-vector convention: p' = p * Rz * Rx * Ry.
  const float cy = std::cos(yawDeg * kDegrees), sy = std::sin(yawDeg * kDegrees);
  const float cp = std::cos(pitchDeg * kDegrees), sp = std::sin(pitchDeg * kDegrees);
  const float cr = std::cos(rollDeg * kDegrees), sr = std::sin(rollDeg * kDegrees);
  const float rz[3][3] = {{cr, sr, 0}, {-sr, cr, 0}, {0, 0, 1}};
  const float rx[3][3] = {{1, 0, 0}, {0, cp, sp}, {0, -sp, cp}};
  const float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
  float t[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      t[i][j] = 0.0f;
      for (int k = 0; k < 3; ++k) t[i][j] += rz[i][k] * rx[k][j];
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m_[i][j] = 0.0f;
      for (int k = 0; k < 3; ++k) m_[i][j] += t[i][k] * ry[k][j];
    }
  offset_ = offset;
  mirrored_ = mirrored;
}

V3 MeshBuilder::Apply(V3 p) const {
  // The flip comes before the rotation, so it mirrors the part in its own coordinates, not in the
  // model's.
  if (mirrored_) p.x = -p.x;
  return V3{p.x * m_[0][0] + p.y * m_[1][0] + p.z * m_[2][0], p.x * m_[0][1] + p.y * m_[1][1] + p.z * m_[2][1],
            p.x * m_[0][2] + p.y * m_[1][2] + p.z * m_[2][2]} +
         offset_;
}

V3 MeshBuilder::ApplyNormal(V3 n) const {
  if (mirrored_) n.x = -n.x;
  return Normalised({n.x * m_[0][0] + n.y * m_[1][0] + n.z * m_[2][0], n.x * m_[0][1] + n.y * m_[1][1] + n.z * m_[2][1],
                     n.x * m_[0][2] + n.y * m_[1][2] + n.z * m_[2][2]});
}

void MeshBuilder::Triangle(V3 a, V3 b, V3 c, int material) {
  if (mirrored_) std::swap(b, c);  // a mirror turns the winding round
  a = Apply(a);
  b = Apply(b);
  c = Apply(c);
  // Taken from the placed corners, so the normal already includes rotation and mirroring.
  const V3 n = Cross(b - a, c - a);
  if (Length(n) < 1e-9f) return;  // degenerate: no face
  const V3 unit = Normalised(n);
  // Indices are 16 bits wide and vertices are not shared, so a mesh holds at most 65535 / 3 =
  // 21845 triangles; the check must precede the narrowing cast below.
  if (mesh_.vertices.size() + 3 > 65535) throw std::runtime_error("a model has too many vertices");
  const auto base = static_cast<std::uint16_t>(mesh_.vertices.size());
  for (V3 p : {a, b, c}) {
    MeshVertex v{p, unit};
    ProjectUv(v, unit);
    mesh_.vertices.push_back(v);
  }
  mesh_.faces.push_back({base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
  mesh_.faceMaterials.push_back(static_cast<std::uint32_t>(material));
}

// Split along a-c, with a normal for each half. If two neighbouring corners coincide, the
// collapsed half is dropped and the other remains.
void MeshBuilder::Quad(V3 a, V3 b, V3 c, V3 d, int material) {
  Triangle(a, b, c, material);
  Triangle(a, c, d, material);
}

// Needs at least one section, with z ascending, or the sides face inward. A section of zero width
// and height makes a tip: its cap and the collapsed halves of its quads vanish in Triangle.
void MeshBuilder::Loft(const std::vector<Section>& sections, int sides, int material) {
  auto corner = [&](const Section& s, int k) {
    // Corners run from the top over -x, the bottom and +x.
    const float angle = static_cast<float>(k) * 2.0f * 3.14159265f / static_cast<float>(sides);
    // Corners lie on the ellipse, so w is fully reached only when sides is a multiple of 4; with 6
    // sides the widest corner is at 0.866 w.
    return V3{s.cx - std::sin(angle) * s.w, s.cy + std::cos(angle) * s.h, s.z};
  };
  for (size_t i = 0; i + 1 < sections.size(); ++i)
    for (int k = 0; k < sides; ++k) {
      // The modulo reuses corner 0 exactly, so the seam closes without rounding error.
      const V3 a = corner(sections[i], k), b = corner(sections[i], (k + 1) % sides);
      const V3 c = corner(sections[i + 1], (k + 1) % sides), d = corner(sections[i + 1], k);
      Quad(a, b, c, d, material);
    }
  const Section& front = sections.front();
  const Section& back = sections.back();
  for (int k = 1; k + 1 < sides; ++k) {
    Triangle(corner(front, 0), corner(front, k + 1), corner(front, k), material);
    Triangle(corner(back, 0), corner(back, k), corner(back, k + 1), material);
  }
}

// Swapping lo and hi on a single axis would turn the faces inward.
void MeshBuilder::Box(V3 lo, V3 hi, int material) {
  const V3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                   {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  Quad(p[0], p[3], p[2], p[1], material);  // front (-z)
  Quad(p[4], p[5], p[6], p[7], material);  // back (+z)
  Quad(p[0], p[4], p[7], p[3], material);  // left (-x)
  Quad(p[1], p[2], p[6], p[5], material);  // right (+x)
  Quad(p[3], p[7], p[6], p[2], material);  // top
  Quad(p[0], p[1], p[5], p[4], material);  // bottom
}

void MeshBuilder::Plate(const std::vector<std::array<float, 2>>& outline, float y0, float y1, int material) {
  const size_t n = outline.size();
  auto at = [&](size_t i, float y) { return V3{outline[i % n][0], y, outline[i % n][1]}; };
  // Both lids are fans from corner 0, which is why the outline must be convex. Four corners give 2
  // + 2 lid triangles and 8 for the sides.
  for (size_t i = 1; i + 1 < n; ++i) {
    Triangle(at(0, y1), at(i + 1, y1), at(i, y1), material);
    Triangle(at(0, y0), at(i, y0), at(i + 1, y0), material);
  }
  for (size_t i = 0; i < n; ++i) Quad(at(i, y0), at(i, y1), at(i + 1, y1), at(i + 1, y0), material);
}

void MeshBuilder::Ellipsoid(V3 c, V3 r, int rings, int segments, int material) {
  auto point = [&](int ring, int seg) {
    const float theta = static_cast<float>(ring) * 3.14159265f / static_cast<float>(rings);
    const float phi = static_cast<float>(seg) * 2.0f * 3.14159265f / static_cast<float>(segments);
    return V3{c.x + r.x * std::sin(theta) * std::cos(phi), c.y + r.y * std::cos(theta),
              c.z + r.z * std::sin(theta) * std::sin(phi)};
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const V3 a = point(i, j), b = point(i, j + 1), cc = point(i + 1, j + 1), d = point(i + 1, j);
      // At the poles a whole ring shrinks to a point, so one triangle replaces the quad. At the
      // lower pole the sine of the rounded pi is not quite 0, and the degenerate test alone could
      // let slivers through.
      if (i == 0)
        Triangle(a, cc, d, material);
      else if (i == rings - 1)
        Triangle(a, b, d, material);
      else
        Quad(a, b, cc, d, material);
    }
}

void MeshBuilder::Tube(float x, float y, float z0, float z1, float r0, float r1, int sides, int material) {
  Loft({{z0, r0, r0, x, y}, {z1, r1, r1, x, y}}, sides, material);
}

void MeshBuilder::Roughen(float amount, std::uint32_t seed) {
  // Vertices that share a position move together, so the surface stays closed.
  for (MeshVertex& v : mesh_.vertices) {
    // Rounding to 1/64 unit lets corners that differ only by rounding error normally hash alike.
    const auto qx = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v.position.x * 64.0f)));
    const auto qy = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v.position.y * 64.0f)));
    const auto qz = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v.position.z * 64.0f)));
    // The factor lies within 1 +- amount / 2, measured from the model's origin: an amount of 0.35
    // scales by 0.825 to 1.175.
    const float k = 1.0f + amount * (static_cast<float>(Hash(qx ^ seed, qy, qz) & 0xFFFFu) / 65535.0f - 0.5f);
    v.position = v.position * k;
  }
  // Normals follow the moved faces.
  for (const auto& f : mesh_.faces) {
    const V3 n = Normalised(Cross(mesh_.vertices[f[1]].position - mesh_.vertices[f[0]].position,
                                  mesh_.vertices[f[2]].position - mesh_.vertices[f[0]].position));
    // No vertex belongs to two faces, so this overwrites no neighbour's normal. Texture
    // coordinates keep their values from before the move.
    for (std::uint16_t i : f) mesh_.vertices[i].normal = n;
  }
}

}  // namespace datagen
