/*
 * Runs the X file reader over models held in memory: a text file with templates and a reference by
 * name, a mesh written as binary and compared with the same mesh as text, and inputs that must
 * fail. Each input goes to XFile::FromMemory, which returns null when it does not accept the
 * header, and then to ReadAll, which drains the top-level objects and reports how the reading
 * ended. The objects are passed around as plain pointers, so each test keeps its reader alive
 * until the last check.
 */
#include "platform/xfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A text file with what exporters put in them: comments, template
// definitions, a header, a material defined at top level and referenced by
// name, and a frame.
const char kTextModel[] =
    "xof 0302txt 0032\n"
    "# exported\n"
    "template Vector {\n <3D82AB5E-62DA-11cf-AB39-0020AF71E433>\n FLOAT x;\n FLOAT y;\n FLOAT z;\n}\n"
    "template Mesh { <3D82AB44-62DA-11CF-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices];"
    " [...] }\n"
    "Header { 1; 0; 1; }\n"
    "Material Red { 1.0;0.0;0.0;1.0;; 20.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; TextureFilename { \"ship.bmp\"; } }\n"
    "Frame Root {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n}\n"
    "Mesh body {  // the ship\n"
    " 3;\n 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.5e0;-2;;\n"
    " 1;\n 3;0,1,2;;\n"
    " MeshMaterialList { 1; 1; 0;; { Red } }\n"
    "}\n";

// Objects read before an error are still returned; *last tells a clean end (kEnd) from a broken
// file (kError). The pointers are kept across calls, so reading one object must not invalidate the
// earlier ones.
std::vector<const plat::XDataObject*> ReadAll(plat::XFile* file, plat::XNext* last) {
  std::vector<const plat::XDataObject*> objects;
  const plat::XDataObject* object;
  while ((*last = file->NextDataObject(&object)) == plat::XNext::kObject) objects.push_back(object);
  return objects;
}

TEST(XFileTest, TextFileTopLevelObjectsAndReferences) {
  // The - 1 leaves out the string's terminating zero, which is not part of the file.
  auto file = plat::XFile::FromMemory(kTextModel, sizeof kTextModel - 1);
  ASSERT_NE(file, nullptr);
  plat::XNext last;
  auto objects = ReadAll(file.get(), &last);
  EXPECT_EQ(last, plat::XNext::kEnd);
  // The two templates are not handed out as objects, which leaves Header, Material, Frame and
  // Mesh.
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0]->type, "Header");
  EXPECT_EQ(objects[1]->type, "Material");
  EXPECT_EQ(objects[2]->type, "Frame");
  ASSERT_TRUE(objects[3]->IsMesh());
  EXPECT_EQ(objects[3]->name, "body");

  const plat::XDataObject& mesh = *objects[3];
  // Values form one flat list: the vertex count, 3 x 3 coordinates, the face count, then the
  // face's own 3 and its three indices. Nested objects go to children instead.
  ASSERT_EQ(mesh.values.size(), 1u + 9u + 1u + 4u);
  EXPECT_EQ(mesh.values[0].integer, 3u);
  // Vertex n starts at 1 + 3n, so the third starts at 7; its y, written 1.5e0, is value 8 and its
  // z is value 9.
  EXPECT_FLOAT_EQ(mesh.values[8].real, 1.5f);
  // Written without a decimal point, -2 is kept as an integer, yet real must hold it too;
  // ExpectSameValues relies on that.
  EXPECT_EQ(mesh.values[9].kind, plat::XValue::kInteger);
  EXPECT_FLOAT_EQ(mesh.values[9].real, -2.0f);
  ASSERT_EQ(mesh.children.size(), 1u);
  ASSERT_EQ(mesh.children[0]->children.size(), 1u);
  EXPECT_EQ(mesh.children[0]->children[0], objects[1]);  // { Red } is the top-level material
  ASSERT_EQ(objects[1]->children.size(), 1u);
  EXPECT_EQ(objects[1]->children[0]->values[0].text, "ship.bmp");
}

// Walks both trees in step, so children must come in the same order. Names are not compared, and
// numbers are compared as reals whatever their kind, so a 0 in the text matches a 0.0 in the
// binary. A failed ASSERT leaves only the current call; the caller goes on with the next child.
void ExpectSameValues(const plat::XDataObject& a, const plat::XDataObject& b) {
  EXPECT_EQ(a.type, b.type);
  ASSERT_EQ(a.values.size(), b.values.size()) << a.type;
  for (size_t i = 0; i < a.values.size(); ++i) {
    const plat::XValue& x = a.values[i];
    const plat::XValue& y = b.values[i];
    if (x.kind == plat::XValue::kString || y.kind == plat::XValue::kString) {
      EXPECT_EQ(x.text, y.text);
    } else {
      EXPECT_FLOAT_EQ(x.real, y.real) << a.type << " value " << i;
    }
  }
  ASSERT_EQ(a.children.size(), b.children.size()) << a.type;
  for (size_t i = 0; i < a.children.size(); ++i) ExpectSameValues(*a.children[i], *b.children[i]);
}

TEST(XFileTest, BinaryWriterReadsBackAsTheTextOfTheSameMesh) {
  plat::XMeshDesc desc;
  desc.positions = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  desc.normals = {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}};
  desc.texCoords = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  desc.faces = {{0, 1, 2, 3}};
  plat::XMaterialDesc m;
  // Only green is set: the other channels must default to 1 and the remaining two colours to 0 to
  // match the text below.
  m.faceColor[1] = 0.25f;
  m.power = 8.0f;
  m.textureName = "hull.tga";
  desc.materials = {m};
  desc.faceMaterials = {0};
  std::vector<uint8_t> binary = plat::WriteBinaryXFile(desc);

  const char text[] =
      "xof 0302txt 0032\n"
      "Header { 1; 0; 1; }\n"
      "Mesh {\n 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n 1; 4;0,1,2,3;;\n"
      " MeshNormals { 4; 0;0;-1;, 0;0;-1;, 0;0;-1;, 0;0;-1;; 1; 4;0,1,2,3;; }\n"
      " MeshTextureCoords { 4; 0;1;, 1;1;, 1;0;, 0;0;; }\n"
      " MeshMaterialList { 1; 1; 0;;\n"
      "  Material { 1.0;0.25;1.0;1.0;; 8.0; 0;0;0;; 0;0;0;; TextureFilename { \"hull.tga\"; } } }\n"
      "}\n";
  auto fromBinary = plat::XFile::FromMemory(binary.data(), binary.size());
  auto fromText = plat::XFile::FromMemory(text, sizeof text - 1);
  ASSERT_NE(fromBinary, nullptr);
  ASSERT_NE(fromText, nullptr);
  plat::XNext lastBinary, lastText;
  auto a = ReadAll(fromBinary.get(), &lastBinary);
  auto b = ReadAll(fromText.get(), &lastText);
  EXPECT_EQ(lastBinary, plat::XNext::kEnd);
  EXPECT_EQ(lastText, plat::XNext::kEnd);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  ExpectSameValues(*a[0], *b[0]);
  ExpectSameValues(*a[1], *b[1]);
}

TEST(XFileTest, RefusesOtherFormatsAndStopsAtABrokenObject) {
  for (const char* header :
       {"xof 0302tzip0032", "xof 0302bzip0032", "xof 0302txt 0016", "xox 0302txt 0032", "xof 0302txt"}) {
    std::string data = std::string(header) + "\nHeader { 1; 0; 1; }\n";
    // This header has 11 characters. It is passed without the body, which would otherwise pad the
    // data past 16 bytes and hide the short-file case.
    if (std::strlen(header) < 16) data = header;
    EXPECT_EQ(plat::XFile::FromMemory(data.data(), data.size()), nullptr) << header;
  }
  // Each body follows one good object; the last one reads a second before it breaks.
  const struct {
    const char* body;
    // Counts the leading Material as well, so 1 means that nothing in the body was returned.
    size_t good;
  } cases[] = {{"Header { 1; 0; 1; ", 1}, {"Header { 1; 0; \"open }", 1}, {"Header 1; }", 1},        {"{ }", 1},
               {"Mesh { 1; <1234 }", 1},  {"Header { 1; } }", 2},         {"Mesh { 1; 2.5.5e; }", 1}};
  for (const auto& [body, good] : cases) {
    std::string data = std::string("xof 0302txt 0032\nMaterial m { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n") + body;
    auto file = plat::XFile::FromMemory(data.data(), data.size());
    ASSERT_NE(file, nullptr);
    plat::XNext last;
    auto objects = ReadAll(file.get(), &last);
    EXPECT_EQ(objects.size(), good) << body;
    EXPECT_EQ(last, plat::XNext::kError) << body;
    // The error lasts: a further call reports it again and has no object to store through the null
    // pointer.
    EXPECT_EQ(file->NextDataObject(nullptr), plat::XNext::kError);
  }
}

}  // namespace
