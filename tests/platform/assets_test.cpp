#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/assets.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

class Assets : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("tinyband-assets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* d : {"sprites", "sounds", "anims"}) fs::create_directories(root / d);
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const std::string& file, const std::string& text) { std::ofstream(root / file, std::ios::binary) << text; }
  fs::path root;
};

TEST_F(Assets, PicturesAndSoundsThatAreNoSuchFilesAreRefusedWithTheirNames) {
  Write("sprites/good.svg", R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"></svg>)");
  Write("sprites/junk.svg", "this is not a picture");
  Write("sprites/fake.png", "<svg></svg>");
  Write("sounds/fake.wav", "OggS....");
  AssetStore store(root);
  EXPECT_NE(store.GetSprite("good"), nullptr);
  for (const char* bad : {"junk", "fake"}) {
    try {
      store.GetSprite(bad);
      FAIL() << bad << " was accepted";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string(bad) + "."), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("expected"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(store.GetClip("fake"), AssetError);
  EXPECT_THROW(store.GetSprite("missing"), AssetError);
  EXPECT_THROW(store.GetSprite("../sprites/good"), AssetError) << "names never walk out of the folder";
}

TEST_F(Assets, AnimationFilesAreCheckedWithTheirJsonPaths) {
  Write("sprites/dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"></svg>)");
  Write("anims/hop.json", R"({"length": 1, "position": [[0, 0, 0], [0.5, 0, 10], [1, 0, 0]], "sprite": [[0, "dot"]]})");
  Write("anims/back.json", R"({"length": 1, "position": [[0.5, 0, 0], [0.2, 0, 1]]})");
  Write("anims/lost.json", R"({"sprite": [[0, "nowhere"]]})");
  AssetStore store(root);
  const AnimationController hop = store.GetController("hop");
  EXPECT_EQ(hop->position.times.size(), 3u);
  EXPECT_EQ(hop->frames.size(), 1u);
  try {
    store.GetController("back");
    FAIL();
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("/position/1/0"), std::string::npos) << e.what();
  }
  try {
    store.GetController("lost");
    FAIL();
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("/sprite/0/1"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tb
