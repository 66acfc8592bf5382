// The coloring scene's picture keeper: a completed picture is saved as the child saw it, shown
// in the win panel and in the strip, the newest 50 are kept, and a folder that cannot be
// written costs the picture's file, never the game.
#include "modes/coloring/picture_keeper.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "ads/ad_test_support.h"
#include "modes/coloring/result_check.h"
#include "platform/backend.h"
#include "platform/durable_file.h"
#include "platform/media/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/picture_drawer.h"
#include "test_support.h"

namespace tb {
namespace {

// One pixel a canvas unit on a 400x400 screen: the picture's area is 200x160 pixels at (60, 100).
constexpr const char* kScene = R"({"objects": [
  {"name": "Analytics", "components": [{"type": "AnalyticsHandler"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [400, 400]}], "children": [
    {"name": "Sky", "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image", "color": [0.3, 0.6, 0.9, 1]}]},
    {"name": "Heart", "rect": {"stretch": true, "size": [0, 0]},
     "components": [{"type": "ResultCheck", "parts": ["Canvas/Heart/Parts/A", "Canvas/Heart/Parts/B"], "winpanel": "Canvas/Win"}],
     "children": [{"name": "Parts", "rect": {"pos": [-40, 20], "size": [200, 160]}, "children": [
       {"name": "A", "rect": {"pos": [-45, 0], "size": [90, 130], "rotation": 20}, "components": [{"type": "Image", "sprite": "color_shape_heart"}]},
       {"name": "B", "rect": {"pos": [50, 10], "size": [90, 90]}, "components": [{"type": "Image", "sprite": "color_shape_star"}]}]}]},
    {"name": "Strip", "children": [
      {"name": "T0", "shown": false, "components": [{"type": "Image"}]},
      {"name": "T1", "shown": false, "components": [{"type": "Image"}]}]},
    {"name": "Win", "shown": false, "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image", "color": [0, 0, 0, 0.5]}],
     "children": [{"name": "Kept", "shown": false, "components": [{"type": "Image"}]}, {"name": "NotSaved", "shown": false}]},
    {"name": "Large", "shown": false, "children": [{"name": "Picture", "components": [{"type": "Image"}]}]}]},
  {"name": "Keeper", "components": [{"type": "PictureKeeper", "winPicture": "Canvas/Win/Kept",
    "thumbnails": ["Canvas/Strip/T0", "Canvas/Strip/T1"], "largeView": "Canvas/Large",
    "largePicture": "Canvas/Large/Picture", "notSavedCue": "Canvas/Win/NotSaved"}]}]})";

EngineOptions Screen400(const std::filesystem::path& data, FileSystem* fs = nullptr) {
  EngineOptions o = testing::WithData(data);
  o.screenWidth = 400;
  o.screenHeight = 400;
  o.fileSystem = fs;
  return o;
}

// A disk with no room left: every write fails as a full disk does.
class FullDisk : public FileSystem {
 public:
  ssize_t Write(int, const char*, size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

struct Coloring {
  explicit Coloring(const std::filesystem::path& data, FileSystem* fs = nullptr) : t(Screen400(data, fs)) {
    auto a = std::make_unique<testing::RecordingAnalytics>();
    analytics = a.get();
    InstallAnalyticsSdk(t.engine, std::move(a));
    t.Load("Coloring", kScene);
    t.engine.RunFrames(1);
  }
  // Both parts fade to their colours as a drop does, and each counts as coloured.
  void Complete() {
    ColorTween(t.Get<Image>("Canvas/Heart/Parts/A"), {0.95f, 0.3f, 0.4f, 1}, 0.5, Ease::QuadraticInOut);
    ColorTween(t.Get<Image>("Canvas/Heart/Parts/B"), {1.0f, 0.85f, 0.2f, 1}, 0.5, Ease::QuadraticInOut);
    t.Get<ResultCheck>("Canvas/Heart").CheckIfComplete();
    t.Get<ResultCheck>("Canvas/Heart").CheckIfComplete();
    t.engine.Advance(1.0);
  }
  PictureKeeper& Keeper() { return t.Get<PictureKeeper>("Keeper"); }
  std::string Sprite(const std::string& path) {
    const auto& s = t.Get<Image>(path).sprite;
    return s ? s->name : "";
  }

  testing::TestEngine t;
  testing::RecordingAnalytics* analytics = nullptr;
};

SDL_Surface* Decode(const std::string& png) {
  SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
  SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  return argb;
}

Uint32 Pixel(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint32*>(s->pixels)[static_cast<size_t>(y) * static_cast<size_t>(s->pitch / 4) + static_cast<size_t>(x)];
}

void WritePicture(const std::filesystem::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string Name(int n) {
  char name[24];
  std::snprintf(name, sizeof name, "picture-%06d.png", n);
  return name;
}

}  // namespace

TEST(PictureKeeper, TheSavedPictureIsTheScreenshotOfThePicturesArea) {
  testing::TempDir dir;
  Coloring c(dir.path);
  c.Complete();
  ASSERT_EQ(c.Keeper().lastFile, "pictures/picture-000001.png");
  const std::optional<std::string> png = ReadFile(dir / "pictures/picture-000001.png");
  ASSERT_TRUE(png);
  // The screen as the child saw the finished picture, with what lies around and over it out of the way.
  c.t.Obj("Canvas/Sky").Hide();
  c.t.Obj("Canvas/Win").Hide();
  c.t.Obj("Canvas/Strip").Hide();
  std::unique_ptr<Backend> offscreen = MakeBackend("offscreen");
  ASSERT_TRUE(offscreen && offscreen->Open(c.t.engine)) << (offscreen ? offscreen->Error() : "no offscreen backend");
  ASSERT_TRUE(offscreen->Screenshot(dir / "screen.png"));
  const std::optional<std::string> screenPng = ReadFile(dir / "screen.png");
  ASSERT_TRUE(screenPng);
  SDL_Surface* saved = Decode(*png);
  SDL_Surface* screen = Decode(*screenPng);
  ASSERT_TRUE(saved && screen) << IMG_GetError();
  ASSERT_EQ(saved->w, 200);
  ASSERT_EQ(saved->h, 160);
  int differ = 0, coloured = 0;
  for (int y = 0; y < saved->h; ++y)
    for (int x = 0; x < saved->w; ++x) {
      differ += Pixel(saved, x, y) != Pixel(screen, 60 + x, 100 + y);
      coloured += Pixel(saved, x, y) != Pixel(saved, 0, 0);
    }
  EXPECT_EQ(differ, 0);
  // Not a blank sheet: both parts are in it, in their final colours.
  EXPECT_GT(coloured, 200 * 160 / 5);
  SDL_FreeSurface(saved);
  SDL_FreeSurface(screen);
}

// A picture moved so that it starts past the screen's left edge, top edge or both is kept whole:
// the same pixels as when all of it is on the screen.
TEST(PictureKeeper, APictureThatStartsPastTheScreensEdgeIsSavedWhole) {
  struct Case {
    const char* edge;
    Vec2 move;
  };
  // The area's top-left corner lies at (60, 100) on the screen; canvas y points up.
  for (const Case& m : {Case{"left", {-110, 0}}, Case{"top", {0, 130}}, Case{"both", {-175, 170}}}) {
    SCOPED_TRACE(m.edge);
    testing::TempDir dir;
    Coloring c(dir.path);
    Vec2& pos = c.t.Obj("Canvas/Heart/Parts").Rect().position;
    const Vec2 home = pos;
    pos = home + m.move;
    c.Complete();
    EXPECT_FALSE(c.Keeper().notSaved);
    EXPECT_FALSE(c.t.Obj("Canvas/Win/NotSaved").Shown());
    ASSERT_EQ(c.Keeper().lastFile, "pictures/picture-000001.png");
    const std::optional<std::string> png = ReadFile(dir / "pictures/picture-000001.png");
    ASSERT_TRUE(png);
    pos = home;
    const std::optional<std::string> onScreen = DrawPicturePng(c.t.engine, c.t.Obj("Canvas/Heart/Parts"));
    ASSERT_TRUE(onScreen);
    SDL_Surface* saved = Decode(*png);
    SDL_Surface* whole = Decode(*onScreen);
    ASSERT_TRUE(saved && whole) << IMG_GetError();
    ASSERT_EQ(saved->w, whole->w);
    ASSERT_EQ(saved->h, whole->h);
    int differ = 0;
    for (int y = 0; y < saved->h; ++y)
      for (int x = 0; x < saved->w; ++x) differ += Pixel(saved, x, y) != Pixel(whole, x, y);
    EXPECT_EQ(differ, 0);
    SDL_FreeSurface(saved);
    SDL_FreeSurface(whole);
  }
}

TEST(PictureKeeper, AKeptPictureShowsInTheWinPanelTheStripAndLargeAndIsLoggedByName) {
  testing::TempDir dir;
  Coloring c(dir.path);
  EXPECT_FALSE(c.t.Obj("Canvas/Strip/T0").Shown());
  c.Complete();
  EXPECT_TRUE(c.t.Obj("Canvas/Win/Kept").Shown());
  EXPECT_EQ(c.Sprite("Canvas/Win/Kept"), "pictures/Heart");
  EXPECT_EQ(c.Sprite("Canvas/Strip/T0"), "pictures/picture-000001.png");
  EXPECT_FALSE(c.t.Obj("Canvas/Strip/T1").Shown());
  c.Keeper().ShowLarge(0);
  EXPECT_TRUE(c.t.Obj("Canvas/Large").Shown());
  EXPECT_EQ(c.Sprite("Canvas/Large/Picture"), "pictures/picture-000001.png");
  c.Keeper().CloseLarge();
  EXPECT_FALSE(c.t.Obj("Canvas/Large").Shown());
  // A thumbnail that shows nothing opens nothing.
  c.Keeper().ShowLarge(1);
  EXPECT_FALSE(c.t.Obj("Canvas/Large").Shown());

  ASSERT_EQ(c.analytics->events.size(), 1u);
  EXPECT_EQ(c.analytics->events[0].name, "PictureSaved");
  ASSERT_EQ(c.analytics->events[0].params.size(), 1u);
  EXPECT_EQ(c.analytics->events[0].params[0].name, "picture");
  EXPECT_EQ(std::get<std::string>(c.analytics->events[0].params[0].value), "Heart");

  // The next visit's strip shows it again, from the file.
  Coloring again(dir.path);
  EXPECT_TRUE(again.t.Obj("Canvas/Strip/T0").Shown());
  EXPECT_EQ(again.Keeper().kept, 1);
}

TEST(PictureKeeper, KeepsTheNewestFiftyAndSkipsForeignAndCorruptFiles) {
  testing::TempDir dir;
  std::string picture;
  {
    testing::TempDir other;
    Coloring c(other.path);
    picture = DrawPicturePng(c.t.engine, c.t.Obj("Canvas/Heart/Parts")).value_or("");
  }
  ASSERT_FALSE(picture.empty());
  std::filesystem::create_directory(dir / "pictures");
  for (int n = 3; n <= 51; ++n) WritePicture(dir / "pictures" / Name(n), picture);
  // The newest is torn: it does not even begin as a picture does.
  WritePicture(dir / "pictures" / Name(52), picture.substr(5, 100));
  WritePicture(dir / "pictures" / "drawing.png", picture);

  Coloring c(dir.path);
  EXPECT_TRUE(testing::Logged(c.t.engine, "skipped drawing.png"));
  EXPECT_TRUE(testing::Logged(c.t.engine, "skipped " + Name(52) + ", not a picture"));
  EXPECT_EQ(c.Sprite("Canvas/Strip/T0"), "pictures/" + Name(51));
  EXPECT_EQ(c.Sprite("Canvas/Strip/T1"), "pictures/" + Name(50));

  c.Complete();
  EXPECT_EQ(c.Keeper().lastFile, "pictures/" + Name(53));
  const auto kept = PictureKeeper::ListPictures(dir / "pictures");
  ASSERT_EQ(kept.size(), 50u);
  EXPECT_EQ(kept.front().filename(), Name(4));
  EXPECT_TRUE(std::filesystem::exists(dir / "pictures" / "drawing.png"));
  EXPECT_EQ(c.Sprite("Canvas/Strip/T0"), "pictures/" + Name(53));
}

// A full disk and a pictures/ folder taken by a file: the picture's file is lost, nothing else.
TEST(PictureKeeper, APictureThatCannotBeWrittenLogsOneErrorShowsNotSavedAndTheGameGoesOn) {
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full disk" : "folder in the way");
    testing::TempDir dir;
    FullDisk disk;
    // Even a user who may write anywhere (root) cannot make a folder where a file is.
    if (!full) std::ofstream(dir / "pictures") << "in the way";
    Coloring c(dir.path, full ? &disk : nullptr);
    c.Complete();
    EXPECT_TRUE(c.Keeper().notSaved);
    EXPECT_TRUE(c.t.Obj("Canvas/Win/NotSaved").Shown());
    int errors = 0;
    for (const LogLine& l : c.t.engine.Log().Lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(c.analytics->events.empty()) << "nothing was saved";
    // The child still sees the picture on the win card, and no part of a file is left behind.
    EXPECT_TRUE(c.t.Obj("Canvas/Win/Kept").Shown());
    EXPECT_TRUE(c.t.Obj("Canvas/Win").Shown());
    if (full) {
      EXPECT_TRUE(std::filesystem::is_empty(dir / "pictures"));
    }
  }
}

// In a window the file is written on the writer thread: the picture counts as kept once it is on
// disk, and a keeper whose scene is gone by then is left alone.
TEST(PictureKeeper, WithAWriterThreadThePictureCountsOnceItIsOnDisk) {
  testing::TempDir dir;
  EngineOptions o = Screen400(dir.path);
  o.writerThread = true;
  testing::TestEngine t(o);
  t.Load("Coloring", kScene);
  t.engine.RunFrames(1);
  t.Get<ResultCheck>("Canvas/Heart").CheckIfComplete();
  t.Get<ResultCheck>("Canvas/Heart").CheckIfComplete();
  ASSERT_TRUE(testing::RunFramesUntil(t.engine, [&] { return !t.Get<PictureKeeper>("Keeper").lastFile.empty(); }));
  EXPECT_TRUE(std::filesystem::exists(dir / "pictures" / Name(1)));
  EXPECT_TRUE(t.Obj("Canvas/Strip/T0").Shown());
  t.Get<ResultCheck>("Canvas/Heart").filledCount = 0;
  t.Get<ResultCheck>("Canvas/Heart").CheckIfComplete();
  t.Get<ResultCheck>("Canvas/Heart").CheckIfComplete();
  t.engine.RunFrames(2);
  t.Load("Other", R"({"objects": [{"name": "Empty"}]})");
  t.engine.Writer().Drain();
  EXPECT_TRUE(std::filesystem::exists(dir / "pictures" / Name(2)));
}

// A picture is taken in the frame and drawn later on another thread: it shows the picture as it
// was when taken, though its colours change and its scene goes meanwhile.
TEST(PictureKeeper, APictureTakenNowIsDrawnLaterOnAnotherThreadAsItWasWhenTaken) {
  testing::TempDir dir;
  Coloring c(dir.path);
  const SceneObject& parts = c.t.Obj("Canvas/Heart/Parts");
  const std::optional<std::string> atOnce = DrawPicturePng(c.t.engine, parts);
  ASSERT_TRUE(atOnce);
  PictureEncoder later = SnapshotPicture(c.t.engine, parts);
  ASSERT_TRUE(later);
  c.t.Get<Image>("Canvas/Heart/Parts/A").color = {0.1f, 0.2f, 0.9f, 1};
  c.t.Obj("Canvas/Heart/Parts/B").Hide();
  ASSERT_NE(DrawPicturePng(c.t.engine, parts), atOnce) << "the change shows in a picture taken now";
  c.t.Load("Other", R"({"objects": [{"name": "Empty"}]})");
  c.t.engine.RunFrames(2);
  std::optional<std::string> drawn;
  std::thread([&] { drawn = later(); }).join();
  EXPECT_EQ(drawn, atOnce);
}

TEST(PictureKeeper, WithoutADataFolderThePictureIsKeptInMemory) {
  EngineOptions o;
  o.screenWidth = 400;
  o.screenHeight = 400;
  testing::TestEngine t(o);
  t.Load("Coloring", kScene);
  t.engine.RunFrames(1);
  t.Get<ResultCheck>("Canvas/Heart").CheckIfComplete();
  t.Get<ResultCheck>("Canvas/Heart").CheckIfComplete();
  t.engine.Advance(0.5);
  EXPECT_TRUE(t.Obj("Canvas/Win/Kept").Shown());
  EXPECT_TRUE(t.Obj("Canvas/Strip/T0").Shown());
  EXPECT_FALSE(t.Get<PictureKeeper>("Keeper").notSaved);
}

}  // namespace tb
