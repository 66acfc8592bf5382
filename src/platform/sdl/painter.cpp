#include "platform/sdl/painter.h"

#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/events.h"
#include "platform/media/animator.h"
#include "platform/sdk/sim_ad_network.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_math.h"
#include "platform/ui/text.h"

namespace tb::sdl {

namespace {

constexpr const char* kFontFile = "fonts/DejaVuSans-Bold.ttf";
// A picture not drawn for this many frames (five seconds) gives its textures back.
constexpr uint64_t kIdleFrames = 300;

SDL_Color ToSdl(Color c, float alpha = 1.0f) {
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a * alpha)};
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

std::string& AppendNumber(std::string& s, long v) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  return s.append(digits, end);
}

}  // namespace

Painter::Painter(Engine& engine, SDL_Renderer* renderer) : engine_(engine), renderer_(renderer) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Painter::~Painter() {
  for (RasterWorker::Finished& f : waiting_) RasterWorker::Free(f);
  ClearTextures();
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

bool Painter::LoadFont() {
  fontFile_ = (engine_.Assets().Root() / kFontFile).string();
  TTF_Font* probe = TTF_OpenFont(fontFile_.c_str(), 24);
  if (!probe) return false;
  TTF_CloseFont(probe);
  return true;
}

bool Painter::Draw(double wallTime, bool quitHint, bool wait) {
  wallTime_ = wallTime;
  ++frames_;
  // A frame held for half a second waits for its pictures after all.
  rasteriseNow_ = wait || heldFrames_ >= 30;
  // The first frame of another scene: the last one's pictures not rasterised yet never will be,
  // and once this frame is listed, what it does not draw goes too.
  const bool newScene = engine_.SceneLoads() != sceneLoads_;
  sceneLoads_ = engine_.SceneLoads();
  if (newScene && worker_) {
    worker_->Drop();
    for (RasterWorker::Finished& f : waiting_) RasterWorker::Free(f);
    waiting_.clear();
  }
  const size_t adopted = AdoptFinished(rasteriseNow_);
  missing_ = false;
  commands_.clear();
  targetWidth_ = engine_.Screen().Width();
  targetHeight_ = engine_.Screen().Height();
  PushPaper();
  lifted_ = engine_.Events().Lifted();
  for (SceneObject* root : {&engine_.SceneRoot(), &engine_.PersistentRoot()}) {
    for (const auto& child : root->Children()) DrawObject(*child, 1.0f);
    DrawLifted();
  }
  DrawAds();
  if (quitHint) DrawQuitHint();
  if (frames_ % 600 == 0) std::erase_if(sizes_, [&](const auto& e) { return e.second.frame + 600 < frames_; });
  // Freeing takes time (a millisecond for 5 MB): a share a frame, from the frame after a load on.
  ForgetSome();
  if (newScene) ForgetBefore(frames_);
  if (frames_ % 60 == 0 && frames_ > kIdleFrames) ForgetBefore(frames_ - kIdleFrames);
  // A picture never drawn before is being rasterised: the last frame stays on screen.
  if (missing_) {
    ++heldFrames_;
    return false;
  }
  // The pictures a held frame waited for become textures in a frame of their own, once: copying
  // a screen's worth of pixels and drawing the frame that first shows them (often all of it) fall
  // in different frames.
  const size_t quarterScreen = static_cast<size_t>(targetWidth_) * static_cast<size_t>(targetHeight_);
  if (heldFrames_ > 0 && adopted >= quarterScreen && !rasteriseNow_ && !heldForTextures_) {
    heldForTextures_ = true;
    ++heldFrames_;
    return false;
  }
  heldForTextures_ = false;
  heldFrames_ = 0;
  Render();
  if (frames_ % 1200 == 0) ClearTextTextures();
  return true;
}

void Painter::SetBackgroundRasterising(bool on) {
  if (on && !worker_) worker_ = std::make_unique<RasterWorker>();
  if (!on) worker_.reset();
}

bool Painter::Command::operator==(const Command& o) const {
  auto same = [](const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
  auto sameColor = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  if (texture != o.texture || !same(dst, o.dst) || !sameColor(color, o.color) || blend != o.blend ||
      geometry != o.geometry)
    return false;
  if (!geometry) return true;
  for (size_t i = 0; i < corners.size(); ++i)
    if (corners[i].x != o.corners[i].x || corners[i].y != o.corners[i].y) return false;
  if (polygon.size() != o.polygon.size()) return false;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const SDL_Vertex &a = polygon[i], &b = o.polygon[i];
    if (a.position.x != b.position.x || a.position.y != b.position.y || a.tex_coord.x != b.tex_coord.x ||
        a.tex_coord.y != b.tex_coord.y)
      return false;
  }
  return true;
}

void Painter::Push(Command c) {
  const int sw = targetWidth_, sh = targetHeight_;
  float x0 = c.dst.x, y0 = c.dst.y, x1 = c.dst.x + c.dst.w, y1 = c.dst.y + c.dst.h;
  if (!c.polygon.empty()) {
    x0 = x1 = c.polygon[0].position.x;
    y0 = y1 = c.polygon[0].position.y;
    for (const SDL_Vertex& v : c.polygon)
      x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x), y0 = std::min(y0, v.position.y),
      y1 = std::max(y1, v.position.y);
  } else if (c.geometry) {
    x0 = x1 = c.corners[0].x;
    y0 = y1 = c.corners[0].y;
    for (const Vec2& p : c.corners) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // A pixel of margin: the renderer truncates, filters and rotates about whole pixels.
  const int bx0 = std::max(0, static_cast<int>(std::floor(x0)) - 2), by0 = std::max(0, static_cast<int>(std::floor(y0)) - 2);
  const int bx1 = std::min(sw, static_cast<int>(std::ceil(x1)) + 2), by1 = std::min(sh, static_cast<int>(std::ceil(y1)) + 2);
  if (bx1 <= bx0 || by1 <= by0) return;
  c.bounds = {bx0, by0, bx1 - bx0, by1 - by0};
  if (c.texture && !c.geometry) {
    int tw = 0, th = 0;
    SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
    c.stretched = tw != static_cast<int>(c.dst.w) || th != static_cast<int>(c.dst.h);
  }
  c.stretched = c.stretched || c.geometry;
  // What an opaque picture or fill that covers the whole screen hides is not drawn at all.
  const bool opaque = !c.blend && !c.geometry && (c.texture || c.color.a == 255);
  if (shortcuts_ && opaque && x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(sw) && y1 >= static_cast<float>(sh))
    commands_.clear();
  commands_.push_back(c);
}

void Painter::Execute(const Command& c) {
  if (c.geometry) {
    // SDL's software renderer blends a textured triangle straight into the target, where a turned
    // copy or an untextured triangle goes through a scratch surface made for every call: a fill is
    // a white texel tinted. One triangle a call: a pair that forms an upright rectangle would
    // otherwise be taken back to a (flipped, so again scratch) copy.
    SDL_Texture* tex = c.texture ? c.texture : White();
    if (!tex) return;
    SDL_Vertex quad[4];
    const SDL_Vertex* v = c.polygon.data();
    int n = static_cast<int>(c.polygon.size());
    if (c.polygon.empty()) {
      // A picture rasterised at another size is stretched to the drawn one first.
      float uMax = 1.0f, vMax = 1.0f;
      int tw = 0, th = 0;
      const int dw = static_cast<int>(std::lround(Length(c.corners[3] - c.corners[0])));
      const int dh = static_cast<int>(std::lround(Length(c.corners[1] - c.corners[0])));
      if (software_ && c.texture && SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th) == 0 && (tw != dw || th != dh))
        if (Scratch* scratch = Stretch(c.texture, dw, dh)) {
          tex = scratch->texture;
          uMax = static_cast<float>(dw) / static_cast<float>(scratch->w);
          vMax = static_cast<float>(dh) / static_cast<float>(scratch->h);
        }
      const float uv[4][2] = {{0, vMax}, {0, 0}, {uMax, 0}, {uMax, vMax}};
      for (int i = 0; i < 4; ++i) quad[i] = {{c.corners[i].x, c.corners[i].y}, c.color, {uv[i][0], uv[i][1]}};
      v = quad;
      n = 4;
    }
    for (int i = 1; i + 1 < n; ++i) {
      SDL_Vertex triangle[3] = {v[0], v[i], v[i + 1]};
      // The software renderer cuts corners to whole pixels towards zero: cut down instead, so a
      // picture moved by whole pixels (onto a kept picture's surface) is drawn the same.
      if (software_)
        for (SDL_Vertex& corner : triangle) corner.position = {std::floor(corner.position.x), std::floor(corner.position.y)};
      SDL_RenderGeometry(renderer_, tex, triangle, 3, nullptr, 0);
    }
    return;
  }
  if (c.texture) {
    if (software_ && c.stretched && StretchedCopy(c)) return;
    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(c.texture, c.color.a);
    SDL_RenderCopyF(renderer_, c.texture, nullptr, &c.dst);
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer_, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
  SDL_RenderFillRectF(renderer_, &c.dst);
}

// SDL's software renderer stretches a filtered copy that blends, tints or changes the pixel format
// through a scratch surface that it makes and frees for every call, and samples triangles
// unfiltered. Stretched first into a kept texture of the source's format (a plain filtered
// stretch, straight into it), a copy is then drawn at its size: the same pixels with no
// allocation, and a turned picture is sampled at the size it is drawn.
Painter::Scratch* Painter::Stretch(SDL_Texture* texture, int w, int h) {
  Uint32 format = 0;
  if (w <= 0 || h <= 0 || SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  Scratch* scratch = nullptr;
  for (Scratch& s : scratch_)
    if (!scratch && (s.format == format || !s.texture)) scratch = &s;
  if (!scratch) return nullptr;
  if (!scratch->texture || scratch->w < w || scratch->h < h) {
    const int sw = std::max(scratch->w, w), sh = std::max(scratch->h, h);
    if (scratch->texture) SDL_DestroyTexture(scratch->texture);
    *scratch = {SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, sw, sh), format, sw, sh};
    if (!scratch->texture) return nullptr;
  }
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_Rect clip{};
  SDL_RenderGetClipRect(renderer_, &clip);
  const bool clipped = SDL_RenderIsClipEnabled(renderer_);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(texture, &mode);
  const SDL_Rect part{0, 0, w, h};
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  const bool stretched =
      SDL_SetRenderTarget(renderer_, scratch->texture) == 0 && SDL_RenderCopy(renderer_, texture, nullptr, &part) == 0;
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  SDL_SetTextureBlendMode(texture, mode);
  SDL_SetTextureBlendMode(scratch->texture, mode);
  return stretched ? scratch : nullptr;
}

bool Painter::StretchedCopy(const Command& c) {
  const int w = static_cast<int>(c.dst.w), h = static_cast<int>(c.dst.h);
  Scratch* scratch = Stretch(c.texture, w, h);
  if (!scratch) return false;
  SDL_SetTextureColorMod(scratch->texture, c.color.r, c.color.g, c.color.b);
  SDL_SetTextureAlphaMod(scratch->texture, c.color.a);
  const SDL_Rect part{0, 0, w, h};
  const SDL_FRect dst{c.dst.x, c.dst.y, static_cast<float>(w), static_cast<float>(h)};
  SDL_RenderCopyF(renderer_, scratch->texture, &part, &dst);
  return true;
}

namespace {

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Joins overlapping rectangles until none overlap.
void Merge(std::vector<SDL_Rect>& rects) {
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        if (Overlap(rects[i], rects[j])) {
          rects[i] = Union(rects[i], rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
          break;
        }
  }
}

}  // namespace

// Where the two frames' lists differ: a pixel outside every rectangle returned is touched by the
// same commands in the same order in both frames.
void Painter::DirtyRects(const std::vector<Command>& before, const std::vector<Command>& now, std::vector<SDL_Rect>& rects) const {
  rects.clear();
  auto changed = [&](size_t i, size_t j) {
    if (i < before.size()) rects.push_back(before[i].bounds);
    if (j < now.size()) rects.push_back(now[j].bounds);
  };
  if (before.size() == now.size()) {
    for (size_t i = 0; i < now.size(); ++i)
      if (!(before[i] == now[i])) changed(i, i);
  } else {
    size_t head = 0, tail = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
      ++tail;
    for (size_t i = head; i < before.size() - tail; ++i) changed(i, now.size());
    for (size_t j = head; j < now.size() - tail; ++j) changed(before.size(), j);
  }
  Merge(rects);
  // A stretched copy that a rectangle cuts is drawn whole: the rectangle grows to hold it.
  for (bool grown = true; grown;) {
    grown = false;
    for (SDL_Rect& r : rects)
      for (const Command& c : now)
        if (c.stretched && Overlap(r, c.bounds) && !Contains(r, c.bounds)) {
          r = Union(r, c.bounds);
          grown = true;
        }
    if (grown) Merge(rects);
  }
}

void Painter::Render() {
  const int sw = engine_.Screen().Width(), sh = engine_.Screen().Height();
  const bool sameTarget = incremental_ && !redrawAll_ && sw == drawnWidth_ && sh == drawnHeight_;
  std::vector<SDL_Rect>& rects = dirty_;
  rects.clear();
  if (sameTarget) DirtyRects(drawn_, commands_, rects);
  double area = 0;
  for (const SDL_Rect& r : rects) area += static_cast<double>(r.w) * r.h;
  const double screen = static_cast<double>(sw) * sh;
  if (!sameTarget || area > 0.7 * screen) {
    rects.assign(1, SDL_Rect{0, 0, sw, sh});
    area = screen;
  }
  for (const SDL_Rect& r : rects) {
    const bool whole = r.w == sw && r.h == sh;
    SDL_RenderSetClipRect(renderer_, whole ? nullptr : &r);
    for (const Command& c : commands_)
      if (whole || Overlap(r, c.bounds)) Execute(c);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  drawnShare_ = screen > 0 ? area / screen : 0.0;
  std::swap(drawn_, commands_);
  drawnWidth_ = sw;
  drawnHeight_ = sh;
  redrawAll_ = false;
}

// The page colour under everything, unless a picture covers the whole target.
void Painter::PushPaper() {
  Push({nullptr, {0, 0, static_cast<float>(targetWidth_), static_cast<float>(targetHeight_)}, {250, 246, 238, 255}, false});
}

void Painter::ListPicture(const SceneObject& o, Vec2 origin, float zoom) {
  viewOrigin_ = origin;
  viewZoom_ = zoom;
  SDL_GetRendererOutputSize(renderer_, &targetWidth_, &targetHeight_);
  rasteriseNow_ = true;
  deferring_ = true;
  commands_.clear();
  PushPaper();
  lifted_ = nullptr;
  DrawObject(o, 1.0f);
  deferring_ = false;
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
  viewOrigin_ = {};
  viewZoom_ = 1.0f;
}

void Painter::DrawListed() {
  for (const Deferred& d : deferred_) {
    std::string error;
    SDL_Surface* surface = RasteriseAtSize(*d.sprite, d.w, d.h, error);
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // A picture that cannot be rasterised is drawn as its colour, as on the screen.
    for (Command& c : commands_)
      if (c.texture == d.standIn) c.texture = texture;
    sprites_[d.key].blended = texture;
    SDL_DestroyTexture(d.standIn);
  }
  deferred_.clear();
  for (const Command& c : commands_) Execute(c);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  commands_.clear();
  // Another target's pixels: the next frame is drawn whole.
  redrawAll_ = true;
}

SDL_FRect Painter::CloseButton() const {
  const float w = static_cast<float>(engine_.Screen().Width());
  const float s = std::min(w, static_cast<float>(engine_.Screen().Height())) / 9.0f;
  return {w - s * 1.3f, s * 0.3f, s, s};
}

void Painter::DrawQuitHint() {
  const float w = static_cast<float>(engine_.Screen().Width());
  const float h = static_cast<float>(engine_.Screen().Height());
  FillRect({w * 0.1f, h * 0.42f, w * 0.8f, h * 0.16f}, {0.1f, 0.1f, 0.15f, 0.85f});
  DrawLabel("Press Esc again to quit", {w * 0.1f, h * 0.42f, w * 0.8f, h * 0.16f}, h * 0.028f, {1, 1, 1, 1});
}

void Painter::DrawObject(const SceneObject& o, float alpha) {
  if (!o.Shown() || o.IsDestroyed()) return;
  // The object following the finger waits until the rest of its scene is listed.
  if (&o == lifted_) {
    liftedSeen_ = true;
    liftedAlpha_ = alpha;
    return;
  }
  if (auto* g = o.GetComponent<CanvasGroup>(); g && g->Enabled()) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
  if (alpha > 0.003f && NearestCanvas(o)) {
    if (auto* img = o.GetComponent<Image>(); img && img->Enabled()) DrawImage(o, *img, alpha);
    if (auto* txt = o.GetComponent<Text>(); txt && txt->Enabled()) DrawText(o, *txt, alpha);
    if (auto* field = o.GetComponent<InputField>(); field && field->Enabled()) DrawField(o, *field, alpha);
  }
  for (const auto& child : o.Children()) DrawObject(*child, alpha);
}

void Painter::DrawLifted() {
  if (!liftedSeen_) return;
  const SceneObject* o = lifted_;
  lifted_ = nullptr;
  liftedSeen_ = false;
  DrawObject(*o, liftedAlpha_);
}

std::array<Vec2, 4> Painter::Corners(const SceneObject& o) {
  auto c = ScreenCorners(o, RectPose::WithAnimator);
  const Button* b = o.GetComponent<Button>();
  if (b && b->pressedUntil > engine_.Now()) {
    Vec2 mid = (c[0] + c[2]) * 0.5f;
    for (auto& p : c) p = mid + (p - mid) * 0.92f;
  }
  if (viewZoom_ != 1.0f || viewOrigin_.x != 0.0f || viewOrigin_.y != 0.0f)
    for (auto& p : c) p = (p - viewOrigin_) * viewZoom_;
  return c;
}

void Painter::DrawImage(const SceneObject& o, const Image& img, float alpha) {
  auto c = Corners(o);
  const Button* b = o.GetComponent<Button>();
  if (b && !b->interactable) alpha *= 0.55f;
  Sprite sprite = img.sprite;
  if (const Animator* a = o.GetComponent<Animator>(); a && a->Enabled() && a->frame) sprite = a->frame;
  SDL_Color color = ToSdl(img.color, alpha);
  if (!sprite) {
    Quad(c, nullptr, color);
    return;
  }
  if (img.preserveAspect) c = FitAspect(c, *sprite);
  // Rasterised no larger than the screen can show, however large the image is drawn; the renderer
  // draws a copy at its size cut to whole pixels. A turned picture's sides come out a hair either
  // side of a whole pixel from frame to frame (249.99994, then 250.00002): a side that close to a
  // whole pixel is taken as it, so that its size holds and it gets its own rasterisation.
  const float most = static_cast<float>(std::max(engine_.Screen().Width(), engine_.Screen().Height()));
  auto side = [most](float v) {
    constexpr float kHair = 0.01f;
    if (const float whole = std::round(v); std::fabs(v - whole) < kHair) v = whole;
    return static_cast<int>(std::clamp(v, 1.0f, most));
  };
  int w = side(Length(c[3] - c[0]));
  int h = side(Length(c[1] - c[0]));
  // A slow tween can hold a whole-pixel size for several frames: a size counts as settled only
  // after a third of a second. What is seen for the first time counts as settled.
  constexpr int kSettleFrames = 20;
  SizeSeen& seen = sizes_[&o];
  if (seen.frame == 0) seen.steadyFrames = kSettleFrames;
  else if (seen.w != w || seen.h != h) seen.steadyFrames = 0;
  else ++seen.steadyFrames;
  seen.w = w, seen.h = h, seen.frame = frames_;
  // A size on the move is rounded up to one of a few, stretched back to the drawn size.
  if (seen.steadyFrames < kSettleFrames) {
    auto bucket = [](int v) { return v <= 64 ? ((v + 7) / 8) * 8 : ((v + 31) / 32) * 32; };
    w = bucket(w), h = bucket(h);
  }
  // Corner 0 is bottom-left, 1 top-left, 3 bottom-right.
  const bool upright = std::fabs(c[1].x - c[0].x) < 1e-3f && std::fabs(c[3].y - c[0].y) < 1e-3f && c[3].x > c[0].x;
  const bool opaqueDraw = shortcuts_ && color.a == 255 && upright;
  SpriteTextures& t = SpriteTexture(sprite, w, h, !opaqueDraw);
  if (&t == &pending_) return;
  Quad(c, t.blended, color, opaqueDraw ? t.opaque : nullptr);
}

std::array<Vec2, 4> Painter::FitAspect(std::array<Vec2, 4> c, const SpriteAsset& sprite) {
  const float aspect = NaturalAspect(sprite);
  const float w = Length(c[3] - c[0]), h = Length(c[1] - c[0]);
  if (w <= 0 || h <= 0 || aspect <= 0) return c;
  float sx = 1, sy = 1;
  if (w / h > aspect) sx = (h * aspect) / w;
  else sy = (w / aspect) / h;
  Vec2 mid = (c[0] + c[2]) * 0.5f;
  Vec2 ux = (c[3] - c[0]) * (0.5f * sx), uy = (c[1] - c[0]) * (0.5f * sy);
  return {mid - ux - uy, mid - ux + uy, mid + ux + uy, mid + ux - uy};
}

void Painter::Quad(const std::array<Vec2, 4>& c, SDL_Texture* tex, SDL_Color color, SDL_Texture* opaque) {
  for (const Vec2& p : c)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  // Renderers turn coordinates into ints and size scratch surfaces by them: a quad reaching far
  // past the screen is cut to a band around it first.
  const float band = 2.0f * static_cast<float>(std::max(engine_.Screen().Width(), engine_.Screen().Height()));
  const float lo = -band, hiX = static_cast<float>(engine_.Screen().Width()) + band,
              hiY = static_cast<float>(engine_.Screen().Height()) + band;
  for (const Vec2& p : c)
    if (p.x < lo || p.y < lo || p.x > hiX || p.y > hiY) return ClippedQuad(c, tex ? tex : opaque, color, lo, hiX, hiY);
  // Upright rects are copies and fills; a turned or sheared quad is drawn as triangles.
  const Vec2 ux = c[3] - c[0], uy = c[1] - c[0];
  const float w = Length(ux), h = Length(uy);
  const bool rectangle = std::fabs(ux.x * uy.x + ux.y * uy.y) <= 1e-3f * std::max(1.0f, w * h);
  if (rectangle && w > 0 && h > 0) {
    const Vec2 mid = (c[0] + c[2]) * 0.5f;
    const SDL_FRect dst{mid.x - w / 2, mid.y - h / 2, w, h};
    const bool upright = std::fabs(std::atan2(ux.y, ux.x) * 180.0 / M_PI) < 0.01;
    // An opaque picture drawn upright and fully opaque is copied without blending.
    if (opaque && upright) {
      Push({opaque, dst, {color.r, color.g, color.b, 255}, false});
      return;
    }
    if (tex && upright) {
      Push({tex, dst, color, true});
      return;
    }
    if (upright) {
      // An opaque fill needs no blending.
      Push({nullptr, dst, color, !(shortcuts_ && color.a == 255)});
      return;
    }
  }
  Command cmd{tex, {}, color, true};
  cmd.geometry = true;
  cmd.corners = c;
  Push(cmd);
}

void Painter::ClippedQuad(const std::array<Vec2, 4>& c, SDL_Texture* tex, SDL_Color color, float lo, float hiX,
                          float hiY) {
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  std::vector<SDL_Vertex> poly;
  for (int i = 0; i < 4; ++i) poly.push_back({{c[i].x, c[i].y}, color, {uv[i][0], uv[i][1]}});
  // One edge of the band at a time (Sutherland-Hodgman): keep what is inside, cut what crosses.
  auto clip = [&](auto inside, auto cross) {
    std::vector<SDL_Vertex> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const SDL_Vertex& a = poly[i];
      const SDL_Vertex& b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) {
        const float t = cross(a, b);
        SDL_Vertex m = a;
        m.position = {a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t};
        m.tex_coord = {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t, a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t};
        out.push_back(m);
      }
    }
    poly = std::move(out);
  };
  auto along = [](float a, float b, float edge) { return (edge - a) / (b - a); };
  clip([&](const SDL_Vertex& v) { return v.position.x >= lo; },
       [&](const SDL_Vertex& a, const SDL_Vertex& b) { return along(a.position.x, b.position.x, lo); });
  clip([&](const SDL_Vertex& v) { return v.position.x <= hiX; },
       [&](const SDL_Vertex& a, const SDL_Vertex& b) { return along(a.position.x, b.position.x, hiX); });
  clip([&](const SDL_Vertex& v) { return v.position.y >= lo; },
       [&](const SDL_Vertex& a, const SDL_Vertex& b) { return along(a.position.y, b.position.y, lo); });
  clip([&](const SDL_Vertex& v) { return v.position.y <= hiY; },
       [&](const SDL_Vertex& a, const SDL_Vertex& b) { return along(a.position.y, b.position.y, hiY); });
  if (poly.size() < 3) return;
  Command cmd{tex, {}, color, true};
  cmd.geometry = true;
  cmd.polygon = std::move(poly);
  Push(std::move(cmd));
}

void Painter::FillRect(SDL_FRect r, Color color) {
  Quad({Vec2{r.x, r.y + r.h}, Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x + r.w, r.y + r.h}}, nullptr, ToSdl(color));
}

float Painter::NaturalAspect(const SpriteAsset& sprite) {
  auto it = aspects_.find(sprite.name);
  if (it != aspects_.end()) return it->second;
  float aspect = 1.0f;
  // The rasteriser makes a picture of the declared size rounded up to whole pixels.
  SDL_Surface* s = nullptr;
  if (sprite.naturalSize.x > 0 && sprite.naturalSize.y > 0) {
    aspect = std::ceil(sprite.naturalSize.x) / std::ceil(sprite.naturalSize.y);
  } else if (sprite.file.extension() == ".svg") {
    // A small copy gives the proportions: an SVG may declare any size at all.
    if (SDL_RWops* rw = SDL_RWFromFile(sprite.file.c_str(), "rb")) {
      s = IMG_LoadSizedSVG_RW(rw, 256, 0);
      SDL_RWclose(rw);
    }
  } else if (!sprite.file.empty()) {
    s = IMG_Load(sprite.file.c_str());
  }
  if (s) {
    if (s->h > 0) aspect = static_cast<float>(s->w) / static_cast<float>(s->h);
    SDL_FreeSurface(s);
  }
  aspects_[sprite.name] = aspect;
  return aspect;
}

SDL_Surface* Painter::Rasterise(const SpriteAsset& sprite, int w, int h) {
  std::string error;
  SDL_Surface* surface = RasteriseAtSize(sprite, w, h, error);
  if (!surface) Failed(sprite, error);
  return surface;
}

void Painter::Failed(const SpriteAsset& sprite, const std::string& error) {
  if ((!sprite.file.empty() || !sprite.data.empty()) && failed_.insert(sprite.name).second)
    engine_.Log().Error("the sprite " + (sprite.file.empty() ? sprite.name : sprite.file.string()) + " cannot be drawn: " + error);
}

Painter::SpriteTextures& Painter::SpriteTexture(const Sprite& sprite, int w, int h, bool blended) {
  w = std::min(w, 2048);
  h = std::min(h, 2048);
  // Built in a kept buffer: a frame's lookups allocate nothing.
  std::string& key = spriteKey_;
  key.assign(sprite->name).append("@");
  AppendNumber(key, w).append("x");
  AppendNumber(key, h);
  auto it = sprites_.find(key);
  if (it != sprites_.end() && (!blended || it->second.blended || !it->second.opaque)) {
    it->second.usedInFrame = frames_;
    return it->second;
  }
  if (deferring_) {
    // Drawn blended, which gives an opaque picture's own pixels too.
    if (SDL_Texture* standIn = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
      deferred_.push_back({standIn, key, sprite, w, h});
      SpriteTextures& t = sprites_[key];
      t.blended = standIn;
      t.w = w, t.h = h;
      t.usedInFrame = frames_;
      return t;
    }
  }
  if (worker_ && !rasteriseNow_) {
    if (!Waiting(key)) worker_->Ask(key, sprite, w, h, blended);
    // Meanwhile the nearest size at hand is stretched to this one, unless the screen has just
    // turned (every picture would be stretched, and the last frame stays until they are there) or
    // the nearest has another shape: another object's raster of the picture, a bar for a card,
    // would be drawn distorted, and stretching it over a large card takes milliseconds a frame.
    const bool turned = targetWidth_ != drawnWidth_ || targetHeight_ != drawnHeight_;
    SpriteTextures* nearest = nullptr;
    const std::string prefix = sprite->name + "@";
    for (auto& [k, t] : sprites_)
      if (k.starts_with(prefix) && (t.blended || (!blended && t.opaque)) &&
          (!nearest || std::abs(t.w - w) + std::abs(t.h - h) < std::abs(nearest->w - w) + std::abs(nearest->h - h)))
        nearest = &t;
    const auto sameShape = [w, h](const SpriteTextures& t) {
      const double stretch = (static_cast<double>(w) * t.h) / (static_cast<double>(h) * t.w);
      return stretch < 1.5 && stretch > 1.0 / 1.5;
    };
    if (nearest && !turned && sameShape(*nearest)) {
      nearest->usedInFrame = frames_;
      return *nearest;
    }
    missing_ = true;
    return pending_;
  }
  Raster raster = PrepareRaster(Rasterise(*sprite, w, h), blended);
  SpriteTextures& t = Adopt(key, w, h, blended, raster);
  FreeRaster(raster);
  return t;
}

Painter::SpriteTextures& Painter::Adopt(const std::string& key, int w, int h, bool blended, const Raster& raster) {
  if (!sprites_.contains(key)) EvictTextures();
  SpriteTextures& t = sprites_[key];
  t.usedInFrame = frames_;
  t.w = w, t.h = h;
  if (!raster.surface) return t;
  // An opaque picture keeps a copy without an alpha channel, which the renderer copies without
  // blending; the blended one is made only once the picture is drawn translucent.
  if (!t.opaque && shortcuts_ && raster.rgb) {
    t.opaque = SDL_CreateTextureFromSurface(renderer_, raster.rgb);
    if (t.opaque) SDL_SetTextureBlendMode(t.opaque, SDL_BLENDMODE_NONE);
    if (t.opaque) spriteBytes_ += static_cast<size_t>(w) * h * 4;
  }
  if (!t.blended && (blended || !t.opaque)) {
    t.blended = SDL_CreateTextureFromSurface(renderer_, raster.surface);
    if (t.blended) SDL_SetTextureBlendMode(t.blended, SDL_BLENDMODE_BLEND);
    if (t.blended) spriteBytes_ += static_cast<size_t>(w) * h * 4;
  }
  return t;
}

// Making a texture copies the picture's pixels on this thread: a frame makes them from about a
// screen's worth of finished pictures (at least one), and the rest count as missing meanwhile,
// so that a new scene's pictures arrive over a few frames while the last one stays on screen.
size_t Painter::AdoptFinished(bool all) {
  if (worker_)
    for (RasterWorker::Finished& f : worker_->Take()) waiting_.push_back(std::move(f));
  const size_t budget = size_t{4} * static_cast<size_t>(engine_.Screen().Width()) * engine_.Screen().Height();
  size_t bytes = 0, taken = 0;
  for (; taken < waiting_.size(); ++taken) {
    RasterWorker::Finished& f = waiting_[taken];
    const size_t size = f.raster.surface ? size_t{4} * static_cast<size_t>(f.w) * f.h : 0;
    if (!all && taken > 0 && bytes + size > budget) break;
    bytes += size;
    if (!f.raster.surface) Failed(*f.sprite, f.error);
    Adopt(f.key, f.w, f.h, f.blended, f.raster);
    RasterWorker::Free(f);
  }
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(taken));
  return bytes;
}

bool Painter::Waiting(const std::string& key) const {
  return std::any_of(waiting_.begin(), waiting_.end(), [&](const RasterWorker::Finished& f) { return f.key == key; });
}

// Rasterisations not drawn lately go once there are many of them or they hold much memory.
void Painter::EvictTextures() {
  constexpr size_t kMaxTextures = 400;
  // Six screens' worth of pixels.
  const size_t kMaxBytes =
      std::max(size_t{16} << 20, size_t{24} * static_cast<size_t>(engine_.Screen().Width()) * engine_.Screen().Height());
  if (sprites_.size() < kMaxTextures && spriteBytes_ < kMaxBytes) return;
  // Oldest first; whatever this frame has drawn stays.
  std::vector<std::pair<uint64_t, std::string>> byAge;
  for (const auto& [key, t] : sprites_)
    if (t.usedInFrame < frames_) byAge.emplace_back(t.usedInFrame, key);
  std::sort(byAge.begin(), byAge.end());
  for (const auto& [frame, key] : byAge) {
    if (sprites_.size() < kMaxTextures * 3 / 4 && spriteBytes_ < kMaxBytes * 3 / 4) break;
    Release(sprites_[key]);
    sprites_.erase(key);
  }
  // A freed texture's address may come back for another picture.
  redrawAll_ = true;
}

size_t Painter::Release(SpriteTextures& t) {
  size_t freed = 0;
  for (SDL_Texture*& tex : {std::ref(t.blended), std::ref(t.opaque)})
    if (tex) {
      SDL_DestroyTexture(std::exchange(tex, nullptr));
      const size_t bytes = static_cast<size_t>(t.w) * t.h * 4;
      spriteBytes_ -= std::min(spriteBytes_, bytes);
      freed += bytes;
    }
  return freed;
}

// Pictures not drawn since frame `frame` give their textures back (the last scene's, sizes a
// tween passed through), some in each frame from the next one on.
void Painter::ForgetBefore(uint64_t frame) {
  forgetBefore_ = std::max(forgetBefore_, frame);
  forgetting_ = true;
}

// Up to a few megabytes of what is to be forgotten. A texture the last drawn frame held makes the
// next one drawn whole: a new texture may come at its address.
void Painter::ForgetSome() {
  if (!forgetting_) return;
  constexpr size_t kBytesAFrame = size_t{2} << 20;
  size_t freed = 0;
  auto it = sprites_.begin();
  while (it != sprites_.end() && freed < kBytesAFrame) {
    SpriteTextures& t = it->second;
    if (t.usedInFrame >= forgetBefore_) {
      ++it;
      continue;
    }
    for (const Command& c : drawn_) redrawAll_ = redrawAll_ || (c.texture && (c.texture == t.blended || c.texture == t.opaque));
    freed += Release(t);
    it = sprites_.erase(it);
  }
  forgetting_ = it != sprites_.end();
}

TTF_Font* Painter::Font(int px) {
  px = std::clamp(px, 6, 400);
  auto it = fonts_.find(px);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(fontFile_.c_str(), px);
  fonts_[px] = f;
  return f;
}

namespace {

// The width in pixels of the widest word of `text` (words end at spaces and line breaks).
int WidestWord(TTF_Font* font, const std::string& text) {
  int widest = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find_first_of(" \n", start), text.size());
    if (end > start) {
      int w = 0;
      if (TTF_SizeUTF8(font, text.substr(start, end - start).c_str(), &w, nullptr) == 0) widest = std::max(widest, w);
    }
    start = end + 1;
  }
  return widest;
}

// The bottom lines of a wrapped text's surface that fit `height` pixels, at least one: the rest
// of `s` is freed.
SDL_Surface* LastLines(SDL_Surface* s, TTF_Font* font, float height) {
  if (static_cast<float>(s->h) <= height) return s;
  const int skip = std::max(1, TTF_FontLineSkip(font)), line = TTF_FontHeight(font);
  const int lines = std::max(1, static_cast<int>(std::lround(static_cast<float>(s->h - line) / static_cast<float>(skip))) + 1);
  const int kept = std::clamp(static_cast<int>(std::floor((height - static_cast<float>(line)) / static_cast<float>(skip))) + 1, 1, lines);
  const int start = std::clamp((lines - kept) * skip, 0, s->h - 1);
  SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h - start, 32, s->format->format);
  if (!cut) return s;
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  SDL_Rect from{0, start, s->w, s->h - start};
  SDL_BlitSurface(s, &from, cut, nullptr);
  SDL_FreeSurface(s);
  return cut;
}

}  // namespace

void Painter::DrawLabel(const std::string& text, SDL_FRect box, float px, Color color, TextAlign align, bool top) {
  if (text.empty()) return;
  // A label of an object scaled far past the screen is not drawn.
  if (!(std::fabs(box.x) < 1e6f && std::fabs(box.y) < 1e6f && std::isfinite(px) && std::isfinite(box.w))) return;
  TTF_Font* font = Font(static_cast<int>(std::lround(std::clamp(px, 1.0f, 1000.0f))));
  if (!font) return;
  const int wrap = static_cast<int>(std::clamp(box.w, 1.0f, 16384.0f));
  SDL_Color c = ToSdl(color);
  std::string& key = textKey_;
  key.assign(text).append("|");
  AppendNumber(key, std::lround(std::clamp(px, 1.0f, 1000.0f))).append("|");
  AppendNumber(key, wrap).append("|");
  for (int part : {int{c.r}, int{c.g}, int{c.b}}) AppendNumber(key, part).append(",");
  AppendNumber(key, static_cast<int>(align));
  if (top) AppendNumber(key.append("|top"), std::lround(std::clamp(box.h, 0.0f, 16384.0f)));
  SDL_Texture* tex = nullptr;
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    tex = it->second;
  } else {
    SDL_Color opaque = c;
    opaque.a = 255;
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
    // The wrap breaks lines between words, and a word wider than the box inside itself: such a
    // label is drawn smaller instead, so that its widest word fits (made once, with its texture).
    // A field's typing may well be one long word: it wraps as it is.
    int size = static_cast<int>(std::lround(std::clamp(px, 1.0f, 1000.0f)));
    for (int widest = top ? 0 : WidestWord(font, text); widest > wrap && size > 1; widest = WidestWord(font, text)) {
      size = std::clamp(static_cast<int>(static_cast<float>(size) * static_cast<float>(wrap) / static_cast<float>(widest)), 1,
                        size - 1);
      TTF_Font* smaller = Font(size);
      if (!smaller) break;
      font = smaller;
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), opaque, static_cast<Uint32>(wrap));
    // A field shows the last lines that fit its box: the newest text, where the caret is.
    if (s && top) s = LastLines(s, font, box.h);
    if (s) {
      tex = SDL_CreateTextureFromSurface(renderer_, s);
      SDL_FreeSurface(s);
    }
    texts_[key] = tex;
  }
  if (!tex) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  SDL_FRect dst{box.x, top ? box.y : box.y + (box.h - static_cast<float>(th)) / 2.0f, static_cast<float>(tw),
                static_cast<float>(th)};
  if (align == TextAlign::Center) dst.x = box.x + (box.w - static_cast<float>(tw)) / 2.0f;
  if (align == TextAlign::Right) dst.x = box.x + box.w - static_cast<float>(tw);
  Push({tex, dst, {255, 255, 255, c.a}, true});
}

SDL_FRect Painter::Bounds(const SceneObject& o) {
  auto c = Corners(o);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void Painter::DrawText(const SceneObject& o, const Text& t, float alpha) {
  Color c = t.color;
  c.a *= alpha;
  DrawLabel(t.text, Bounds(o), t.fontSize * CanvasScaleFactor(o) * viewZoom_, c, t.align);
}

void Painter::DrawField(const SceneObject& o, const InputField& f, float alpha) {
  SDL_FRect box = Bounds(o);
  const float pad = 12.0f * CanvasScaleFactor(o) * viewZoom_;
  box = {box.x + pad, box.y + pad, box.w - 2 * pad, box.h - 2 * pad};
  const bool empty = f.text.empty();
  Color c = empty ? Color{0.55f, 0.55f, 0.6f, 1} : f.color;
  c.a *= alpha;
  std::string shown = empty ? f.placeholder : f.text;
  if (f.Focused() && std::fmod(wallTime_, 1.0) < 0.6) shown += "|";
  DrawLabel(shown, box, f.fontSize * CanvasScaleFactor(o) * viewZoom_, c, TextAlign::Left, true);
}

SDL_FRect Painter::ViewRect(AdFormat format, AdPosition pos) {
  const float sw = static_cast<float>(engine_.Screen().Width());
  const float sh = static_cast<float>(engine_.Screen().Height());
  // A phone's screen is about 360 by 640 dp: a screen wider than that shape (a tablet) has more
  // dp across, so its ads take less of it.
  const float dp = std::min(std::min(sw, sh) / 360.0f, std::max(sw, sh) / 640.0f);
  const float w = (format == AdFormat::Banner ? 320.0f : 300.0f) * dp;
  const float h = (format == AdFormat::Banner ? 50.0f : 250.0f) * dp;
  const int p = static_cast<int>(pos);
  float x = (sw - w) / 2, y = (sh - h) / 2;
  if (p == 0 || p == 4 || p == 6) x = 0;
  if (p == 2 || p == 5 || p == 8) x = sw - w;
  if (p <= 2) y = 0;
  if (p >= 6) y = sh - h;
  return {x, y, w, h};
}

void Painter::DrawAds() {
  SimAdNetwork* net = FindSimAdNetwork(engine_);
  if (!net) return;
  for (const SimAdViewState& v : net->Views()) {
    if (!v.Visible()) continue;
    SDL_FRect r = ViewRect(v.format, v.position);
    FillRect(r, {0.98f, 0.85f, 0.3f, 1});
    FillRect({r.x + 3, r.y + 3, r.w - 6, r.h - 6}, {1.0f, 0.95f, 0.75f, 1});
    DrawLabel(v.format == AdFormat::Banner ? "Ad - banner" : "Ad - medium rectangle", r, r.h * (v.format == AdFormat::Banner ? 0.4f : 0.09f),
              {0.45f, 0.3f, 0.05f, 1});
  }
  if (auto format = net->ShowingFullScreen()) {
    const float sw = static_cast<float>(engine_.Screen().Width());
    const float sh = static_cast<float>(engine_.Screen().Height());
    FillRect({0, 0, sw, sh}, {0.12f, 0.1f, 0.2f, 0.92f});
    SDL_FRect card{sw * 0.1f, sh * 0.25f, sw * 0.8f, sh * 0.5f};
    FillRect(card, {0.4f, 0.75f, 0.95f, 1});
    const char* name = *format == AdFormat::AppOpen ? "App-open ad" : *format == AdFormat::Rewarded ? "Rewarded ad" : "Interstitial ad";
    DrawLabel(name, card, sh * 0.035f, {1, 1, 1, 1});
    SDL_FRect x = CloseButton();
    FillRect(x, {1, 1, 1, 0.95f});
    DrawLabel("X", x, x.h * 0.6f, {0.2f, 0.2f, 0.3f, 1});
  }
}

void Painter::ClearTextTextures() {
  for (auto& [k, t] : texts_)
    if (t) SDL_DestroyTexture(t);
  texts_.clear();
  redrawAll_ = true;
}

void Painter::TexturesLost() {
  ClearTextures();
  redrawAll_ = true;
}

SDL_Texture* Painter::White() {
  if (white_) return white_;
  white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
  const Uint32 pixel = 0xffffffff;
  if (white_ && SDL_UpdateTexture(white_, nullptr, &pixel, sizeof pixel) == 0) {
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    return white_;
  }
  if (white_) SDL_DestroyTexture(white_);
  white_ = nullptr;
  return nullptr;
}

void Painter::ClearTextures() {
  if (white_) SDL_DestroyTexture(white_);
  white_ = nullptr;
  for (Scratch& s : scratch_)
    if (s.texture) SDL_DestroyTexture(s.texture);
  scratch_ = {};
  for (auto& [k, t] : sprites_)
    for (SDL_Texture* tex : {t.blended, t.opaque})
      if (tex) SDL_DestroyTexture(tex);
  sprites_.clear();
  spriteBytes_ = 0;
  ClearTextTextures();
}

bool SavePng(SDL_Surface* surface, const std::filesystem::path& file) { return IMG_SavePNG(surface, file.c_str()) == 0; }

}  // namespace tb::sdl
