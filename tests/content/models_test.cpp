// The models of the generated set, loaded as the model cache loads them, and
// measured against the attachment points and sizes the actors rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/mesh.h"
#include "platform/xfile.h"
#include "tests/content/data_set_fixture.h"

namespace content_test {
namespace {

// Loads models by name, measures them and checks their geometry, materials and bounds against
// fixed expectations. LoadModel opens a model, builds a mesh from it, closes it again and then
// computes the bounding sphere and box from the mesh's own vertices. The result owns the mesh, and
// a null mesh marks a failed load, in which case the radius stays 0. The first test walks the
// indices and vertices of each listed model, the second compares bounds with a table of size
// hints, and the third checks traits of a few chosen models.
struct LoadedModel {
  std::unique_ptr<plat::Mesh> mesh;
  std::vector<plat::MeshMaterial> materials;
  Vec3 centre, boxMin, boxMax;
  float radius = 0.0f;
};

LoadedModel LoadModel(const std::string& name) {
  LoadedModel m;
  const plat::XDataObject* object = OpenModelXFile(name.c_str());
  if (object) {
    plat::Mesh* mesh = nullptr;
    uint32_t count = 0;
    // Zero means success. On any other result the mesh pointer is not adopted, so callers see a
    // null mesh.
    if (plat::LoadMeshFromXof(object, plat::kMeshManaged, nullptr, nullptr, &m.materials, &count, &mesh) == 0)
      m.mesh.reset(mesh);
  }
  // Runs whether or not the open succeeded, and must stay after the load, which still reads from
  // object.
  CloseModelXFile();
  if (m.mesh) {
    plat::ComputeBoundingSphere(m.mesh->Vertices(), m.mesh->GetNumVertices(), m.mesh->GetFVF(), &m.centre, &m.radius);
    plat::ComputeBoundingBox(m.mesh->Vertices(), m.mesh->GetNumVertices(), m.mesh->GetFVF(), &m.boxMin, &m.boxMax);
  }
  return m;
}

// Position, normal and texture coordinates of vertex i (format 0x112).
const float* VertexFloats(const plat::Mesh& mesh, uint32_t i) {
  // The returned floats are x, y, z at 0 to 2, the normal at 3 to 5 and the texture coordinates at
  // 6 and 7. They point into the mesh, so they are valid only while it lives. The index is widened
  // before the multiplication so that a large offset does not wrap at 32 bits.
  return reinterpret_cast<const float*>(mesh.Vertices() + static_cast<size_t>(i) * mesh.GetStride());
}

using Models = MountedDataSet;

TEST_F(Models, EveryModelLoadsWithNormalsFacingOutward) {
  for (const std::string& name : ModelNames()) {
    const LoadedModel m = LoadModel(name);
    // An ASSERT ends the whole test, so the models after a failing one go unchecked; an EXPECT
    // records the failure and carries on.
    ASSERT_NE(m.mesh, nullptr) << name;
    // Normals and one texture coordinate set, so the cache keeps the file's normals.
    EXPECT_EQ(m.mesh->GetFVF(), plat::kMeshFvfPositionNormalTex1) << name;
    ASSERT_GT(m.mesh->GetNumFaces(), 0u) << name;
    ASSERT_FALSE(m.materials.empty()) << name;
    double volume = 0.0;
    const std::vector<uint16_t>& index = m.mesh->Indices();
    for (uint32_t f = 0; f < m.mesh->GetNumFaces(); ++f) {
      // Each face takes three consecutive indices: face 2 uses entries 6, 7 and 8.
      const float* a = VertexFloats(*m.mesh, index[f * 3]);
      const float* b = VertexFloats(*m.mesh, index[f * 3 + 1]);
      const float* c = VertexFloats(*m.mesh, index[f * 3 + 2]);
      // The face's winding and its stored normal agree (front faces turn
      // counter-clockwise on screen, as the cull mode expects).
      const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      // The cross product of the two edges from a. With a at the origin, b = (1, 0, 0) and c = (0,
      // 1, 0) it is (0, 0, 1), so the stored normal needs a positive z.
      const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      // Tests the normal of the face's first corner. The comparison is strict, so a face without
      // area, whose cross product is zero, fails too.
      ASSERT_GT(n[0] * a[3] + n[1] * a[4] + n[2] * a[5], 0.0) << name << " face " << f;
      // Adds the signed volume of the tetrahedron from the origin to the face. Corners (1, 0, 0),
      // (0, 1, 0), (0, 0, 1) give 1/6, and swapping two of them gives -1/6. Over a closed surface
      // the sum does not depend on where the origin lies.
      volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                 a[2] * (b[0] * c[1] - b[1] * c[0])) /
                6.0;
      // A face's attribute is an index into materials: with two materials, 0 and 1 pass and 2
      // fails.
      ASSERT_LT(m.mesh->Attributes()[f], m.materials.size()) << name;
    }
    // Closed parts wound outward enclose a positive volume.
    EXPECT_GT(volume, 0.0) << name;
    // The winding check looks at the sign alone, so the length of the normals needs this pass of
    // its own.
    for (uint32_t v = 0; v < m.mesh->GetNumVertices(); ++v) {
      const float* p = VertexFloats(*m.mesh, v);
      ASSERT_NEAR(std::sqrt(p[3] * p[3] + p[4] * p[4] + p[5] * p[5]), 1.0, 1e-3) << name;
    }
    for (const plat::MeshMaterial& mat : m.materials) {
      EXPECT_GT(mat.matD3D.diffuse.a, 0.0f) << name;
      if (mat.textureFilename.empty()) continue;
      // Material textures are loose files beside the models.
      EXPECT_TRUE(std::filesystem::is_regular_file(LoosePath("model\\" + mat.textureFilename)))
          << name << ": " << mat.textureFilename;
      // A substring match, so myship2 and myship3 are covered as well; their textures must exist
      // in both places.
      if (name.find("myship") != std::string::npos) {
        EXPECT_TRUE(std::filesystem::is_regular_file(LoosePath(".\\DATA\\" + mat.textureFilename)))
            << name << ": " << mat.textureFilename;
      }
    }
  }
}

struct SizeHint {
  const char* model;
  // Both limits are inclusive.
  float minRadius, maxRadius;
  std::vector<Vec3> points;  // attachment points that must lie within the box (0.5 units of slack)
};

TEST_F(Models, BoundsFitTheAttachmentPointsOfEachKind) {
  // Shared by the three fighters, so a change here applies to each of them.
  const std::vector<Vec3> fighter = {{0.745f, -0.056f, 5.461f},
                                     {-0.745f, -0.056f, 5.461f},
                                     {3.0f, -1.0f, -5.0f},
                                     {-3.0f, -0.5f, -5.0f},
                                     {0.0f, 0.0f, -5.0f}};
  const std::vector<SizeHint> hints = {
      {"model\\myship.x", 5.0f, 9.0f, fighter},
      {"model\\myship2.x", 5.0f, 9.0f, fighter},
      {"model\\myship3.x", 5.0f, 9.0f, fighter},
      {"model\\ebomb.x", 0.8f, 3.0f, {}},
      {"model\\jtama.x", 3.0f, 5.0f, {{0.0f, 0.0f, -4.0f}}},
      {"model\\zako1.x", 2.5f, 5.0f, {{1.3f, 0.0f, 3.0f}, {-1.3f, 0.0f, 3.0f}}},
      {"model\\zako2.x", 6.0f, 9.0f, {{1.3f, 0.0f, 6.8f}, {-1.3f, 0.0f, 6.8f}}},
      {"model\\zako3.x", 8.0f, 13.0f, {{0.0f, -4.0f, 10.0f}, {0.0f, 4.0f, 0.0f}}},
      {"model\\zako3_2.x", 8.0f, 13.0f, {{0.0f, -4.0f, 10.0f}}},
      {"model\\zako4.x", 15.0f, 24.0f, {{6.0f, -3.0f, 17.2f}, {-6.0f, -3.0f, 17.2f}, {0.0f, 6.0f, 8.0f}}},
      {"model\\hzako1.x", 2.5f, 5.0f, {{1.3f, 0.0f, 3.0f}, {-1.3f, 0.0f, 3.0f}}},
      {"model\\bzako1.x", 12.0f, 30.0f, {{0.0f, 9.0f, 0.0f}, {0.0f, -8.0f, 0.0f}}},
      {"model\\bzako1c.x", 15.0f, 30.0f, {{0.0f, 9.0f, 0.0f}}},
      {"model\\heli1.x", 6.0f, 13.0f, {{0.0f, 5.0f, 0.0f}, {0.0f, -8.0f, 0.0f}}},
      {"model\\heli2.x", 6.0f, 13.0f, {{0.0f, 5.0f, 0.0f}, {0.0f, -8.0f, 0.0f}}},
      {"model\\tank2.x", 6.0f, 14.0f, {{0.0f, 5.0f, 0.0f}, {0.0f, -3.0f, 0.0f}}},
      {"model\\tank2H.x", 6.0f, 14.0f, {{0.0f, 12.0f, -15.0f}, {0.0f, 1.0f, 0.0f}}},
      {"model\\snake_h.x", 4.0f, 8.0f, {}},
      {"model\\snake_b.x", 4.0f, 8.0f, {}},
      {"model\\snake_t.x", 4.0f, 8.0f, {}},
      {"model\\mboss1.x",
       18.0f,
       35.0f,
       {{6.085f, -5.041f, -16.681f},
        {-6.085f, -5.041f, -16.681f},
        {10.51f, -5.734f, 17.517f},
        {-10.51f, -5.734f, 17.517f}}},
      {"model\\mboss2.x",
       45.0f,
       80.0f,
       {{14.114f, -2.5f, 44.577f},
        {-27.658f, -2.5f, 36.967f},
        {61.5f, -2.5f, 20.0f},
        {-61.5f, -2.5f, 20.0f},
        {-61.498f, 0.0f, 19.357f},
        {47.069f, 0.0f, 31.709f},
        {-50.0f, -6.0f, -30.0f},
        {55.0f, -6.0f, -10.0f}}},
      {"model\\senkan1.x",
       80.0f,
       130.0f,
       {{0.0f, 20.0f, -70.0f},
        {0.0f, 20.0f, -35.0f},
        {0.0f, 20.0f, 60.0f},
        {-44.89f, 0.0f, 31.7f},
        {-47.071f, 0.0f, 52.5f}}},
      {"model\\senkanH.x", 10.0f, 20.0f, {{0.0f, 5.0f, -25.0f}}},
      {"model\\senkanH2.x", 5.0f, 15.0f, {}},
      {"model\\boss1.x",
       50.0f,
       80.0f,
       {{25.0f, 0.0f, 32.0f},
        {-25.0f, 0.0f, -32.0f},
        {40.0f, -25.0f, 0.0f},
        {-40.0f, -25.0f, 0.0f},
        {60.0f, -25.0f, -20.0f},
        {-60.0f, -25.0f, -20.0f},
        {0.0f, 0.0f, 30.0f}}},
      {"model\\boss2_h.x", 20.0f, 40.0f, {{0.0f, 0.0f, -35.0f}}},
      {"model\\boss2_b.x", 12.0f, 25.0f, {{0.0f, 0.0f, -12.5f}, {0.0f, 0.0f, 12.5f}}},
      {"model\\boss2_t.x", 12.0f, 30.0f, {}},
      {"model\\boss3.x",
       60.0f,
       110.0f,
       {{23.403f, -4.333f, 44.257f},
        {-44.849f, -5.293f, 38.37f},
        {8.455f, 0.0f, 53.406f},
        {-8.455f, 0.0f, 53.406f},
        {80.0f, -25.0f, 30.0f},
        {-40.0f, -25.0f, 0.0f}}},
      {"model\\missile1.x", 2.0f, 4.0f, {{0.0f, 0.0f, -2.5f}}},
      {"model\\missile2.x", 2.0f, 4.0f, {{0.0f, 0.0f, -2.5f}}},
      {"model\\missile3.x", 2.0f, 4.0f, {{0.0f, 0.0f, -2.5f}}},
      {"model\\tama.x", 0.7f, 1.5f, {}},
      {"model\\tama2.x", 0.7f, 1.5f, {}},
      {"model\\hahen1.x", 0.3f, 1.5f, {}},
      {"model\\hahen2.x", 0.3f, 1.5f, {}},
      {"model\\item.x", 3.0f, 8.0f, {}},
      {"model\\laser.x", 18.0f, 22.0f, {{0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 20.0f}}},
      {"model\\iwa.x", 4.0f, 12.0f, {}},
  };
  // One hint for each model of the game's list, and none for another.
  for (const std::string& name : ModelNames()) {
    // A count of 0 means the hint is missing and 2 means it is duplicated. The name is a
    // std::string, so the text is compared, not the pointers.
    EXPECT_EQ(std::count_if(hints.begin(), hints.end(), [&](const SizeHint& h) { return h.model == name; }), 1)
        << name << " needs one size hint here";
  }
  for (const SizeHint& h : hints) {
    // The range takes begin and end from two separate calls, which relies on ModelNames()
    // returning the same container each time.
    EXPECT_EQ(std::count(ModelNames().begin(), ModelNames().end(), h.model), 1)
        << h.model << " is not a model of the list";
    const LoadedModel m = LoadModel(h.model);
    ASSERT_NE(m.mesh, nullptr) << h.model;
    EXPECT_GE(m.radius, h.minRadius) << h.model;
    EXPECT_LE(m.radius, h.maxRadius) << h.model;
    for (const Vec3& p : h.points) {
      // The slack widens the box on both sides of each axis. For missile1's point at z = -2.5,
      // boxMin.z may be at most -2.0.
      EXPECT_TRUE(p.x >= m.boxMin.x - 0.5f && p.x <= m.boxMax.x + 0.5f && p.y >= m.boxMin.y - 0.5f &&
                  p.y <= m.boxMax.y + 0.5f && p.z >= m.boxMin.z - 0.5f && p.z <= m.boxMax.z + 0.5f)
          << h.model << ": (" << p.x << ", " << p.y << ", " << p.z << ") outside (" << m.boxMin.x << ", " << m.boxMin.y
          << ", " << m.boxMin.z << ")-(" << m.boxMax.x << ", " << m.boxMax.y << ", " << m.boxMax.z << ")";
    }
  }
}

TEST_F(Models, KindsThatTheGameTreatsSpeciallyHaveTheirShape) {
  // Noses toward -z: the front reaches further from the centre than the tail.
  for (const char* name : {"model\\myship.x", "model\\missile1.x", "model\\missile2.x", "model\\jtama.x"}) {
    const LoadedModel m = LoadModel(name);
    // The factor leaves some tolerance: with boxMax.z at 5, boxMin.z must lie below -4.5.
    EXPECT_LT(m.boxMin.z, -0.9f * m.boxMax.z) << name;
  }
  // Ground craft stand on their lowest point (placed at y = -boxMin.y).
  for (const char* name : {"model\\zako3.x", "model\\tank2.x"}) EXPECT_LT(LoadModel(name).boxMin.y, -2.0f) << name;
  // The big bosses rest at 0.8 of their lowest point and sink from y 60 to it.
  for (const char* name : {"model\\boss1.x", "model\\boss3.x"}) {
    const LoadedModel m = LoadModel(name);
    // At 0.8 of these limits the resting height is between 12 and 24, well below the starting 60.
    EXPECT_GE(m.boxMin.y, -30.0f) << name;
    EXPECT_LE(m.boxMin.y, -15.0f) << name;
  }
  // The serpent's head must come within reach of the rig when it falls.
  const Vec3 head = LoadModel("model\\boss2_h.x").centre;
  // Measures how far the centre of the head's bounding sphere lies from the model's own origin.
  EXPECT_LT(std::sqrt(head.x * head.x + head.y * head.y + head.z * head.z), 10.0f);
  // The laser is a bar: thin across, stretched along z.
  const LoadedModel laser = LoadModel("model\\laser.x");
  // One side of x and one of y are measured here. The length along z is covered by the laser's
  // size hint, whose points at -20 and 20 need a box reaching at least -19.5 and 19.5.
  EXPECT_NEAR(laser.boxMax.x, 0.5f, 0.05f);
  EXPECT_NEAR(laser.boxMin.y, -0.5f, 0.05f);
  // The three fighters differ in their colours.
  std::vector<plat::ColorValue> schemes;
  for (const char* name : {"model\\myship.x", "model\\myship2.x", "model\\myship3.x"}) {
    const LoadedModel m = LoadModel(name);
    // Guards the two indexed reads below, which would run past the end of a shorter list.
    ASSERT_GE(m.materials.size(), 2u);
    schemes.push_back(m.materials[0].matD3D.diffuse);
    schemes.push_back(m.materials[1].matD3D.diffuse);
  }
  // Compares each pair of the six colours once, including the two of the same fighter. Entries 0
  // and 1 belong to myship, 2 and 3 to myship2, 4 and 5 to myship3.
  for (size_t i = 0; i < schemes.size(); ++i)
    for (size_t j = i + 1; j < schemes.size(); ++j) {
      // The sum of the red, green and blue differences, with alpha left out. Colours (1, 0, 0) and
      // (0.8, 0.2, 0) are about 0.4 apart and pass; (1, 0, 0) and (0.8, 0, 0) are about 0.2 apart
      // and fail.
      const float d = std::fabs(schemes[i].r - schemes[j].r) + std::fabs(schemes[i].g - schemes[j].g) +
                      std::fabs(schemes[i].b - schemes[j].b);
      EXPECT_GT(d, 0.3f) << "colours " << i << " and " << j;
    }
}

}  // namespace
}  // namespace content_test
