// .X models, text and binary: every data object read, then the meshes built
// from them as the model loaders build them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mesh.h"
#include "platform/xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (std::unique_ptr<plat::XFile> file = plat::XFile::FromMemory(data, size)) {
    const plat::XDataObject* object = nullptr;
    while (file->NextDataObject(&object) == plat::XNext::kObject) {
      if (!object->IsMesh()) continue;
      plat::Mesh* mesh = nullptr;
      std::vector<uint32_t> adjacency;
      std::vector<plat::MeshMaterial> materials;
      uint32_t materialCount = 0;
      if (plat::LoadMeshFromXof(object, 0, nullptr, &adjacency, &materials, &materialCount, &mesh) == 0) {
        plat::ComputeNormals(mesh);
        delete mesh;
      }
    }
  }
  plat::Mesh* joined = nullptr;
  if (plat::LoadMeshFromXInMemory(data, size, 0, nullptr, nullptr, nullptr, nullptr, &joined) == 0) delete joined;
  return 0;
}
