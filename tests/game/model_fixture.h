// Small models put into the model directory as if an archive held them, and
// a real device to load and draw them with.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/device.h"
#include "engine/resources/archives.h"
#include "game/model_cache.h"
#include "platform/mesh.h"
#include "platform/xfile.h"
#include "tests/game/actor_fixture.h"
#include "tests/platform/test_device.h"

// A square of side 2 facing +z, in one material of the given colour.
inline plat::XMeshDesc SquareModel(float r, float g, float b, float a = 1.0f) {
  plat::XMeshDesc mesh;
  mesh.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mesh.texCoords = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  mesh.faces = {{0, 1, 2}, {0, 2, 3}};
  plat::XMaterialDesc material;
  material.faceColor[0] = r;
  material.faceColor[1] = g;
  material.faceColor[2] = b;
  material.faceColor[3] = a;
  mesh.materials = {material};
  mesh.faceMaterials = {0, 0};
  return mesh;
}

class ModelTest : public ActorPoolTest {
 protected:
  void SetUp() override {
    ActorPoolTest::SetUp();
    device_ = MakePlayTestDevice();
    gDevice = device_->Get();
    ASSERT_NE(gDevice, nullptr);
    savedCount_ = gModelDirectory.count;
  }
  void TearDown() override {
    FreeAllActors();
    ReleaseModelCache();
    gModelDirectory.count = savedCount_;
    gDevice = nullptr;
    device_.reset();
    ActorPoolTest::TearDown();
  }

  // Makes `name` (a model path such as "model\\a.x") readable by the model
  // loader.
  void AddModel(const char* name, const plat::XMeshDesc& mesh) {
    files_.push_back(plat::WriteBinaryXFile(mesh));
    DirectoryEntry& e = gModelDirectory.entries[gModelDirectory.count++];
    MakeEntryKey(name, e.key);
    e.data = files_.back().data();
    e.size = static_cast<uint32_t>(files_.back().size());
  }

 private:
  std::unique_ptr<TestDevice> device_;
  int32_t savedCount_ = 0;
  std::vector<std::vector<uint8_t>> files_;
};
