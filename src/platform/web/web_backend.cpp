#include "platform/web/web_backend.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/ui/rect_math.h"

// What the page (page/tinyband-page.js) and the browser offer the backend.
EM_JS(void, tb_page_fit, (int w, int h), { if (window.tinybandFit) window.tinybandFit(w, h); });
EM_JS(int, tb_page_online, (), { return navigator.onLine ? 1 : 0; });
EM_JS(void, tb_page_settle, (), { if (window.tinybandSettle) window.tinybandSettle(); });
EM_JS(void, tb_page_first_frame, (), { performance.mark('tinyband-first-frame'); });
// The last few hundred frames' own cost in milliseconds (input to drawn), for the budget measure.
EM_JS(void, tb_page_frame_cost, (double ms), {
  const costs = Module.tinybandFrameMs || (Module.tinybandFrameMs = []);
  costs.push(ms);
  if (costs.length > 600) costs.shift();
});

namespace tb::web {

namespace {

[[maybe_unused]] const bool kRegistered = RegisterBackend("window", [] { return std::make_unique<WebBackend>(); });

// The engine the page's helpers ask; set while a backend is open.
Engine* gEngine = nullptr;

}  // namespace

WebBackend::WebBackend() = default;

WebBackend::~WebBackend() {
  SDL_SetEventFilter(nullptr, nullptr);
  if (gEngine == engine_) gEngine = nullptr;
}

bool WebBackend::Open(Engine& engine) {
  engine_ = &engine;
  startedOnline_ = engine.Net().Reachable();
  if (!window_.Open(engine)) return false;
  gEngine = &engine;
  SDL_SetEventFilter(&WebBackend::Filter, this);
  // The page keeps the canvas at the screen's shape, as large as it fits.
  auto turn = std::move(engine.Screen().onChange);
  engine.Screen().onChange = [turn = std::move(turn)](int w, int h) {
    if (turn) turn(w, h);
    tb_page_fit(w, h);
  };
  tb_page_fit(engine.Screen().Width(), engine.Screen().Height());
  // The page may give the game more pixels than its 540x960 layout; a press still becomes a drag
  // past the same share of the screen.
  const int shortSide = std::min(engine.Screen().Width(), engine.Screen().Height());
  if (shortSide > 540) engine.Events().dragThreshold *= static_cast<float>(shortSide) / 540.0f;
  return true;
}

int WebBackend::Filter(void* self, SDL_Event* event) { return static_cast<WebBackend*>(self)->Keep(*event) ? 1 : 0; }

bool WebBackend::Keep(const SDL_Event& e) {
  switch (e.type) {
    // The desktop's quit routes (closing, Escape twice) would stop the page's loop and freeze it.
    case SDL_QUIT: return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.keysym.sym != SDLK_ESCAPE;
    case SDL_WINDOWEVENT:
      // A page hidden or left mid-gesture is an app sent to the background: the gesture ends as a
      // cancel, and its release, when it comes, belongs to no gesture.
      if (engine_ && (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
        engine_->Events().CancelGesture();
      return true;
    default: return true;
  }
}

void WebBackend::PollInput() {
  frameStart_ = emscripten_get_now();
  // A game started offline stays offline; otherwise the internet is there while the browser says so.
  const bool online = startedOnline_ && tb_page_online() != 0;
  if (engine_->Net().Reachable() != online) engine_->Net().SetReachable(online);
  // The window's pixels follow the canvas's box before this frame's events are read.
  tb_page_settle();
  window_.PollInput();
}

void WebBackend::Present() {
  window_.Present();
  // The trace and log are written through stdio: each frame's lines reach the page's console now.
  std::fflush(nullptr);
  if (!presented_) {
    presented_ = true;
    tb_page_first_frame();
  }
  tb_page_frame_cost(emscripten_get_now() - frameStart_);
}

double WebBackend::Now() { return emscripten_get_now() / 1000.0; }

}  // namespace tb::web

// For the page and its tests: the screen position of an active object's centre as "x y" in the
// game's screen pixels, or "" when no active object has that path.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tinyband_object_center(const char* path) {
  static std::string out;
  out.clear();
  if (!tb::web::gEngine || !path) return out.c_str();
  const tb::SceneObject* o = tb::web::gEngine->Find(path);
  if (!o || !o->ActiveInHierarchy()) return out.c_str();
  const tb::Vec2 c = tb::ScreenCenter(*o);
  out = std::to_string(c.x) + " " + std::to_string(c.y);
  return out.c_str();
}
