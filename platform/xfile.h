// Reader and writer of .X model files, text ("txt ") and binary ("bin "),
// with 32- or 64-bit floats. The reader knows no templates: it reads each data
// object as its type name, its own name, its member values in order (numbers
// and strings, with the separators of the text form dropped) and its child
// objects, references to named objects resolved. Template definitions are
// skipped. The mesh loader (platform/mesh.h) interprets the standard
// templates the game's models use: Header, Mesh, MeshNormals,
// MeshTextureCoords, MeshMaterialList, Material, TextureFilename, Frame and
// FrameTransformMatrix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/maths.h"

namespace plat {

// A member value: an integer (DWORD and the other integer types), a float or
// a string. Integers and floats convert to one another on reading.
struct XValue {
  enum Kind : uint8_t { kInteger, kFloat, kString };
  Kind kind = kInteger;
  uint32_t integer = 0;
  float real = 0.0f;
  std::string text;
};

class XDataObject {
 public:
  std::string type;  // the template name, e.g. "Mesh"
  std::string name;  // empty when the object has none
  std::vector<XValue> values;
  // Child objects in order: nested objects and the objects that references
  // name. The file that read them owns them all.
  std::vector<const XDataObject*> children;

  bool IsMesh() const { return type == "Mesh"; }
};

enum class XNext { kObject, kEnd, kError };

// A .X file being read: the data objects at its top level, in order.
class XFile {
 public:
  // NULL when the data does not start with a .X header of a format we read
  // (text or binary, uncompressed). The data is copied.
  static std::unique_ptr<XFile> FromMemory(const void* data, size_t size);
  // The same from a file by its game name; NULL when it cannot be read.
  static std::unique_ptr<XFile> FromPath(const char* path);

  // The next top-level data object (*out is set), the end of the file, or an
  // object that cannot be read (kError; reading stops there).
  XNext NextDataObject(const XDataObject** out);

  ~XFile();
  XFile(const XFile&) = delete;
  XFile& operator=(const XFile&) = delete;

 private:
  XFile();
  struct Reader;
  std::unique_ptr<Reader> reader_;
};

// What the binary writer writes: one mesh with per-vertex normals and
// texture coordinates (each optional) and optional materials.
struct XMaterialDesc {
  float faceColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // diffuse red, green, blue, alpha
  float power = 0.0f;
  float specular[3] = {0.0f, 0.0f, 0.0f};
  float emissive[3] = {0.0f, 0.0f, 0.0f};
  std::string textureName;  // empty: the material has no texture
};

struct XMeshDesc {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;    // empty, or one per position
  std::vector<Vec2> texCoords;  // empty, or one per position
  // Each face lists three or more position indices; the normals use the
  // same indices.
  std::vector<std::vector<uint32_t>> faces;
  std::vector<XMaterialDesc> materials;  // empty: no material list
  std::vector<uint32_t> faceMaterials;   // the material of each face when there are materials
};

// A binary .X file (32-bit floats) holding a Header object and the mesh.
std::vector<uint8_t> WriteBinaryXFile(const XMeshDesc& mesh);

}  // namespace plat
