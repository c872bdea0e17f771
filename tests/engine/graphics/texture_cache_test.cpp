#include "engine/graphics/texture_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/writers/archive_writer.h"
#include "content/writers/pack_writer.h"
#include "engine/graphics/device.h"
#include "engine/resources/archives.h"
#include "engine/resources/pack_stream.h"
#include "platform/video.h"
#include "tests/platform/picture_fixtures.h"
#include "tests/platform/test_device.h"

#include "tests/engine/resources/temp_path.h"
namespace {

// A 2 by 1 bitmap: the colour, then opaque black.
fixtures::Bytes TwoPixels(uint32_t rgb) {
  fixtures::Bytes row = {
      static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16), 0, 0, 0, 0, 0};
  return fixtures::Bmp(2, 1, 24, 0, {}, row);
}

uint32_t FirstPixel(const plat::Texture* t) { return t ? t->LevelPixels(0)[0] : 0; }

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(device_.Get(), nullptr);
    gDevice = device_.Get();
    dir_ = TempPath(std::string("texture_cache_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);

    content::ArchiveWriter textures;
    textures.Add("tex\\side.bmp", TwoPixels(0x00FF00));
    textures.Add("gray.bmp", TwoPixels(0x808080));
    content::PackWriter pack;
    pack.AddRecord(1, textures.Build());
    ASSERT_TRUE(pack.WriteFile(dir_ + "/pack"));
    gPackStream = new PackStream((dir_ + "/pack").c_str());
    ASSERT_TRUE(MountTextureArchive("data\\tex.dat"));
    cache_ = new TextureCache;
  }
  void TearDown() override {
    delete cache_;
    while (UnmountTextureArchive()) {
    }
    delete gPackStream;
    gPackStream = nullptr;
    gDevice = nullptr;
    std::filesystem::remove_all(dir_);
  }

  std::string Loose(const char* name) { return dir_ + "/" + name; }
  void WriteLoose(const char* name, uint32_t rgb) {
    ASSERT_TRUE(content::WriteBytesToFile(Loose(name), TwoPixels(rgb)));
  }

  TestDevice device_;
  std::string dir_;
  TextureCache* cache_ = nullptr;
};

TEST_F(TextureCacheTest, ArchiveFirstThenLooseFileLoadedOnceAndKeyed) {
  WriteLoose("side.bmp", 0x0000FF);
  WriteLoose("own.bmp", 0xFF0000);
  // The archive's entry wins over a loose file of the same name.
  plat::Texture* side = cache_->GetCachedTexture(Loose("side.bmp").c_str());
  EXPECT_EQ(FirstPixel(side), 0xFF00FF00u);
  EXPECT_EQ(side->GetFormat(), plat::kFormatA8R8G8B8);
  EXPECT_EQ(side->LevelCount(), 2u);
  EXPECT_EQ(side->LevelPixels(0)[1], 0x00000000u);  // opaque black keyed out
  // A loose file, loaded once: the second request does not read the file again.
  plat::Texture* own = cache_->GetCachedTexture(Loose("own.bmp").c_str());
  EXPECT_EQ(FirstPixel(own), 0xFFFF0000u);
  std::remove(Loose("own.bmp").c_str());
  EXPECT_EQ(cache_->GetCachedTexture(Loose("own.bmp").c_str()), own);
  EXPECT_EQ(cache_->FindCachedTexture(Loose("own.bmp").c_str()), 1);
  // Names match exactly: another spelling of the same entry takes a slot of its own.
  plat::Texture* again = cache_->GetCachedTexture("SIDE.bmp");
  EXPECT_NE(again, side);
  EXPECT_EQ(cache_->FindCachedTexture("SIDE.bmp"), 2);
  // The loose-file load skips the archive.
  EXPECT_EQ(FirstPixel(cache_->LoadTextureFile((dir_ + "//side.bmp").c_str())), 0xFF0000FFu);
  cache_->BindCachedTexture("SIDE.bmp");
  EXPECT_EQ(gDevice->GetTexture(0), again);
}

TEST_F(TextureCacheTest, FailedNamesKeepTheirSlotUntilTakenOver) {
  const std::string missing = Loose("late.bmp");
  EXPECT_EQ(cache_->GetCachedTexture(missing.c_str()), nullptr);
  EXPECT_EQ(cache_->FindCachedTexture(missing.c_str()), 0);
  WriteLoose("late.bmp", 0x123456);
  EXPECT_EQ(cache_->GetCachedTexture(missing.c_str()), nullptr);  // not tried again
  // The failed slot is free: the next new name takes it over.
  EXPECT_NE(cache_->GetCachedTexture("gray.bmp"), nullptr);
  EXPECT_EQ(cache_->FindCachedTexture("gray.bmp"), 0);
  EXPECT_EQ(cache_->FindCachedTexture(missing.c_str()), -1);
  EXPECT_EQ(FirstPixel(cache_->GetCachedTexture(missing.c_str())), 0xFF123456u);

  // Releasing a slot without a texture keeps its name; with one, clears both.
  EXPECT_EQ(cache_->GetCachedTexture("absent.bmp"), nullptr);
  EXPECT_EQ(cache_->ReleaseCachedTexture("absent.bmp"), 2);
  EXPECT_EQ(cache_->FindCachedTexture("absent.bmp"), 2);
  EXPECT_EQ(cache_->ReleaseCachedTexture("never.bmp"), -1);
  EXPECT_EQ(cache_->ReleaseCachedTexture(missing.c_str()), 1);
  EXPECT_EQ(cache_->FindCachedTexture(missing.c_str()), -1);
  // After a release the name loads anew.
  WriteLoose("late.bmp", 0x654321);
  EXPECT_EQ(FirstPixel(cache_->GetCachedTexture(missing.c_str())), 0xFF654321u);

  cache_->ReleaseAllCachedTextures();
  EXPECT_EQ(cache_->FindCachedTexture("gray.bmp"), -1);
  EXPECT_EQ(cache_->FindCachedTexture("absent.bmp"), 2);
  cache_->BindCachedTexture("nothing.bmp");  // a failed load still takes a slot and binds nothing
  EXPECT_EQ(gDevice->GetTexture(0), nullptr);
}

TEST_F(TextureCacheTest, AllSlotsFull) {
  for (int i = 0; i < kTextureCacheSlots; ++i) {
    std::string name = "dir" + std::to_string(i) + "\\side.bmp";
    ASSERT_NE(cache_->GetCachedTexture(name.c_str()), nullptr) << i;
  }
  EXPECT_EQ(cache_->GetCachedTexture("gray.bmp"), nullptr);
  EXPECT_EQ(cache_->FindCachedTexture("gray.bmp"), -1);
  EXPECT_NE(cache_->GetCachedTexture("dir127\\side.bmp"), nullptr);
  EXPECT_EQ(cache_->ReleaseCachedTexture("dir5\\side.bmp"), 5);
  EXPECT_NE(cache_->GetCachedTexture("gray.bmp"), nullptr);
  EXPECT_EQ(cache_->FindCachedTexture("gray.bmp"), 5);
}

}  // namespace
