/*
 * Writes small picture, sound and animation files into a scratch folder and checks which ones
 * AssetStore accepts, what size it reads from a picture and what its errors say. Each test writes
 * its files before it builds a store on the folder, then asks for assets by bare name, without
 * folder or extension.
 */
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
    // The process id keeps test processes that run side by side out of each other's folder. The
    // removal that follows clears anything an earlier process with the same id left behind.
    root = fs::temp_directory_path() / ("tinyband-assets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // An ofstream does not create missing folders, so Write depends on these three.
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
      // The name is looked for with a dot after it, so the message has to give the file name with
      // its extension, as in "junk.svg".
      EXPECT_NE(std::string(e.what()).find(std::string(bad) + "."), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("expected"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(store.GetClip("fake"), AssetError);
  EXPECT_THROW(store.GetSprite("missing"), AssetError);
  // This path would lead to good.svg, which exists, so the refusal comes from the name and not
  // from a missing file.
  EXPECT_THROW(store.GetSprite("../sprites/good"), AssetError) << "names never walk out of the folder";
}

TEST_F(Assets, APicturesSizeIsReadFromItsFileHeader) {
  struct Case {
    const char* file;
    std::string text;
    Vec2 size;
  };
  // A PNG signature and the start of its header chunk: 300 x 100 pixels.
  static const char kPngHead[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x2c\0\0\0\x64\x08\x06\0\0\0";
  // The header contains zero bytes, so the length is passed explicitly, less the literal's closing
  // zero. Built from the pointer alone, the string would end at the first zero byte.
  const std::string png(kPngHead, sizeof kPngHead - 1);
  // 72pt and 1in are both 96 pixels. Without a width and height, or with percentages, the viewBox
  // gives the size, and with none of these the size is 0 by 0. The stroke-width of 3 must not be
  // taken for the width.
  const Case cases[] = {
      {"plain.svg", R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="200" height="280" viewBox="0 0 20 28"></svg>)", {200, 280}},
      {"box.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0,0,120,80"><rect width="5" height="5"/></svg>)", {120, 80}},
      {"units.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="72pt" height='1in'></svg>)", {96, 96}},
      {"stroke.svg", R"(<svg stroke-width="3" width="40px" height="30" viewBox="0 0 4 3"></svg>)", {40, 30}},
      {"relative.svg", R"(<svg width="100%" height="50%" viewBox="0 0 64 32"></svg>)", {64, 32}},
      {"unknown.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"></svg>)", {0, 0}},
      {"wide.png", png, {300, 100}},
  };
  for (const Case& c : cases) Write(std::string("sprites/") + c.file, c.text);
  AssetStore store(root);
  for (const Case& c : cases) {
    const Sprite s = store.GetSprite(fs::path(c.file).stem().string());
    EXPECT_FLOAT_EQ(s->naturalSize.x, c.size.x) << c.file;
    EXPECT_FLOAT_EQ(s->naturalSize.y, c.size.y) << c.file;
  }
}

TEST_F(Assets, AnimationFilesAreCheckedWithTheirJsonPaths) {
  Write("sprites/dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"></svg>)");
  Write("anims/hop.json", R"({"length": 1, "position": [[0, 0, 0], [0.5, 0, 10], [1, 0, 0]], "sprite": [[0, "dot"]]})");
  // The second key's time, 0.2, comes before the first key's 0.5. The error therefore points at
  // /position/1/0: key 1, element 0.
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
