#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/pref_keys.h"
#include "platform/engine.h"
#include "platform/events.h"
#include "platform/sdl/libraries.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/raster_worker.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_math.h"
#include "test_support.h"

namespace tb::testing {
namespace {

// A software renderer on its own surface, as screenshots are drawn.
struct RenderSurface {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  RenderSurface(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~RenderSurface() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  RenderSurface(const RenderSurface&) = delete;
  RenderSurface& operator=(const RenderSurface&) = delete;
};

EngineOptions OnScreen(int w, int h) {
  EngineOptions o;
  o.screenWidth = w;
  o.screenHeight = h;
  return o;
}

// The same, with the test fixtures' pictures.
EngineOptions OnScreenWithPictures(int w, int h) {
  EngineOptions o = OnScreen(w, h);
  o.assetsDir = std::string(TINYBAND_TEST_FIXTURES) + "/assets";
  return o;
}

// The first pixel that differs, as "x,y", or empty when the two are the same.
std::string FirstDifference(const SDL_Surface* a, const SDL_Surface* b) {
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
    const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
    if (std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4) == 0) continue;
    for (int x = 0; x < a->w; ++x)
      if (std::memcmp(ra + x * 4, rb + x * 4, 4) != 0) return std::to_string(x) + "," + std::to_string(y);
  }
  return {};
}

class PainterShortcuts : public ::testing::TestWithParam<const char*> {};

// Opaque fills and pictures copied without blending, what a full-screen picture hides left out,
// and frames drawn again only where they changed, give the very pixels of blending everything
// every frame.
TEST_P(PainterShortcuts, DrawTheSamePixelsAsBlendingEverything) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  const EngineOptions o = OnScreen(540, 960);
  Engine engine(o);
  for (const char* key : {keys::kConsentAd, keys::kTambolyPortraitTutorialWatched, keys::kMemoryTutorialWatched,
                          keys::kKeyboardTutorialWatched, keys::kVolumeChangerTutorialWatched, keys::kColorTutorialWatched})
    engine.Prefs().SetInt(key, 1);
  engine.LoadSceneNow(GetParam());
  RenderSurface fast(o.screenWidth, o.screenHeight), plain(o.screenWidth, o.screenHeight);
  ASSERT_TRUE(fast.renderer && plain.renderer) << sdl::LastError();
  sdl::Painter shortcut(engine, fast.renderer), reference(engine, plain.renderer);
  ASSERT_TRUE(shortcut.LoadFont() && reference.LoadFont());
  shortcut.SetIncremental(true);
  reference.SetShortcuts(false);
  // On the music stage a character is dragged to a pad, where it dances.
  const bool stage = std::string(GetParam()) == "MusicGameplayPortrait";
  const SceneObject* from = stage ? engine.Find("Canvas/Tray/Drum") : nullptr;
  const SceneObject* to = stage ? engine.Find("Canvas/Stage/Slot2/Pad") : nullptr;
  // Every frame of the opening (fades, loading panels) and of the drag, compared now and then.
  for (int frame = 1; frame <= 120; ++frame) {
    engine.Frame();
    if (from && to) {
      const Vec2 a = ScreenCenter(*from), b = ScreenCenter(*to);
      const float k = static_cast<float>(frame - 40) / 20.0f;
      if (frame == 40) engine.Events().Queue({PointerAction::Down, a, 0});
      if (frame > 40 && frame <= 60) engine.Events().Queue({PointerAction::Move, a + (b - a) * k, 0});
      if (frame == 61) engine.Events().Queue({PointerAction::Up, b, 0});
    }
    // Both see every frame: a picture whose size keeps changing is drawn from another raster.
    shortcut.Draw(engine.WallTime());
    reference.Draw(engine.WallTime());
    if (frame % 5 != 0 && frame != 1) continue;
    SDL_RenderPresent(fast.renderer);
    SDL_RenderPresent(plain.renderer);
    EXPECT_EQ(FirstDifference(fast.surface, plain.surface), "") << GetParam() << " at frame " << frame;
  }
  if (from && to) {
    EXPECT_NE(to->GetComponent<Image>()->sprite->name, "slot_empty") << "the drag did not reach the pad";
  }
  EXPECT_LT(shortcut.DrawnShare(), 0.7) << "a steady frame is drawn whole";
}

// In a window the pictures of a new scene are rasterised on a thread of their own: until they
// are there the last frame stays as it was, and half a second later at the latest the frame is
// drawn whole, as a painter that rasterises at once draws it.
TEST(PainterBackground, AFrameWaitsForItsPicturesAndIsThenDrawnWhole) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  const EngineOptions o = OnScreen(270, 480);
  Engine engine(o);
  engine.Prefs().SetInt(keys::kConsentAd, 1);
  engine.LoadSceneNow("MusicMainMenu");
  engine.Advance(1.0);
  RenderSurface later(o.screenWidth, o.screenHeight), now(o.screenWidth, o.screenHeight);
  ASSERT_TRUE(later.renderer && now.renderer) << sdl::LastError();
  sdl::Painter background(engine, later.renderer), atOnce(engine, now.renderer);
  ASSERT_TRUE(background.LoadFont() && atOnce.LoadFont());
  background.SetBackgroundRasterising(true);
  const Uint32 marker = SDL_MapRGB(later.surface->format, 1, 2, 3);
  SDL_FillRect(later.surface, nullptr, marker);
  int held = 0;
  while (!background.Draw(engine.WallTime())) {
    ++held;
    ASSERT_LE(held, 30) << "the frame was held for longer than half a second";
    EXPECT_EQ(*static_cast<const Uint32*>(later.surface->pixels), marker) << "a held frame drew something";
  }
  EXPECT_GE(held, 1) << "the first frame of a scene did not wait for its pictures";
  EXPECT_TRUE(atOnce.Draw(engine.WallTime()));
  SDL_RenderPresent(later.renderer);
  SDL_RenderPresent(now.renderer);
  EXPECT_EQ(FirstDifference(later.surface, now.surface), "");
}

// SDL's own heap allocations while one is alive: its memory hooks count every call and pass it on
// to the functions SDL had.
class SdlAllocations {
 public:
  SdlAllocations() {
    SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    SDL_SetMemoryFunctions(
        [](size_t n) { return ++count_, malloc_(n); }, [](size_t n, size_t size) { return ++count_, calloc_(n, size); },
        [](void* p, size_t n) { return ++count_, realloc_(p, n); }, [](void* p) { free_(p); });
  }
  ~SdlAllocations() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
  SdlAllocations(const SdlAllocations&) = delete;
  SdlAllocations& operator=(const SdlAllocations&) = delete;
  uint64_t Count() const { return count_; }

 private:
  static inline std::atomic<uint64_t> count_{0};
  static inline SDL_malloc_func malloc_ = nullptr;
  static inline SDL_calloc_func calloc_ = nullptr;
  static inline SDL_realloc_func realloc_ = nullptr;
  static inline SDL_free_func free_ = nullptr;
};

SDL_Color PixelAt(const SDL_Surface* s, Vec2 p) {
  Uint32 v = 0;
  std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + static_cast<int>(p.y) * s->pitch + static_cast<int>(p.x) * 4, 4);
  SDL_Color c{};
  SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

// A scene of one picture on black, `sprite` at the middle, drawn in white.
std::string OnePicture(const char* sprite) {
  return std::string(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
      {"name": "Back", "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
      {"name": "Picture", "rect": {"pos": [0, 0], "size": [64, 64]}, "components": [{"type": "Image", "sprite": ")") +
         sprite + R"("}]}]}]})";
}

// Draws until a frame is not held back for its pictures, a frame's time apart as in a window (so
// that they come from the rasterising thread, not from the painter's wait running out).
void DrawShown(sdl::Painter& painter, Engine& engine) {
  for (int held = 0; !painter.Draw(engine.WallTime()); ++held) {
    ASSERT_LT(held, 30) << "held past half a second";
    SDL_Delay(16);
  }
}

// The textures of a scene's pictures go with it, and those not drawn for five seconds go too; the
// frames drawn after that are right where a forgotten picture was and where it comes back.
TEST(PainterMemory, TexturesOfPicturesNoLongerDrawnGoAndTheFrameStaysRight) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  const EngineOptions o = OnScreenWithPictures(100, 100);
  TestEngine t(o);
  t.engine.AddSceneSource("Dot", OnePicture("dot"));
  t.engine.AddSceneSource("Ring", OnePicture("ring"));
  t.engine.LoadSceneNow("Dot");
  RenderSurface target(o.screenWidth, o.screenHeight);
  ASSERT_TRUE(target.renderer) << sdl::LastError();
  sdl::Painter painter(t.engine, target.renderer);
  ASSERT_TRUE(painter.LoadFont());
  painter.SetIncremental(true);
  painter.SetBackgroundRasterising(true);
  const size_t picture = size_t{64} * 64 * 4;
  auto centre = [&] {
    SDL_RenderPresent(target.renderer);
    return PixelAt(target.surface, {50, 50}).r;
  };
  DrawShown(painter, t.engine);
  EXPECT_EQ(painter.TextureBytes(), picture);
  EXPECT_EQ(centre(), 255) << "the dot's middle is white";
  t.engine.LoadSceneNow("Ring");
  DrawShown(painter, t.engine);
  EXPECT_EQ(painter.TextureBytes(), picture) << "the dot's texture went with its scene";
  EXPECT_EQ(centre(), 0) << "the ring's middle is open: the dot was not left there";
  // Hidden for five seconds, the ring gives its texture back; shown again, it is drawn again.
  t.Obj("Canvas/Picture").Hide();
  for (int frame = 0; frame < 360; ++frame) ASSERT_TRUE(painter.Draw(t.engine.WallTime()));
  EXPECT_EQ(painter.TextureBytes(), 0u);
  t.Obj("Canvas/Picture").Show();
  DrawShown(painter, t.engine);
  EXPECT_EQ(painter.TextureBytes(), picture);
  SDL_RenderPresent(target.renderer);
  EXPECT_EQ(PixelAt(target.surface, {50, 24}).r, 255) << "the ring is drawn again";
  EXPECT_EQ(centre(), 0);
}

// An opaque picture's copy without alpha is the picture itself, laid out in place, unless the
// picture is drawn translucent too: either way every pixel keeps its colour.
TEST(PainterMemory, AnOpaquePictureIsHeldOnceWithItsColours) {
  struct Case {
    Uint32 format;
    bool blended, opaque, shared;
  };
  for (const Case& c : {Case{SDL_PIXELFORMAT_ABGR8888, false, true, true}, Case{SDL_PIXELFORMAT_ARGB8888, false, true, true},
                        Case{SDL_PIXELFORMAT_ABGR8888, true, true, false}, Case{SDL_PIXELFORMAT_ABGR8888, false, false, false}}) {
    SCOPED_TRACE(std::string(SDL_GetPixelFormatName(c.format)) + (c.blended ? " blended" : "") + (c.opaque ? " opaque" : ""));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, c.format);
    ASSERT_TRUE(s);
    const SDL_Color colours[] = {{250, 10, 20, 255}, {0, 128, 255, 255}, {1, 2, 3, 255}, {255, 255, 0, 255}, {9, 99, 199, 255}, {77, 0, 0, 255}};
    for (int i = 0; i < 6; ++i) {
      const SDL_Color k = colours[i];
      const Uint32 pixel = SDL_MapRGBA(s->format, k.r, k.g, k.b, c.opaque || i != 4 ? k.a : 128);
      std::memcpy(static_cast<Uint8*>(s->pixels) + (i / 3) * s->pitch + (i % 3) * 4, &pixel, 4);
    }
    sdl::Raster r = sdl::PrepareRaster(s, c.blended);
    ASSERT_TRUE(r.surface);
    EXPECT_EQ(r.rgb != nullptr, c.opaque);
    EXPECT_EQ(r.rgb && r.rgb->pixels == r.surface->pixels, c.shared);
    for (SDL_Surface* view : {r.surface, r.rgb}) {
      if (!view) continue;
      for (int i = 0; i < 6; ++i) {
        if (i == 4 && !c.opaque) continue;
        const SDL_Color got = PixelAt(view, {static_cast<float>(i % 3), static_cast<float>(i / 3)});
        const SDL_Color want = colours[i];
        EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == 255)
            << SDL_GetPixelFormatName(view->format->format) << " pixel " << i;
      }
    }
    sdl::FreeRaster(r);
  }
}

// A picture turning every frame, a turned fill and a picture whose size is on the move (stretched
// from a nearby raster) are drawn straight into the target: once the pictures are rasterised,
// drawing a frame makes SDL allocate nothing (its software renderer would otherwise make a
// scratch surface for every turned copy, untextured triangle and filtered stretch).
TEST(PainterAllocations, TurningAndStretchedPicturesMakeSdlAllocateNothing) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  const EngineOptions o = OnScreenWithPictures(200, 200);
  TestEngine t(o);
  t.Load("Turning", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
      {"name": "Back", "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
      {"name": "Turning", "rect": {"pos": [-50, 50], "size": [60, 60]},
       "components": [{"type": "Image", "sprite": "dot", "color": [0, 0, 1, 1]}]},
      {"name": "Bar", "rect": {"pos": [50, 50], "size": [60, 20]}, "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
      {"name": "Growing", "rect": {"pos": [0, -50], "size": [60, 60]},
       "components": [{"type": "Image", "sprite": "dot", "color": [1, 0, 0, 0.8]}]}]}]})");
  RenderSurface target(o.screenWidth, o.screenHeight);
  ASSERT_TRUE(target.renderer) << sdl::LastError();
  sdl::Painter painter(t.engine, target.renderer);
  ASSERT_TRUE(painter.LoadFont());
  painter.SetIncremental(true);
  auto step = [&](int frame) {
    t.Obj("Canvas/Turning").Rect().rotation.z = 7.0f * static_cast<float>(frame);
    t.Obj("Canvas/Bar").Rect().rotation.z = -5.0f * static_cast<float>(frame) - 1.0f;
    const float side = 60.0f + static_cast<float>(frame % 4);
    t.Obj("Canvas/Growing").Rect().size = {side, side};
    ASSERT_TRUE(painter.Draw(static_cast<double>(frame) / 60.0));
  };
  for (int frame = 0; frame < 8; ++frame) step(frame);
  const SdlAllocations sdl;
  for (int frame = 8; frame < 68; ++frame) step(frame);
  EXPECT_EQ(sdl.Count(), 0u);
  SDL_RenderPresent(target.renderer);
  const SDL_Color dot = PixelAt(target.surface, ScreenCenter(t.Obj("Canvas/Turning")));
  const SDL_Color bar = PixelAt(target.surface, ScreenCenter(t.Obj("Canvas/Bar")));
  const SDL_Color grown = PixelAt(target.surface, ScreenCenter(t.Obj("Canvas/Growing")));
  EXPECT_TRUE(dot.r < 20 && dot.g < 20 && dot.b > 235) << "the turned dot is drawn, tinted blue";
  EXPECT_TRUE(bar.r < 20 && bar.g < 20 && bar.b < 20) << "the turned bar is drawn";
  EXPECT_TRUE(grown.r > 235 && grown.g > 40 && grown.g < 60) << "the stretched dot is drawn, red at 0.8 over white";
}

// A turned picture's sides come out a hair either side of a whole pixel from one frame to the
// next: its size still holds, and it is drawn from a raster of its own size from the first frame
// (never a rounded-up one stretched down), rasterised once however long it turns.
TEST(PainterRaster, ATurningPictureKeepsOneRasterOfItsOwnSize) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  const EngineOptions o = OnScreenWithPictures(600, 600);
  for (const Vec2 size : {Vec2{250, 350}, Vec2{180, 180}, Vec2{61, 45}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)));
    TestEngine t(o);
    t.Load("Turning", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
        {"name": "Turning", "rect": {"pos": [13.3, -7.7], "size": [1, 1]},
         "components": [{"type": "Image", "sprite": "dot"}]}]}]})");
    t.Obj("Canvas/Turning").Rect().size = size;
    RenderSurface target(o.screenWidth, o.screenHeight);
    ASSERT_TRUE(target.renderer) << sdl::LastError();
    sdl::Painter painter(t.engine, target.renderer);
    ASSERT_TRUE(painter.LoadFont());
    for (int frame = 0; frame < 90; ++frame) {
      t.Obj("Canvas/Turning").Rect().rotation.z = 3.7f * static_cast<float>(frame);
      ASSERT_TRUE(painter.Draw(static_cast<double>(frame) / 60.0));
      ASSERT_EQ(painter.TextureBytes(), size_t{4} * static_cast<size_t>(size.x) * static_cast<size_t>(size.y))
          << "frame " << frame;
    }
  }
}

// Each draggable that follows the finger is drawn over whatever the scene lists after it while
// the drag lasts (a colour swatch over the picture it colours, a sticker over the keys), and back
// in its place in the tree once it is released.
TEST(PainterDrag, AnObjectFollowingTheFingerIsDrawnAboveTheRestOfItsScene) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  for (const char* type : {"ColorDragable", "KeyboardDrag", "MusicDragable"}) {
    TestEngine t(OnScreen(200, 200));
    t.Load("Lift", std::string(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
        {"name": "Back", "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
        {"name": "Row", "shown": true, "components": [{"type": "CanvasGroup", "alpha": 0.8}], "children": [
          {"name": "Piece", "rect": {"pos": [-60, 0], "size": [40, 40]},
           "components": [{"type": "Image", "color": [1, 0, 0, 1]}, {"type": "CanvasGroup"}, {"type": ")") +
                             type + R"("}]}]},
        {"name": "Cover", "rect": {"pos": [40, 0], "size": [80, 80]}, "components": [{"type": "Image", "color": [0, 0, 1, 1]}]}]}]})");
    t.engine.Frame();
    RenderSurface target(200, 200);
    ASSERT_TRUE(target.renderer) << sdl::LastError();
    sdl::Painter painter(t.engine, target.renderer);
    ASSERT_TRUE(painter.LoadFont());
    painter.SetIncremental(true);
    const Vec2 from = ScreenCenter(t.Obj("Canvas/Row/Piece")), to = ScreenCenter(t.Obj("Canvas/Cover"));
    auto send = [&](PointerAction a, Vec2 p) {
      t.engine.Events().Queue({a, p, 0});
      t.engine.Frame();
      ASSERT_TRUE(painter.Draw(t.engine.WallTime()));
      SDL_RenderPresent(target.renderer);
    };
    send(PointerAction::Down, from);
    for (int i = 1; i <= 4; ++i) send(PointerAction::Move, from + (to - from) * (static_cast<float>(i) / 4.0f));
    const SDL_Color over = PixelAt(target.surface, to);
    // Half transparent within a group at 0.8: 0.4 of red over the blue cover.
    EXPECT_NEAR(over.r, 102, 3) << type;
    EXPECT_NEAR(over.b, 153, 3) << type;
    send(PointerAction::Up, to);
    const SDL_Color after = PixelAt(target.surface, to), home = PixelAt(target.surface, from);
    EXPECT_TRUE(after.r == 0 && after.b == 255) << type << ": the cover again once the piece is released";
    EXPECT_TRUE(home.r > 240 && home.g > 40 && home.g < 60) << type << ": the piece home, at the group's 0.8";
  }
}

// Where dark ink lands when `element` (one object on a white 200x200 canvas) is drawn: the rows
// with ink, and the rightmost inked column of each row (-1 for none).
struct Ink {
  int top = 200, bottom = -1, left = 200, right = -1;
  std::vector<int> rowRight = std::vector<int>(200, -1);
};
Ink DrawnInk(TestEngine& t, const std::string& element) {
  t.Load("Ink", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
      {"name": "Back", "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
      )" + element + "]}]}");
  t.engine.Frame();
  Ink ink;
  RenderSurface target(200, 200);
  sdl::Painter painter(t.engine, target.renderer);
  if (!target.renderer || !painter.LoadFont() || !painter.Draw(0.0)) return ink;
  SDL_RenderPresent(target.renderer);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (PixelAt(target.surface, {static_cast<float>(x), static_cast<float>(y)}).r < 128) {
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.rowRight[y] = x;
      }
  return ink;
}

// A word wider than its label's box is drawn smaller, on one line, rather than broken inside
// itself ("02:5" over "8" in a countdown on a tablet); words that fit keep their size and wrap
// between them.
TEST(PainterText, AWordWiderThanItsBoxIsDrawnSmallerNotBroken) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  struct Case {
    const char* text;
    int lines;
  };
  for (const Case& c : {Case{"02:58", 1}, Case{"a b c d e f g h", 2}}) {
    TestEngine t(OnScreen(200, 200));
    const Ink ink = DrawnInk(t, std::string(R"({"name": "Label", "rect": {"pos": [0, 0], "size": [90, 190]},
      "components": [{"type": "Text", "text": ")") + c.text + R"(", "fontSize": 40, "color": [0, 0, 0, 1]}]})");
    ASSERT_GE(ink.bottom, ink.top) << c.text << ": nothing drawn";
    EXPECT_LE(ink.right - ink.left + 1, 90) << c.text << ": wider than its box";
    // A line of a 40 px font is under 50 px tall; two lines are over it.
    const int tall = ink.bottom - ink.top + 1;
    EXPECT_EQ(tall < 50 ? 1 : 2, c.lines) << c.text << ": ink " << tall << " px tall";
  }
}

// A field that a child has typed more into than it holds shows its last lines, inside its box,
// not a text running down over the keyboard below it; one long word wraps as it is.
TEST(PainterText, AFieldShowsItsLastLinesInsideItsBox) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  for (const char* typed : {"wwww wwww wwww wwww wwww wwww wwww wwww ii", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    TestEngine t(OnScreen(200, 200));
    const Ink ink = DrawnInk(t, std::string(R"({"name": "Field", "rect": {"pos": [0, 30], "size": [160, 120]},
      "components": [{"type": "InputField", "text": ")") + typed + R"(", "fontSize": 30, "color": [0, 0, 0, 1]}]})");
    const ScreenBox box = ScreenBounds(t.Obj("Canvas/Field"));
    ASSERT_GE(ink.bottom, ink.top) << typed << ": nothing drawn";
    EXPECT_GE(ink.top, static_cast<int>(box.y)) << typed;
    EXPECT_LE(ink.bottom, static_cast<int>(box.y + box.h)) << typed << ": the text runs out of its box";
    // Two lines of lower-case letters at 30 px: about 50 px of ink; one line is under 25.
    EXPECT_GT(ink.bottom - ink.top, 40) << typed << ": two lines of 30 px, not shrunk";
    if (std::string(typed).ends_with("ii")) {
      // The last line, "ii", is short: the lines shown are the last ones.
      int lastRight = -1;
      for (int y = ink.bottom - 15; y <= ink.bottom; ++y) lastRight = std::max(lastRight, ink.rowRight[y]);
      EXPECT_LT(static_cast<float>(lastRight), box.x + box.w / 2) << "the first lines are shown, not the last";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedScenes, PainterShortcuts,
                         ::testing::Values("PreSplash", "MusicMainMenu", "MusicGameplayPortrait", "MusicGameplayLandscape",
                                           "Music Memory Game", "Keyboard Typing", "VolumeChanger", "Coloring Shape"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           std::erase(n, ' ');
                           return n;
                         });

}  // namespace
}  // namespace tb::testing
