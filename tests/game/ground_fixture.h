// A pool with the camera rig at the origin and the stage's ground buffers
// made on a real device.
#pragma once

#include <memory>

#include "engine/graphics/device.h"
#include "game/actor_types.h"
#include "game/camera_rig.h"
#include "game/stage_floor.h"
#include "platform/video.h"
#include "tests/game/actor_fixture.h"
#include "tests/platform/test_device.h"

class GroundTest : public ActorPoolTest {
 protected:
  void SetUp() override {
    ActorPoolTest::SetUp();
    device_ = MakePlayTestDevice();
    gDevice = device_->Get();
    ASSERT_NE(gDevice, nullptr);
    gCameraRig = SpawnActor(&CameraRigType, 0, 0, 0, nullptr, nullptr);
    ASSERT_EQ(SetupStageRendering(), 1);
  }
  void TearDown() override {
    ReleaseStageRendering();
    gCameraRig = nullptr;
    gDevice = nullptr;
    device_.reset();
    ActorPoolTest::TearDown();
  }

  static const GroundVertex* Vertices(const plat::VertexBuffer* b) {
    return reinterpret_cast<const GroundVertex*>(b->Data());
  }

 private:
  std::unique_ptr<TestDevice> device_;
};
