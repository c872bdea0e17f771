// The binary .X writer: a stream of 16-bit tokens, names and strings with a
// 32-bit length, numbers in integer and float lists.
#include <cstring>

#include "platform/xfile.h"
#include "platform/xfile_tokens.h"

namespace plat {

namespace {

// Turns a mesh description into the bytes of a binary .X file, appended in order to one vector.
// WriteBinaryXFile lays down the file header, then drives the writer, which keeps only a reference
// to that vector and so must not outlive it. Values carry no member names, so their order alone
// tells a reader what they are. Open and Close bracket an object and nothing checks that they
// pair; an object opened before its parent closes becomes its child.
class BinaryXWriter {
 public:
  explicit BinaryXWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Token(uint16_t t) {
    out_.push_back(static_cast<uint8_t>(t));
    out_.push_back(static_cast<uint8_t>(t >> 8));
  }
  // Shifting puts the low byte first whatever the host's byte order.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Name(const std::string& name) {
    Token(kXTokenName);
    U32(static_cast<uint32_t>(name.size()));
    out_.insert(out_.end(), name.begin(), name.end());
  }
  void String(const std::string& text) {
    Token(kXTokenString);
    U32(static_cast<uint32_t>(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
    // The closing semicolon takes four bytes, 14 00 00 00, where Token would write two.
    U32(kXTokenSemicolon);
  }
  void Integers(const std::vector<uint32_t>& list) {
    Token(kXTokenIntegerList);
    U32(static_cast<uint32_t>(list.size()));
    for (uint32_t v : list) U32(v);
  }
  void Floats(const std::vector<float>& list) {
    Token(kXTokenFloatList);
    U32(static_cast<uint32_t>(list.size()));
    for (float f : list) {
      uint32_t bits;
      // Copies the bit pattern, not the value: 1.0f goes out as 0x3F800000.
      std::memcpy(&bits, &f, 4);
      U32(bits);
    }
  }
  void Open(const std::string& type) {
    Name(type);
    Token(kXTokenOBrace);
  }
  void Close() { Token(kXTokenCBrace); }

 private:
  std::vector<uint8_t>& out_;
};

// Flattens the faces to their count, then each face's corner count and indices: a triangle 0 1 2
// and a quad 0 2 3 4 give 2, 3 0 1 2, 4 0 2 3 4.
std::vector<uint32_t> FaceList(const XMeshDesc& mesh) {
  std::vector<uint32_t> list{static_cast<uint32_t>(mesh.faces.size())};
  for (const auto& face : mesh.faces) {
    list.push_back(static_cast<uint32_t>(face.size()));
    list.insert(list.end(), face.begin(), face.end());
  }
  return list;
}

std::vector<float> VectorList(const std::vector<Vec3>& vs) {
  std::vector<float> list;
  for (const Vec3& v : vs) list.insert(list.end(), {v.x, v.y, v.z});
  return list;
}

void WriteMaterial(BinaryXWriter& w, const XMaterialDesc& m) {
  w.Open("Material");
  w.Floats({m.faceColor[0], m.faceColor[1], m.faceColor[2], m.faceColor[3], m.power, m.specular[0], m.specular[1],
            m.specular[2], m.emissive[0], m.emissive[1], m.emissive[2]});
  if (!m.textureName.empty()) {
    w.Open("TextureFilename");
    w.String(m.textureName);
    w.Close();
  }
  w.Close();
}

}  // namespace

std::vector<uint8_t> WriteBinaryXFile(const XMeshDesc& mesh) {
  static constexpr char kHeader[] = "xof 0302bin 0032";
  // Exactly 16 characters are copied, which leaves out the literal's terminating null.
  std::vector<uint8_t> out(kHeader, kHeader + 16);
  BinaryXWriter w(out);

  w.Open("Header");
  w.Integers({1, 0, 1});
  w.Close();

  w.Open("Mesh");
  w.Integers({static_cast<uint32_t>(mesh.positions.size())});
  w.Floats(VectorList(mesh.positions));
  w.Integers(FaceList(mesh));
  if (!mesh.normals.empty()) {
    w.Open("MeshNormals");
    w.Integers({static_cast<uint32_t>(mesh.normals.size())});
    w.Floats(VectorList(mesh.normals));
    w.Integers(FaceList(mesh));
    w.Close();
  }
  if (!mesh.texCoords.empty()) {
    w.Open("MeshTextureCoords");
    w.Integers({static_cast<uint32_t>(mesh.texCoords.size())});
    std::vector<float> uv;
    for (const Vec2& t : mesh.texCoords) uv.insert(uv.end(), {t.x, t.y});
    w.Floats(uv);
    w.Close();
  }
  if (!mesh.materials.empty()) {
    w.Open("MeshMaterialList");
    std::vector<uint32_t> list{static_cast<uint32_t>(mesh.materials.size()),
                               static_cast<uint32_t>(mesh.faceMaterials.size())};
    // One material index per face follows the two counts: two materials over three faces may give
    // 2 3 0 1 0.
    list.insert(list.end(), mesh.faceMaterials.begin(), mesh.faceMaterials.end());
    w.Integers(list);
    for (const XMaterialDesc& m : mesh.materials) WriteMaterial(w, m);
    w.Close();
  }
  w.Close();
  return out;
}

}  // namespace plat
