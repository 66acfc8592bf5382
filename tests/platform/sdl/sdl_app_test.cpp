#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/media/audio_output.h"
#include "platform/media/audio_source.h"
#include "platform/run_loop.h"
#include "platform/sdl/offscreen_backend.h"
#include "platform/sdl/window_backend.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_math.h"
#include "e2e/runner_support.h"
#include "test_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;

EngineOptions Small() {
  EngineOptions o;
  o.assetsDir = std::string(TINYBAND_TEST_FIXTURES) + "/assets";
  o.screenWidth = 200;
  o.screenHeight = 200;
  return o;
}

// A game just short of the (dummy) display's 768 rows, whose window opens at the game's own size.
EngineOptions Tall() {
  EngineOptions o = Small();
  o.screenHeight = 660;
  return o;
}

constexpr const char* kPicture = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
    {"name": "Back", "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
    {"name": "Faded", "rect": {"pos": [-50, 50], "size": [40, 40]},
     "components": [{"type": "Image", "color": [1, 0, 0, 1]}, {"type": "CanvasGroup", "alpha": 0.5}]},
    {"name": "Tinted", "rect": {"pos": [50, 50], "size": [60, 60]},
     "components": [{"type": "Image", "sprite": "dot", "color": [0, 0, 1, 1]}]},
    {"name": "Bar", "rect": {"pos": [0, -50], "size": [80, 10], "rotation": 90},
     "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
    {"name": "Label", "rect": {"pos": [-50, -50], "size": [80, 60]},
     "components": [{"type": "Text", "text": "W", "fontSize": 40, "color": [0, 0, 0, 1]}]}]}]})";

struct Pixels {
  SDL_Surface* s = nullptr;
  explicit Pixels(const fs::path& file) {
    if (SDL_Surface* raw = IMG_Load(file.c_str())) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Pixels() { SDL_FreeSurface(s); }
  SDL_Color At(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

void ExpectColor(SDL_Color c, int r, int g, int b, const char* what) {
  EXPECT_NEAR(c.r, r, 6) << what;
  EXPECT_NEAR(c.g, g, 6) << what;
  EXPECT_NEAR(c.b, b, 6) << what;
}

TEST(SdlDrawing, AHeadlessScreenshotShowsTintOpacityRotationAndText) {
  TestEngine t(Small());
  t.Load("Picture", kPicture);
  sdl::OffscreenBackend app;
  ASSERT_TRUE(app.Open(t.engine)) << app.Error();
  const fs::path file = fs::temp_directory_path() / ("tinyband-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(app.Screenshot(file));
  Pixels px(file);
  fs::remove(file);
  ASSERT_NE(px.s, nullptr);
  ASSERT_EQ(px.s->w, 200);
  ExpectColor(px.At(50, 50), 255, 128, 128, "half-opaque red over white");
  ExpectColor(px.At(150, 50), 0, 0, 255, "the white dot tinted blue");
  ExpectColor(px.At(123, 23), 255, 255, 255, "outside the round dot");
  ExpectColor(px.At(100, 180), 0, 0, 0, "the bar turned upright reaches below its centre");
  ExpectColor(px.At(130, 150), 255, 255, 255, "and no longer lies across");
  int dark = 0;
  for (int y = 120; y < 180; ++y)
    for (int x = 10; x < 90; ++x)
      if (px.At(x, y).r < 80) ++dark;
  EXPECT_GT(dark, 40) << "the label's glyph is drawn";
}

TEST(SdlDrawing, PicturesFarLargerThanTheScreenAreCutToItAndRasterisedAtScreenSize) {
  TestEngine t(Small());
  t.Load("Huge", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
      {"name": "Back", "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
      {"name": "Wide", "rect": {"pos": [0, 0], "size": [10, 10], "rotation": 30},
       "components": [{"type": "Image", "color": [1, 0, 0, 1]}]},
      {"name": "Declared", "rect": {"pos": [50, 50], "size": [40, 40]},
       "components": [{"type": "Image", "sprite": "huge", "preserveAspect": true, "color": [0, 0, 1, 1]}]}]}]})");
  // Past what a scene file may say: an animation or a product of scales can still get here.
  t.Obj("Canvas/Wide").Rect().scale = {1e9f, 1e9f};
  sdl::OffscreenBackend app;
  ASSERT_TRUE(app.Open(t.engine)) << app.Error();
  const fs::path file = fs::temp_directory_path() / ("tinyband-huge-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(app.Screenshot(file));
  Pixels px(file);
  fs::remove(file);
  ASSERT_NE(px.s, nullptr);
  ExpectColor(px.At(5, 195), 255, 0, 0, "the turned square, a billion times too large, covers the corner");
  ExpectColor(px.At(100, 100), 255, 0, 0, "and the middle");
  ExpectColor(px.At(150, 50), 0, 0, 255, "an SVG declaring 100000000 x 100000000 is drawn at its drawn size");
}

TEST(SdlInput, MouseEventsFromTheSdlQueueReachTheGameAsPointerEvents) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestEngine t(Small());
  t.Load("Buttons", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
    {"name": "Sound", "components": [{"type": "AudioSource", "clip": "beep", "playOnAwake": false}]},
    {"name": "Press", "rect": {"pos": [0, 0], "size": [80, 80]},
     "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas/Sound", "component": "AudioSource", "op": "Play"}]}]}]}]})");
  sdl::WindowBackend backend;
  ASSERT_TRUE(backend.Open(t.engine)) << backend.Error();
  RunLoop loop(t.engine, backend);
  const Vec2 centre = ScreenCenter(t.Obj("Canvas/Press"));
  // The window may be larger than the game's screen: events arrive in window pixels.
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 8 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  const float zoom = static_cast<float>(ww) / 200.0f;
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.x = static_cast<Sint32>(centre.x * zoom);
    e.button.y = static_cast<Sint32>(centre.y * zoom);
    SDL_PushEvent(&e);
  }
  t.engine.Frame();
  EXPECT_FALSE(backend.QuitRequested());
  auto audio = t.engine.Trace().Of("audio");
  ASSERT_FALSE(audio.empty()) << "the tap did not reach the button";
  EXPECT_EQ(audio.front()["state"], "playing");
}

// The simulated banner is as large as on a phone of the screen's shape: on a 3:4 tablet it no
// longer covers the balloon game's home button below it.
TEST(SdlDrawing, ABannerOnATabletLeavesTheTopBarUncovered) {
  TempDir dir("banner");
  WriteFile(dir / "script.json", R"({"seed": 3, "online": true, "prefs": {"ConsentAd": 1, "memorytutorialwatched": 1},
    "steps": [{"at": 14, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 2}},
              {"at": 30, "screenshot": "balloons.png"}, {"at": 31, "quit": true}]})");
  const RunResult run = RunTinyband({"--headless", "--screen", "1536x2048", "--script", (dir / "script.json").string(),
                                     "--screenshot-dir", dir.path.string(), "--trace", (dir / "trace.jsonl").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  bool banner = false;
  for (const auto& l : ReadTrace(dir / "trace.jsonl"))
    if (l.value("call", "") == "ShowBanner" && l["t"].get<double>() > 14) banner = true;
  ASSERT_TRUE(banner) << "no banner was shown in the balloon game";
  Pixels px(dir / "balloons.png");
  ASSERT_NE(px.s, nullptr);
  // The banner's pale yellow at the top middle; the home button's green just inside its top.
  const SDL_Color ad = px.At(768, 50), home = px.At(480, 200);
  EXPECT_TRUE(ad.r > 240 && ad.g > 230 && ad.b > 170 && ad.b < 210) << "the banner is drawn at the top";
  EXPECT_TRUE(home.g > home.r + 40) << "the home button is under the banner: " << int{home.r} << "," << int{home.g} << "," << int{home.b};
}

// Keys typed on a physical keyboard reach the one field on screen without a tap on it first, and
// each clicks like an on-screen key; Backspace takes the last letter back.
TEST(SdlInput, TypedKeysGoToTheFieldShownAndClick) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestEngine t(Small());
  t.Load("Typing", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
    {"name": "Field", "rect": {"pos": [0, 0], "size": [180, 60]}, "components": [{"type": "InputField", "keySound": "beep"}]}]}]})");
  sdl::WindowBackend backend;
  ASSERT_TRUE(backend.Open(t.engine)) << backend.Error();
  RunLoop loop(t.engine, backend);
  t.engine.Frame();
  t.engine.Trace().Clear();
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "hi");
  SDL_PushEvent(&text);
  SDL_Event back{};
  back.type = SDL_KEYDOWN;
  back.key.keysym.sym = SDLK_BACKSPACE;
  SDL_PushEvent(&back);
  t.engine.Frame();
  EXPECT_EQ(t.Get<InputField>("Canvas/Field").GetText(), "h");
  int clicks = 0;
  for (const auto& l : t.engine.Trace().Of("audio"))
    clicks += l["audio"] == "Canvas/Field" && l["clip"] == "beep" && l["state"] == "playing";
  EXPECT_EQ(clicks, 2) << "one click for the typed text, one for Backspace";
}

// Escape asks before quitting and a second Escape quits; a held Escape, or another key between
// the two, as a child hitting the keys does, quits nothing.
TEST(SdlInput, EscapeQuitsOnlyWhenPressedTwiceInARow) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct Press {
    SDL_Keycode key;
    bool repeat;
  };
  struct Case {
    const char* label;
    std::vector<Press> presses;
    bool quits;
  };
  const Case cases[] = {
      {"twice", {{SDLK_ESCAPE, false}, {SDLK_ESCAPE, false}}, true},
      {"held", {{SDLK_ESCAPE, false}, {SDLK_ESCAPE, true}, {SDLK_ESCAPE, true}}, false},
      {"a key between", {{SDLK_ESCAPE, false}, {SDLK_a, false}, {SDLK_ESCAPE, false}}, false},
  };
  for (const Case& c : cases) {
    TestEngine t(Small());
    t.Load("Empty", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}]}]})");
    sdl::WindowBackend backend;
    ASSERT_TRUE(backend.Open(t.engine)) << backend.Error();
    RunLoop loop(t.engine, backend);
    for (const Press& p : c.presses) {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = p.key;
      e.key.repeat = p.repeat ? 1 : 0;
      SDL_PushEvent(&e);
      t.engine.Frame();
    }
    EXPECT_EQ(backend.QuitRequested(), c.quits) << c.label;
  }
}

// A finger reaches what is under it in a window of another shape than the game's, where the game
// is letterboxed: SDL hands finger positions already scaled to the game's drawn area.
TEST(SdlInput, AFingerTapsWhatIsUnderItInALetterboxedWindow) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestEngine t(Small());
  t.Load("Buttons", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
    {"name": "Sound", "components": [{"type": "AudioSource", "clip": "beep", "playOnAwake": false}]},
    {"name": "Press", "rect": {"pos": [-60, -70], "size": [60, 50]},
     "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas/Sound", "component": "AudioSource", "op": "Play"}]}]}]}]})");
  sdl::WindowBackend backend;
  ASSERT_TRUE(backend.Open(t.engine)) << backend.Error();
  RunLoop loop(t.engine, backend);
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 8 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  const Vec2 centre = ScreenCenter(t.Obj("Canvas/Press"));
  // The window takes its first size in a frame of its own.
  t.engine.Frame();
  // A tall window and a wide one: bars above and below the game, then beside it.
  for (const auto& [ww, wh] : {std::pair{300, 600}, std::pair{700, 350}}) {
    SDL_SetWindowSize(window, ww, wh);
    t.engine.Frame();
    const float scale = std::min(static_cast<float>(ww), static_cast<float>(wh)) / 200.0f;
    const float x = (static_cast<float>(ww) - 200.0f * scale) / 2.0f + centre.x * scale;
    const float y = (static_cast<float>(wh) - 200.0f * scale) / 2.0f + centre.y * scale;
    t.engine.Trace().Clear();
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
      SDL_Event e{};
      e.type = type;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = 7;
      e.tfinger.x = x / static_cast<float>(ww);
      e.tfinger.y = y / static_cast<float>(wh);
      e.tfinger.windowID = SDL_GetWindowID(window);
      SDL_PushEvent(&e);
    }
    t.engine.Frame();
    auto audio = t.engine.Trace().Of("audio");
    EXPECT_FALSE(audio.empty()) << "the tap in a " << ww << "x" << wh << " window did not reach the button";
  }
}

}  // namespace
}  // namespace tb::testing

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace tb::testing {
namespace {

// The device's own samples, counted from a reset; the first ones after a change are skipped, as
// they hold its fade and what the device had already queued.
std::mutex gMeasureLock;
double gSumSquares = 0.0;
long gSamples = 0;
long gSkip = 0;

void Measure(const int16_t* s, int frames) {
  std::lock_guard lock(gMeasureLock);
  for (int i = 0; i < 2 * frames; ++i) {
    if (gSkip > 0) {
      --gSkip;
      continue;
    }
    gSumSquares += static_cast<double>(s[i]) * s[i];
    ++gSamples;
  }
}

// Holding the device inside its callback stops its clock, so sounds started meanwhile share one
// start frame: two voices of one clip then add up in phase, however busy the machine is.
std::atomic<bool> gHold{false};
std::atomic<bool> gHeld{false};

void MeasureAndHold(const int16_t* s, int frames) {
  Measure(s, frames);
  if (!gHold) return;
  gHeld = true;
  while (gHold) std::this_thread::yield();
  gHeld = false;
}

template <typename Start>
void StartTogether(TestEngine& t, Start start) {
  gHold = true;
  const Uint32 giveUp = SDL_GetTicks() + 5000;
  while (!gHeld && SDL_GetTicks() < giveUp) SDL_Delay(1);
  EXPECT_TRUE(gHeld) << "the device did not call back in 5 s";
  start();
  t.engine.Frame();
  gHold = false;
}

long MeasuredSamples() {
  std::lock_guard lock(gMeasureLock);
  return gSamples;
}

// Loudness over `seconds` of the device's output, however slowly a busy machine plays it.
double MixedLoudness(TestEngine& t, AudioOutput& out, double seconds) {
  const long wanted = static_cast<long>(2 * seconds * out.SampleRate());
  {
    std::lock_guard lock(gMeasureLock);
    gSumSquares = 0;
    gSamples = 0;
    gSkip = 2 * out.SampleRate() / 10;
  }
  const Uint32 giveUp = SDL_GetTicks() + 20000;
  while (MeasuredSamples() < wanted && SDL_GetTicks() < giveUp) {
    t.engine.Frame();
    SDL_Delay(10);
  }
  std::lock_guard lock(gMeasureLock);
  EXPECT_GE(gSamples, wanted) << "the device played too little in 20 s";
  return gSamples > 0 ? std::sqrt(gSumSquares / static_cast<double>(gSamples)) : 0.0;
}

TEST(SdlAudio, TwoSourcesAreMixedAtTheirVolumes) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestEngine t(Small());
  t.Load("Sound", R"({"objects": [
    {"name": "A", "components": [{"type": "AudioSource", "clip": "beep", "playOnAwake": false}]},
    {"name": "B", "components": [{"type": "AudioSource", "clip": "beep", "playOnAwake": false}]}]})");
  sdl::WindowBackend window;
  ASSERT_TRUE(window.Open(t.engine)) << window.Error();
  RunLoop loop(t.engine, window);
  if (dynamic_cast<NullAudioOutput*>(window.Audio())) GTEST_SKIP() << "no dummy sound device in this SDL build";
  window.Audio()->SetListener(MeasureAndHold);
  auto& a = t.Get<AudioSource>("A");
  auto& b = t.Get<AudioSource>("B");
  const double silent = MixedLoudness(t, *window.Audio(), 0.3);
  a.Play();
  const double one = MixedLoudness(t, *window.Audio(), 0.6);
  a.Stop();
  StartTogether(t, [&] {
    a.SetVolume(0.5f);
    a.Play();
    b.SetVolume(0.5f);
    b.Play();
  });
  const double twoHalves = MixedLoudness(t, *window.Audio(), 0.6);
  b.Stop();
  const double oneHalf = MixedLoudness(t, *window.Audio(), 0.6);
  window.Audio()->SetListener(nullptr);
  EXPECT_LT(silent, 1.0);
  EXPECT_GT(one, 100.0) << "a playing source is heard";
  // Two voices of the same clip started together add up; one at half volume is about half.
  EXPECT_NEAR(oneHalf / one, 0.5, 0.15);
  EXPECT_NEAR(twoHalves / one, 1.0, 0.25);
}

TEST(SdlAudio, APullMixIsHeardAndStopsOnceRemoved) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestEngine t(Small());
  t.Load("Quiet", R"({"objects": []})");
  sdl::WindowBackend window;
  ASSERT_TRUE(window.Open(t.engine)) << window.Error();
  if (dynamic_cast<NullAudioOutput*>(window.Audio())) GTEST_SKIP() << "no dummy sound device in this SDL build";
  AudioOutput& out = *window.Audio();
  EXPECT_GT(out.SampleRate(), 0);
  std::atomic<long> pulled{0};
  ASSERT_TRUE(out.SetMixCallback([&](float* stereo, int frames) {
    pulled += frames;
    for (int i = 0; i < frames * 2; ++i) stereo[i] = 0.25f;
  }));
  window.Audio()->SetListener(Measure);
  const double mixed = MixedLoudness(t, out, 0.4);
  ASSERT_TRUE(out.SetMixCallback(nullptr));
  const long pulledBefore = pulled;
  const double after = MixedLoudness(t, out, 0.3);
  window.Audio()->SetListener(nullptr);
  EXPECT_GT(pulledBefore, 0) << "the device pulled frames from the mix";
  EXPECT_NEAR(mixed, 0.25 * 32767, 300) << "a constant quarter-scale mix reaches the device";
  EXPECT_EQ(pulled, pulledBefore) << "a removed mix is not called again";
  EXPECT_LT(after, 1.0);
}

SDL_Window* OpenedWindow() {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
  return window;
}

// In a window the frame is kept at the game's size (in a texture, or at the game's own size on the
// software window's surface), so a frame where nothing changed draws nothing; whatever loses the
// kept pixels or the textures has the next frame drawn whole.
class SdlWindowSizes : public ::testing::TestWithParam<bool> {};

TEST_P(SdlWindowSizes, KeepsItsFrameAndDrawsItWholeAgainWhenItsPixelsAreLost) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestEngine t(GetParam() ? Tall() : Small());
  t.Load("Fills", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
    {"name": "Back", "rect": {"stretch": true, "size": [0, 0]}, "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
    {"name": "Bar", "rect": {"pos": [0, -50], "size": [80, 10], "rotation": 30}, "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
    {"name": "Label", "rect": {"pos": [-50, 50], "size": [80, 60]},
     "components": [{"type": "Text", "text": "W", "fontSize": 40, "color": [0, 0, 0, 1]}]}]}]})");
  sdl::WindowBackend window;
  ASSERT_TRUE(window.Open(t.engine)) << window.Error();
  SDL_Window* sdlWindow = OpenedWindow();
  ASSERT_NE(sdlWindow, nullptr);
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  const struct {
    const char* what;
    std::function<void()> lose;
  } cases[] = {
      {"the renderer's targets reset", [&] { push({.type = SDL_RENDER_TARGETS_RESET}); }},
      {"the renderer's device reset", [&] { push({.type = SDL_RENDER_DEVICE_RESET}); }},
      {"the window resized",
       [&] {
         SDL_Event e{.type = SDL_WINDOWEVENT};
         e.window.windowID = SDL_GetWindowID(sdlWindow);
         e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
         push(e);
       }},
      {"the screen turned", [&] { t.engine.Screen().Resize(t.engine.Screen().Height() + 40, t.engine.Screen().Width()); }},
  };
  window.Present();
  window.Present();
  EXPECT_EQ(window.DrawnShare(), 0.0) << "a frame where nothing changed is drawn again";
  for (const auto& c : cases) {
    c.lose();
    window.PollInput();
    window.Present();
    EXPECT_EQ(window.DrawnShare(), 1.0) << c.what;
    window.Present();
    EXPECT_EQ(window.DrawnShare(), 0.0) << "after " << c.what << ", the frame is kept again";
  }
}

INSTANTIATE_TEST_SUITE_P(Window, SdlWindowSizes, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "AtTheGamesSize" : "Zoomed"; });

// The pixels of `a` and `b` that differ in colour.
int Differing(const Pixels& a, const Pixels& b) {
  int differ = 0;
  for (int y = 0; y < a.s->h; ++y)
    for (int x = 0; x < a.s->w; ++x) {
      const SDL_Color p = a.At(x, y), q = b.At(x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) ++differ;
    }
  return differ;
}

// A software window of the game's own size shows the game's own pixels, frame after frame where
// things moved, after it was covered, and in a screenshot: its surface is the kept frame.
TEST(SdlWindow, AtTheGamesOwnSizeTheWindowShowsItsPixelsAsTheyChange) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestEngine t(Tall());
  t.Load("Picture", kPicture);
  sdl::WindowBackend window;
  ASSERT_TRUE(window.Open(t.engine)) << window.Error();
  SDL_Window* sdlWindow = OpenedWindow();
  ASSERT_NE(sdlWindow, nullptr);
  window.PollInput();
  // Until the pictures are there (rasterised on a thread of their own) and a frame draws nothing.
  for (int frame = 0; frame < 60 && (frame < 2 || window.DrawnShare() > 0.0); ++frame) {
    window.Present();
    SDL_Delay(5);
  }
  ASSERT_EQ(window.DrawnShare(), 0.0);
  t.Obj("Canvas/Tinted").Rect().position = {-40, 40};
  t.Obj("Canvas/Bar").Rect().rotation.z = 45;
  window.Present();
  EXPECT_GT(window.DrawnShare(), 0.0);
  EXPECT_LT(window.DrawnShare(), 0.7) << "only where things moved is drawn";
  SDL_Event e{.type = SDL_WINDOWEVENT};
  e.window.windowID = SDL_GetWindowID(sdlWindow);
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&e);
  window.PollInput();
  window.Present();
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
  ASSERT_TRUE(surface);
  ASSERT_EQ(surface->w, 200);
  ASSERT_EQ(surface->h, 660);
  const std::string id = std::to_string(::getpid());
  const fs::path shown = fs::temp_directory_path() / ("tinyband-surface-" + id + ".png");
  const fs::path taken = fs::temp_directory_path() / ("tinyband-taken-" + id + ".png");
  const fs::path drawn = fs::temp_directory_path() / ("tinyband-whole-" + id + ".png");
  ASSERT_TRUE(sdl::SavePng(surface, shown));
  ASSERT_TRUE(window.Screenshot(taken));
  sdl::OffscreenBackend headless;
  ASSERT_TRUE(headless.Open(t.engine)) << headless.Error();
  ASSERT_TRUE(headless.Screenshot(drawn));
  Pixels a(shown), s(taken), b(drawn);
  for (const fs::path& f : {shown, taken, drawn}) fs::remove(f);
  ASSERT_TRUE(a.s && s.s && b.s);
  EXPECT_EQ(Differing(a, b), 0) << "the window";
  EXPECT_EQ(Differing(s, b), 0) << "the screenshot";
}

// A screenshot in a window is the game's own frame at its size: the pixels a headless
// screenshot has, whatever size the window is.
TEST(SdlWindow, AScreenshotHasTheHeadlessPixelsWhateverTheWindowSize) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestEngine t(Small());
  t.Load("Picture", kPicture);
  sdl::WindowBackend window;
  ASSERT_TRUE(window.Open(t.engine)) << window.Error();
  ASSERT_NE(OpenedWindow(), nullptr);
  SDL_SetWindowSize(OpenedWindow(), 333, 250);
  window.PollInput();
  sdl::OffscreenBackend headless;
  ASSERT_TRUE(headless.Open(t.engine)) << headless.Error();
  const std::string id = std::to_string(::getpid());
  const fs::path shown = fs::temp_directory_path() / ("tinyband-window-" + id + ".png");
  const fs::path drawn = fs::temp_directory_path() / ("tinyband-headless-" + id + ".png");
  ASSERT_TRUE(window.Screenshot(shown));
  ASSERT_TRUE(headless.Screenshot(drawn));
  Pixels a(shown), b(drawn);
  fs::remove(shown);
  fs::remove(drawn);
  ASSERT_TRUE(a.s && b.s);
  ASSERT_EQ(a.s->w, 200);
  ASSERT_EQ(a.s->h, 200);
  EXPECT_EQ(Differing(a, b), 0);
}

// A machine without a graphics card's node draws with the software renderer without loading an
// OpenGL driver first; only a card or render node (or NVIDIA's) counts.
TEST(SdlWindow, AGraphicsDeviceIsFoundOnlyByItsCardOrRenderNode) {
  const struct {
    std::vector<std::string> nodes;
    bool gpu;
  } cases[] = {
      {{}, false},
      {{"null", "dri/by-path"}, false},
      {{"dri/renderD128"}, true},
      {{"dri/card0"}, true},
      {{"nvidia0"}, true},
  };
  for (const auto& c : cases) {
    TempDir dev("devices");
    for (const std::string& node : c.nodes) {
      fs::create_directories((dev.path / node).parent_path());
      std::ofstream(dev.path / node).put('\n');
    }
    EXPECT_EQ(sdl::GpuDevicePresent(dev.path), c.gpu) << ::testing::PrintToString(c.nodes);
  }
}

}  // namespace
}  // namespace tb::testing
