// The drawing module's picture maker: the software renderer on a surface of the object's size in
// canvas units, so that it works in every backend, headless ones included, with no display.
#include "platform/ui/picture_drawer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/scene_object.h"
#include "platform/sdl/painter.h"
#include "platform/ui/rect_math.h"

namespace tb::sdl {

namespace {

constexpr int kMaxSide = 4096;

// An SDL stream that appends what is written to a string.
SDL_RWops* StringWriter(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
  rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
    const auto end = static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size());
    return (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) ? end : -1;
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
    static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
    return n;
  };
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}

// The screen rect of `o` and of everything drawn beneath it.
ScreenBox DrawnBounds(const SceneObject& o) {
  ScreenBox all = ScreenBounds(o);
  for (const auto& child : o.Children()) {
    if (!child->Shown()) continue;
    const ScreenBox b = DrawnBounds(*child);
    const float x1 = std::max(all.x + all.w, b.x + b.w), y1 = std::max(all.y + all.h, b.y + b.h);
    all.x = std::min(all.x, b.x);
    all.y = std::min(all.y, b.y);
    all.w = x1 - all.x;
    all.h = y1 - all.y;
  }
  return all;
}

// A picture listed in the frame, drawn and encoded later on whichever thread asks (the writer's in
// a window): the surface it is drawn on, the renderer and painter that hold its list.
struct ListedPicture {
  SDL_Surface* whole = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Painter> painter;
  SDL_Rect cut{};

  ~ListedPicture() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (whole) SDL_FreeSurface(whole);
  }

  std::optional<std::string> Png() {
    painter->DrawListed();
    SDL_RenderPresent(renderer);
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> picture(
        SDL_CreateRGBSurfaceWithFormat(0, cut.w, cut.h, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
    SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);
    if (!picture || SDL_BlitSurface(whole, &cut, picture.get(), nullptr) != 0) return std::nullopt;
    std::string bytes;
    SDL_RWops* rw = StringWriter(bytes);
    if (!rw || IMG_SavePNG_RW(picture.get(), rw, 1) != 0) return std::nullopt;
    return bytes;
  }
};

PictureEncoder DrawPixels(Engine& engine, const SceneObject& object) {
  const float scale = CanvasScaleFactor(object);
  if (!(scale > 0.0f)) return nullptr;
  const float zoom = 1.0f / scale;
  const ScreenBox box = ScreenBounds(object);
  const int w = static_cast<int>(std::lround(box.w * zoom)), h = static_cast<int>(std::lround(box.h * zoom));
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
  // Drawn as the screen draws it, from the screen's own top-left corner, then cut to the
  // object's rect: the renderer places a turned picture by where it lies on its surface, and
  // clips one that sticks out past the surface's edge as the screen would. An object that starts
  // past the screen's left or top edge is moved right or down by whole pixels, so all of it lands
  // on the surface.
  const ScreenBox all = DrawnBounds(object);
  const int ox = static_cast<int>(std::lround(box.x * zoom)), oy = static_cast<int>(std::lround(box.y * zoom));
  const int sx = std::max(0, -ox), sy = std::max(0, -oy);
  const int bw = std::max(ox + sx + w, static_cast<int>(std::ceil((all.x + all.w) * zoom)) + sx);
  const int bh = std::max(oy + sy + h, static_cast<int>(std::ceil((all.y + all.h) * zoom)) + sy);
  if (bw > kMaxSide || bh > kMaxSide) return nullptr;
  // The screen's own setting, so that a picture is drawn as the screen draws it.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  auto listed = std::make_shared<ListedPicture>();
  listed->cut = {ox + sx, oy + sy, w, h};
  listed->whole = SDL_CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888);
  listed->renderer = listed->whole ? SDL_CreateSoftwareRenderer(listed->whole) : nullptr;
  if (!listed->renderer) return nullptr;
  // Counted by SDL_ttf, so a backend's fonts stay open; the painter closes its own once the
  // picture is listed.
  const bool fonts = TTF_Init() == 0;
  listed->painter = std::make_unique<Painter>(engine, listed->renderer);
  if (fonts) listed->painter->LoadFont();
  listed->painter->ListPicture(object, {-static_cast<float>(sx) * scale, -static_cast<float>(sy) * scale}, zoom);
  if (fonts) TTF_Quit();
  return [listed]() { return listed->Png(); };
}

[[maybe_unused]] const bool kRegistered = RegisterPictureDrawer(DrawPixels);

}  // namespace

}  // namespace tb::sdl
