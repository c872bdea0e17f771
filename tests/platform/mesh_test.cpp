/*
 * Loads meshes from text and binary X data and checks the vertices, indices, materials and
 * adjacency that come out, then the bounds, cloning, normals and drawing built on them. The Load
 * helpers wrap the in-memory loader and take ownership of the mesh it returns. One small model, a
 * square with a triangle beside it, exists both as a description for the binary writer and as
 * text, and most of its expected numbers follow from how its faces share vertices. The last test
 * draws that model through a device and samples the pixels.
 */
#include "platform/mesh.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/xfile.h"
#include "tests/platform/test_device.h"

namespace {

// Owns what one load produced. The mesh pointer stays null when the load failed, so tests assert
// on it before they look further.
struct LoadedMesh {
  std::unique_ptr<plat::Mesh> mesh;
  std::vector<plat::MeshMaterial> materials;
  std::vector<uint32_t> adjacency;
  uint32_t materialCount = 0;
};

// Checks on each load that the result code and the pointer agree: zero comes with a mesh, and
// anything else with null. The raw pointer then passes to the unique_ptr, which deletes it.
LoadedMesh Load(const void* data, size_t size) {
  LoadedMesh out;
  plat::Mesh* mesh = nullptr;
  int result = plat::LoadMeshFromXInMemory(data, size, plat::kMeshManaged, nullptr, &out.adjacency, &out.materials,
                                           &out.materialCount, &mesh);
  EXPECT_EQ(result == 0, mesh != nullptr);
  out.mesh.reset(mesh);
  return out;
}
// Takes the length from the string, so the loader is given the exact size and the terminating zero
// is not counted.
LoadedMesh Load(const std::string& text) { return Load(text.data(), text.size()); }

// A square (one four-cornered face) and a triangle beside it, with normals,
// texture coordinates and two materials.
plat::XMeshDesc SquareAndTriangle() {
  // Normals and texture coordinates run parallel to the positions, one for each vertex. Both faces
  // therefore see the same normal at the corners they share, 1 and 2, and no vertex has to be
  // split: five go in and five come out.
  plat::XMeshDesc desc;
  desc.positions = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {2.0f, 0.5f, 1.0f}};
  desc.normals = {
      {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}};
  desc.texCoords = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}};
  desc.faces = {{0, 1, 2, 3}, {1, 4, 2}};
  // Only the fields that differ from the defaults are set. The text version spells the defaults
  // out, which shows them to be a white opaque colour and zero for the rest.
  plat::XMaterialDesc hull;
  hull.faceColor[0] = 0.8f;
  hull.faceColor[3] = 0.5f;
  hull.power = 20.0f;
  hull.specular[1] = 0.25f;
  hull.emissive[2] = 0.125f;
  hull.textureName = "hull.bmp";
  plat::XMaterialDesc plain;
  desc.materials = {hull, plain};
  desc.faceMaterials = {0, 1};
  return desc;
}

// The text twin of SquareAndTriangle. The two must change together, because the loaded vertices
// are compared byte for byte. The first material is defined outside the mesh and used by name, the
// second is written in place, so both ways of supplying one are covered.
const char kSquareAndTriangleText[] =
    "xof 0302txt 0032\n"
    "Material Hull { 0.8;1.0;1.0;0.5;; 20.0; 0.0;0.25;0.0;; 0.0;0.0;0.125;; TextureFilename { \"hull.bmp\"; } }\n"
    "Mesh {\n"
    " 5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 2;0.5;1;;\n"
    " 2; 4;0,1,2,3;, 3;1,4,2;;\n"
    " MeshNormals { 5; 0;0;-1;, 0;0;-1;, 0;0;-1;, 0;0;-1;, 1;0;0;; 2; 4;0,1,2,3;, 3;1,4,2;; }\n"
    " MeshTextureCoords { 5; 0;1;, 1;1;, 1;0;, 0;0;, 0.5;0.5;; }\n"
    " MeshMaterialList { 2; 2; 0, 1;; { Hull } Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n"
    "}\n";

// Mirrors one vertex of format 0x112: position, normal and one pair of texture coordinates. Eight
// floats take 32 bytes with no gaps, and the copies and the byte comparison below depend on that
// layout.
struct Vertex112 {
  float x, y, z, nx, ny, nz, u, v;
};

TEST(MeshTest, TextAndBinaryFilesOfOneMeshGiveTheSameMesh) {
  std::vector<uint8_t> binary = plat::WriteBinaryXFile(SquareAndTriangle());
  LoadedMesh a = Load(binary.data(), binary.size());
  LoadedMesh b = Load(kSquareAndTriangleText);
  ASSERT_TRUE(a.mesh && b.mesh);

  for (const LoadedMesh* m : {&a, &b}) {
    EXPECT_EQ(m->mesh->GetFVF(), 0x112u);
    EXPECT_EQ(m->mesh->GetOptions(), plat::kMeshManaged);
    EXPECT_EQ(m->mesh->GetNumVertices(), 5u);
    EXPECT_EQ(m->mesh->GetNumFaces(), 3u);  // the square becomes two triangles
    // A face is split as a fan from its first corner: 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3. Both
    // halves inherit the square's material, hence attributes 0, 0, 1. The adjacency below has
    // three entries for each triangle, one for each edge starting at corner 0, 1 and 2. Triangle 0
    // has nothing across edge 0-1, triangle 2 across 1-2 and triangle 1 across 2-0.
    EXPECT_EQ(m->mesh->Indices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 1, 4, 2}));
    EXPECT_EQ(m->mesh->Attributes(), (std::vector<uint32_t>{0, 0, 1}));
    ASSERT_EQ(m->materialCount, 2u);
    const plat::Material& hull = m->materials[0].matD3D;
    EXPECT_EQ(m->materials[0].textureFilename, "hull.bmp");
    EXPECT_EQ(m->materials[1].textureFilename, "");
    EXPECT_FLOAT_EQ(hull.diffuse.r, 0.8f);
    EXPECT_FLOAT_EQ(hull.diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(hull.power, 20.0f);
    EXPECT_FLOAT_EQ(hull.specular.g, 0.25f);
    EXPECT_FLOAT_EQ(hull.emissive.b, 0.125f);
    // The file's material has no ambient colour, so the loader must leave it at zero.
    EXPECT_EQ(hull.ambient.r + hull.ambient.g + hull.ambient.b + hull.ambient.a, 0.0f);
    // The square's halves share their diagonal; the triangle shares the edge 1-2.
    EXPECT_EQ(m->adjacency,
              (std::vector<uint32_t>{plat::kNoAdjacentFace, 2, 1, 0, plat::kNoAdjacentFace, plat::kNoAdjacentFace,
                                     plat::kNoAdjacentFace, plat::kNoAdjacentFace, 0}));
  }
  ASSERT_EQ(std::memcmp(a.mesh->Vertices(), b.mesh->Vertices(), 5 * sizeof(Vertex112)), 0);
  Vertex112 v4;
  // Vertices() is addressed in bytes, so the offset is four whole vertices. Copying into a local
  // avoids reading floats through a byte pointer.
  std::memcpy(&v4, a.mesh->Vertices() + 4 * sizeof(Vertex112), sizeof v4);
  EXPECT_EQ(v4.x, 2.0f);
  EXPECT_EQ(v4.nx, 1.0f);
  EXPECT_EQ(v4.u, 0.5f);
}

// A corner whose faces give it different normals becomes one vertex per
// normal; a file without normals, coordinates or materials gets position
// only and one default material; frames move their meshes.
TEST(MeshTest, VertexFormatsSplitsDefaultsAndFrames) {
  // Two faces use the same three positions but opposite normals. Each position is needed once for
  // each normal, giving six vertices. The second face's corners are numbered in the order they
  // appear, so its winding 0, 2, 1 turns into 3, 4, 5.
  LoadedMesh split = Load(
      "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,1;;\n"
      " MeshNormals { 2; 0;0;-1;, 0;0;1;; 2; 3;0,0,0;, 3;1,1,1;; } }\n");
  ASSERT_TRUE(split.mesh);
  EXPECT_EQ(split.mesh->GetFVF(), 0x012u);
  EXPECT_EQ(split.mesh->GetNumVertices(), 6u);
  EXPECT_EQ(split.mesh->Indices(), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));

  LoadedMesh bare = Load("xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n");
  ASSERT_TRUE(bare.mesh);
  EXPECT_EQ(bare.mesh->GetFVF(), 0x002u);
  // Position alone is three floats, or 12 bytes.
  EXPECT_EQ(bare.mesh->GetStride(), 12u);
  ASSERT_EQ(bare.materialCount, 1u);
  EXPECT_FLOAT_EQ(bare.materials[0].matD3D.diffuse.a, 1.0f);
  EXPECT_EQ(bare.materials[0].matD3D.ambient.r, 0.0f);
  EXPECT_EQ(bare.mesh->Attributes(), std::vector<uint32_t>{0});

  // Two meshes in one file merge into one. The first has no material and receives the default, the
  // second brings its own, so the materials and attributes follow on from each other. The loose
  // mesh lies outside the frames and must not move.
  LoadedMesh framed = Load(
      "xof 0302txt 0032\n"
      "Frame Outer { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n"
      "  Frame Inner { FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,5,0,1;; }\n"
      "    Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } } }\n"
      "Mesh { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; Material { 1;0;0;1;; 0; 0;0;0;; "
      "0;0;0;; } } }\n");
  ASSERT_TRUE(framed.mesh);
  ASSERT_EQ(framed.mesh->GetNumVertices(), 6u);
  ASSERT_EQ(framed.materialCount, 2u);
  EXPECT_EQ(framed.mesh->Attributes(), (std::vector<uint32_t>{0, 1}));
  // Copying straight into Vec3 works because this file has neither normals nor coordinates, so a
  // vertex is just its position. Point 1 starts at (1, 0, 0), doubles to (2, 0, 0), moves to (2,
  // 5, 0) in the inner frame and to (12, 5, 0) in the outer one.
  Vec3 p[6];
  std::memcpy(p, framed.mesh->Vertices(), sizeof p);
  EXPECT_EQ(p[1], Vec3(12.0f, 5.0f, 0.0f));  // scaled by the inner frame, then moved by both
  EXPECT_EQ(p[5], Vec3(1.0f, 0.0f, 0.0f));
  // The second mesh's indices are shifted by the three vertices already present.
  EXPECT_EQ(framed.mesh->Indices()[3], 3u);
}

// The viewer's loose models: a game file name, found whatever its case.
TEST(MeshTest, LoadsALooseFileByItsGameName) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const std::string dir = testing::TempDir() + "korvan_mesh_" + std::to_string(getpid());
  std::filesystem::create_directories(dir + "/XFile");
  std::vector<uint8_t> bytes = plat::WriteBinaryXFile(SquareAndTriangle());
  FILE* f = std::fopen((dir + "/XFile/Ship.x").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Closing flushes the buffered bytes, so the load below finds a complete file.
  std::fclose(f);
  plat::Mesh* mesh = nullptr;
  uint32_t count = 0;
  // The name uses backslashes and capitals while the file on disk is XFile/Ship.x, so the loader
  // has to translate the separators and match without regard to case. The outputs that are not
  // wanted are passed as null.
  EXPECT_EQ(plat::LoadMeshFromX((dir + "\\XFILE\\SHIP.X").c_str(), plat::kMeshManaged, nullptr, nullptr, nullptr,
                                &count, &mesh),
            0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumFaces(), 3u);
  EXPECT_EQ(count, 2u);
  delete mesh;
  EXPECT_EQ(plat::LoadMeshFromX((dir + "\\XFILE\\none.x").c_str(), 0, nullptr, nullptr, nullptr, nullptr, &mesh), -1);
  std::filesystem::remove_all(dir);
}

TEST(MeshTest, MalformedMeshesFailToLoad) {
  // The cases without a note fail in the lists attached to the mesh: a material index of 1 with
  // one material, a normal index of 1 with one normal, and two texture coordinates for three
  // vertices. The one after them puts a string where a number belongs.
  for (const char* body : {
           "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }",  // index past the vertices
           "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }",    // a face of two corners
           "Mesh { 4000000000; 0;0;0;; 0; }",                   // more vertices than values
           "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;; }",  // fewer faces than counted
           "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 1;; } }",
           "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }",
           "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }",
           "Mesh { 3; 0;0;0;, 1;0;0;, \"x\";1;0;; 1; 3;0,1,2;; }",
           "Header { 1; 0; 1; }",  // no mesh at all
       }) {
    std::string text = std::string("xof 0302txt 0032\n") + body + "\n";
    // Starts as a nonnull pointer that is compared but never followed, so the check for null
    // proves that a failed load clears the output.
    plat::Mesh* mesh = reinterpret_cast<plat::Mesh*>(&text);
    EXPECT_EQ(plat::LoadMeshFromXInMemory(text.data(), text.size(), 0, nullptr, nullptr, nullptr, nullptr, &mesh), -1)
        << body;
    EXPECT_EQ(mesh, nullptr);
  }
  // More than 65535 vertices do not fit 16-bit indices.
  plat::XMeshDesc big;
  // The single face is valid for 70000 vertices, so the vertex count is what the load must refuse.
  big.positions.resize(70000);
  big.faces = {{0, 1, 69999}};
  std::vector<uint8_t> bytes = plat::WriteBinaryXFile(big);
  plat::Mesh* mesh = nullptr;
  EXPECT_EQ(plat::LoadMeshFromXInMemory(bytes.data(), bytes.size(), 0, nullptr, nullptr, nullptr, nullptr, &mesh), -1);
}

TEST(MeshTest, BoundingSphereIsTheMeanAndGreatestDistance) {
  // The viewer's box fixture: the centroid of its corners is the origin.
  std::vector<Vec3> box;
  // The three low bits of i choose the signs of x, y and z, which yields the eight corners. Each
  // lies sqrt(9 + 4 + 25), about 6.1644, from the origin.
  for (int i = 0; i < 8; ++i) box.push_back({i & 1 ? 3.0f : -3.0f, i & 2 ? 2.0f : -2.0f, i & 4 ? 5.0f : -5.0f});
  Vec3 centre, lo, hi;
  float radius = 0.0f;
  ASSERT_TRUE(plat::ComputeBoundingSphere(box.data(), 8, plat::kFvfXyz, &centre, &radius));
  EXPECT_EQ(centre, Vec3(0.0f, 0.0f, 0.0f));
  EXPECT_NEAR(radius, 6.1644f, 1e-4f);
  ASSERT_TRUE(plat::ComputeBoundingBox(box.data(), 8, plat::kFvfXyz, &lo, &hi));
  EXPECT_EQ(lo, Vec3(-3.0f, -2.0f, -5.0f));
  EXPECT_EQ(hi, Vec3(3.0f, 2.0f, 5.0f));

  // Not the centre of the box: the mean, in a format with more than a position.
  Vertex112 lopsided[4] = {};
  // The points are (0, 0, 0) twice, (0, -1, 0) and (4, 0, 0). Their mean is (1, -0.25, 0), while
  // the middle of the box would be (2, -0.5, 0). The farthest point is 3 away in x and 0.25 in y.
  // The 99 in a normal would spoil the result if the functions stepped by position size instead of
  // the format's stride.
  lopsided[3].x = 4.0f;
  lopsided[1].y = -1.0f;
  lopsided[1].nx = 99.0f;
  ASSERT_TRUE(plat::ComputeBoundingSphere(lopsided, 4, 0x112, &centre, &radius));
  EXPECT_EQ(centre, Vec3(1.0f, -0.25f, 0.0f));
  EXPECT_FLOAT_EQ(radius, sqrtf(9.0f + 0.0625f));
  ASSERT_TRUE(plat::ComputeBoundingBox(lopsided, 4, 0x112, &lo, &hi));
  EXPECT_EQ(lo, Vec3(0.0f, -1.0f, 0.0f));
  EXPECT_EQ(hi, Vec3(4.0f, 0.0f, 0.0f));
  // With no points there is no mean, so the call must return false.
  EXPECT_FALSE(plat::ComputeBoundingSphere(box.data(), 0, plat::kFvfXyz, &centre, &radius));
}

TEST(MeshTest, CloneToPositionNormalTexAndComputeNormals) {
  // Two faces meeting at vertex 0 (clockwise seen from their front): a small
  // one facing -z and a large one facing -x.
  LoadedMesh m = Load(
      "xof 0302txt 0032\nMesh { 5; 0;0;0;, 0;1;0;, 1;0;0;, 0;0;4;, 0;4;0;; 2; 3;0,1,2;, 3;0,3,4;;"
      " MeshTextureCoords { 5; 0.25;0.75;, 0;0;, 0;0;, 0;0;, 1;1;; } }\n");
  ASSERT_TRUE(m.mesh);
  EXPECT_EQ(m.mesh->GetFVF(), 0x102u);
  // Format 0x102 has no room for normals, so the call is refused. Cloning to 0x112 makes that room
  // while keeping the indices, positions and texture coordinates.
  EXPECT_FALSE(plat::ComputeNormals(m.mesh.get()));
  std::unique_ptr<plat::Mesh> clone(m.mesh->CloneMeshFVF(m.mesh->GetOptions(), 0x112));
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->GetFVF(), 0x112u);
  EXPECT_EQ(clone->GetStride(), 32u);
  EXPECT_EQ(clone->Indices(), m.mesh->Indices());
  ASSERT_TRUE(plat::ComputeNormals(clone.get()));
  Vertex112 v[5];
  std::memcpy(v, clone->Vertices(), sizeof v);
  EXPECT_EQ(v[0].u, 0.25f);
  EXPECT_EQ(v[0].v, 0.75f);
  EXPECT_EQ(v[4].x, 0.0f);
  EXPECT_EQ(v[4].y, 4.0f);
  // Face areas 0.5 and 8: vertex 0 leans toward the large face's normal.
  Vec3 expected = Vec3Normalize(Vec3(-16.0f, 0.0f, -1.0f));
  EXPECT_FLOAT_EQ(v[0].nx, expected.x);
  EXPECT_FLOAT_EQ(v[0].nz, expected.z);
  EXPECT_EQ(Vec3(v[1].nx, v[1].ny, v[1].nz), Vec3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(Vec3(v[3].nx, v[3].ny, v[3].nz), Vec3(-1.0f, 0.0f, 0.0f));
  EXPECT_EQ(m.mesh->CloneMeshFVF(0, plat::kFvfNormal), nullptr);  // no position
}

}  // namespace

namespace {

// The mesh drawn through the device, read back as pixels: subset 0 (the
// square) alone, then subset 1 (the triangle beside it) on top.
TEST(MeshDrawTest, SubsetsDrawTheirOwnFaces) {
  TestDevice device;
  ASSERT_NE(device.Get(), nullptr);

  std::vector<uint8_t> bytes = plat::WriteBinaryXFile(SquareAndTriangle());
  LoadedMesh m = Load(bytes.data(), bytes.size());
  ASSERT_TRUE(m.mesh);

  // The eye is 4 from the square with a 60-degree view, so half of the screen's 120 rows spans 4 *
  // tan(30 degrees), about 2.31 units, or 26 pixels to a unit. The square is thus about 26 pixels
  // wide.
  device->SetTransform(plat::kTransformView,
                       MatrixLookAtRH(Vec3(1.0f, 0.5f, -4.0f), Vec3(1.0f, 0.5f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)));
  device->SetTransform(plat::kTransformProjection, MatrixPerspectiveFovRH(kPi / 3.0f, 160.0f / 120.0f, 0.1f, 100.0f));
  // With culling off, the winding of the faces cannot hide them, and with lighting off the test
  // needs no lights.
  device->SetRenderState(plat::kRsCullMode, plat::kCullNone);
  device->SetRenderState(plat::kRsLighting, 0);

  // Clears colour and depth each time, so a picture shows just the subsets named in that call.
  auto draw = [&](std::vector<uint32_t> subsets) {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0));
    EXPECT_TRUE(device->BeginScene());
    for (uint32_t s : subsets) EXPECT_TRUE(m.mesh->DrawSubset(device.Get(), s));
    EXPECT_TRUE(device->EndScene());
    EXPECT_TRUE(device->ReadBackBuffer(&pixels, &w, &h));
    return pixels;
  };
  // Rows are taken to be 160 pixels long, so this must match the width of the test device's back
  // buffer.
  auto at = [](const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * 160 + x]; };
  // The camera looks along +z from -z, so world +x is on the screen's left:
  // the square covers about x 80..106, y 47..73, the triangle x 59..80.
  // Points in both halves of the square, one in the triangle, one in neither.
  const int upperHalf[2] = {103, 55}, lowerHalf[2] = {85, 68}, triangle[2] = {72, 60}, outside[2] = {5, 5};
  std::vector<uint32_t> square = draw({0});
  EXPECT_NE(at(square, upperHalf[0], upperHalf[1]), 0xFF000000u);
  EXPECT_NE(at(square, lowerHalf[0], lowerHalf[1]), 0xFF000000u);
  EXPECT_EQ(at(square, triangle[0], triangle[1]), 0xFF000000u);
  EXPECT_EQ(at(square, outside[0], outside[1]), 0xFF000000u);
  // Subset 7 has no faces: drawing it must still succeed and add nothing.
  std::vector<uint32_t> both = draw({0, 1, 7});
  EXPECT_NE(at(both, upperHalf[0], upperHalf[1]), 0xFF000000u);
  EXPECT_NE(at(both, triangle[0], triangle[1]), 0xFF000000u);
  EXPECT_EQ(at(both, outside[0], outside[1]), 0xFF000000u);
  // Drawing a subset leaves the mesh's vertex format selected on the device.
  EXPECT_EQ(device->GetVertexShader(), 0x112u);
}

}  // namespace
