#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "app/pref_keys.h"
#include "platform/engine.h"
#include "platform/sdl/libraries.h"
#include "platform/sdl/painter.h"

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

// Opaque fills and pictures copied without blending, and what a full-screen picture hides left
// out, give the very pixels of blending everything.
TEST_P(PainterShortcuts, DrawTheSamePixelsAsBlendingEverything) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  EngineOptions o;
  o.screenWidth = 540;
  o.screenHeight = 960;
  Engine engine(o);
  for (const char* key : {keys::kConsentAd, keys::kTambolyPortraitTutorialWatched, keys::kMemoryTutorialWatched,
                          keys::kKeyboardTutorialWatched, keys::kVolumeChangerTutorialWatched, keys::kColorTutorialWatched})
    engine.Prefs().SetInt(key, 1);
  engine.LoadSceneNow(GetParam());
  RenderSurface fast(o.screenWidth, o.screenHeight), plain(o.screenWidth, o.screenHeight);
  ASSERT_TRUE(fast.renderer && plain.renderer) << sdl::LastError();
  sdl::Painter shortcut(engine, fast.renderer), reference(engine, plain.renderer);
  ASSERT_TRUE(shortcut.LoadFont() && reference.LoadFont());
  reference.SetShortcuts(false);
  // At the opening (fades and loading panels) and once the scene has settled.
  for (double at : {0.1, 0.6, 2.0}) {
    engine.Advance(at - engine.FrameTime());
    shortcut.Draw(engine.WallTime());
    reference.Draw(engine.WallTime());
    SDL_RenderPresent(fast.renderer);
    SDL_RenderPresent(plain.renderer);
    EXPECT_EQ(FirstDifference(fast.surface, plain.surface), "") << GetParam() << " at " << at << " s";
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
