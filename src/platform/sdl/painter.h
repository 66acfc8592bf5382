#pragma once
// Draws the scene tree and the simulated ads onto an SDL renderer whose logical size is the
// engine's screen: images, text and fields in tree order with group opacity, tint, rotation,
// scale and animator poses. Sprites are rasterised at the size they are drawn and cached. A frame
// is first listed as fills and copies, then drawn from the last opaque one that covers the screen.
#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ad_mediation_sdk.h"
#include "platform/assets.h"
#include "platform/sdl/raster_worker.h"
#include "platform/types.h"
#include "platform/ui/text.h"

namespace tb {
class Engine;
class Image;
class InputField;
class SceneObject;
}  // namespace tb

namespace tb::sdl {

class Painter {
 public:
  Painter(Engine& engine, SDL_Renderer* renderer);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  // Opens the game's font; false when it cannot be read.
  bool LoadFont();
  const std::string& FontFile() const { return fontFile_; }
  // Draws a frame; `quitHint` adds the question asked before quitting. False when the frame is
  // held back (the last one stays) while its new pictures are rasterised in the background;
  // `wait` rasterises them at once instead.
  bool Draw(double wallTime, bool quitHint = false, bool wait = false);
  // On: pictures never drawn before are rasterised on a thread of their own; meanwhile a size
  // at hand is stretched, or the frame is held back (at most half a second).
  void SetBackgroundRasterising(bool on);
  // Off: every picture and fill is blended and nothing is skipped (the reference the shortcuts
  // must match pixel for pixel).
  void SetShortcuts(bool on) { shortcuts_ = on; }
  // Lists `o` and its children as they are now, alone on the paper the screen is cleared to: the
  // screen point `origin` at the top-left corner, screen pixels scaled by `zoom`. Pictures are
  // rasterised only when the list is drawn, and the painter's fonts are closed once it is listed.
  void ListPicture(const SceneObject& o, Vec2 origin, float zoom);
  // Draws what ListPicture listed. It reads neither the engine nor the scene, so it may run on
  // another thread, later, while the scene goes on.
  void DrawListed();
  // On where the renderer's target keeps its pixels from one frame to the next: only what
  // changed since the last frame is drawn again.
  void SetIncremental(bool on) { incremental_ = on; }
  // The target's pixels are lost (reset, resized): the next frame is drawn whole.
  void RedrawAll() { redrawAll_ = true; }
  // Every texture of the renderer is lost (a device reset): all are made again as drawn.
  void TexturesLost();
  // The share of the screen drawn in the last frame, 0..1.
  double DrawnShare() const { return drawnShare_; }
  // The bytes of the pictures' textures held now.
  size_t TextureBytes() const { return spriteBytes_; }
  // The close button of a full-screen card, in screen pixels.
  SDL_FRect CloseButton() const;

 private:
  // One picture at one size: `opaque` when every pixel of it is opaque.
  struct SpriteTextures {
    SDL_Texture* blended = nullptr;
    SDL_Texture* opaque = nullptr;
    int w = 0, h = 0;
    uint64_t usedInFrame = 0;
  };
  // One fill or copy of a frame, in drawing order.
  struct Command {
    SDL_Texture* texture = nullptr;  // none: a fill
    SDL_FRect dst{};
    SDL_Color color{};
    bool blend = true;
    // A turned or sheared quad, drawn as two triangles through `corners`.
    bool geometry = false;
    std::array<Vec2, 4> corners{};
    // A quad cut to a band around the screen, drawn as a fan of triangles instead.
    std::vector<SDL_Vertex> polygon{};
    // A stretched copy: its pixels depend on the clip, so it is drawn whole or not at all.
    bool stretched = false;
    SDL_Rect bounds{};  // every pixel it may touch
    bool operator==(const Command& o) const;
  };
  // How an object's drawn size moved lately: a picture whose size keeps changing is stretched
  // from a nearby rasterisation; once its size holds, it gets its own.
  struct SizeSeen {
    int w = 0, h = 0;
    int steadyFrames = 0;
    uint64_t frame = 0;
  };
  void DrawObject(const SceneObject& o, float alpha);
  // The dragged object that follows the finger, with the opacity of the groups above it, where
  // its scene's listing met it.
  void DrawLifted();
  std::array<Vec2, 4> Corners(const SceneObject& o);
  void DrawImage(const SceneObject& o, const Image& img, float alpha);
  std::array<Vec2, 4> FitAspect(std::array<Vec2, 4> c, const SpriteAsset& sprite);
  void Quad(const std::array<Vec2, 4>& c, SDL_Texture* tex, SDL_Color color, SDL_Texture* opaque = nullptr);
  // The part of the quad inside [lo, hiX] x [lo, hiY], with its texture coordinates, as triangles.
  void ClippedQuad(const std::array<Vec2, 4>& c, SDL_Texture* tex, SDL_Color color, float lo, float hiX, float hiY);
  void FillRect(SDL_FRect r, Color color);
  void Push(Command c);
  void PushPaper();
  void Execute(const Command& c);
  void Render();
  void DirtyRects(const std::vector<Command>& before, const std::vector<Command>& now, std::vector<SDL_Rect>& rects) const;
  float NaturalAspect(const SpriteAsset& sprite);
  SpriteTextures& SpriteTexture(const Sprite& sprite, int w, int h, bool blended);
  SpriteTextures& Adopt(const std::string& key, int w, int h, bool blended, const Raster& raster);
  // `all`: every finished picture, however many, not only this frame's share. Gives the bytes
  // of pixels taken.
  size_t AdoptFinished(bool all);
  bool Waiting(const std::string& key) const;
  struct Scratch;
  Scratch* Stretch(SDL_Texture* texture, int w, int h);
  bool StretchedCopy(const Command& c);
  void Failed(const SpriteAsset& sprite, const std::string& error);
  void EvictTextures();
  // Destroys a picture's textures; returns the bytes they held.
  size_t Release(SpriteTextures& t);
  void ForgetBefore(uint64_t frame);
  void ForgetSome();
  SDL_Surface* Rasterise(const SpriteAsset& sprite, int w, int h);
  TTF_Font* Font(int px);
  // `top`: a field's text, at the top of the box, showing the last lines that fit it.
  void DrawLabel(const std::string& text, SDL_FRect box, float px, Color color, TextAlign align = TextAlign::Center,
                 bool top = false);
  void DrawQuitHint();
  SDL_FRect Bounds(const SceneObject& o);
  void DrawText(const SceneObject& o, const Text& t, float alpha);
  void DrawField(const SceneObject& o, const InputField& f, float alpha);
  SDL_FRect ViewRect(AdFormat format, AdPosition pos);
  void DrawAds();
  void ClearTextTextures();
  void ClearTextures();
  // A white texel: fills that are not upright rects are drawn as tinted textured triangles.
  SDL_Texture* White();

  Engine& engine_;
  SDL_Renderer* renderer_;
  bool software_ = false;
  std::string fontFile_;
  std::unordered_map<std::string, SpriteTextures> sprites_;
  size_t spriteBytes_ = 0;
  std::unordered_map<std::string, SDL_Texture*> texts_;
  SDL_Texture* white_ = nullptr;
  // Where the software renderer stretches copies, one a pixel format (pictures with and without
  // alpha), grown to the largest stretched so far.
  struct Scratch {
    SDL_Texture* texture = nullptr;
    Uint32 format = 0;
    int w = 0, h = 0;
  };
  std::array<Scratch, 2> scratch_{};
  std::map<std::string, float> aspects_;
  std::map<int, TTF_Font*> fonts_;
  std::set<std::string> failed_;
  std::unordered_map<const SceneObject*, SizeSeen> sizes_;
  // This frame's commands and the last frame's, from the first one that is not hidden.
  std::vector<Command> commands_, drawn_;
  // Kept from frame to frame, so that drawing a frame allocates nothing.
  std::vector<SDL_Rect> dirty_;
  std::string spriteKey_, textKey_;
  double wallTime_ = 0.0;
  uint64_t frames_ = 0;
  // This frame's object drawn above its scene (EventSystem::Lifted), and whether the listing
  // has reached it.
  const SceneObject* lifted_ = nullptr;
  bool liftedSeen_ = false;
  float liftedAlpha_ = 1.0f;
  uint64_t sceneLoads_ = 0;
  // Textures not drawn since this frame are being given back, a share a frame.
  uint64_t forgetBefore_ = 0;
  bool forgetting_ = false;
  bool shortcuts_ = true;
  // Where a picture of one object is drawn: screen point at the top-left, and its scale.
  Vec2 viewOrigin_{};
  float viewZoom_ = 1.0f;
  // The size of what is drawn on: the screen, or the surface of a picture.
  int targetWidth_ = 0, targetHeight_ = 0;
  bool incremental_ = false;
  std::unique_ptr<RasterWorker> worker_;
  // A listed picture not rasterised yet: the stand-in texture its commands hold until then.
  struct Deferred {
    SDL_Texture* standIn = nullptr;
    std::string key;
    Sprite sprite;
    int w = 0, h = 0;
  };
  std::vector<Deferred> deferred_;
  // Pictures rasterised in the background whose textures are not made yet, oldest first.
  std::vector<RasterWorker::Finished> waiting_;
  bool deferring_ = false;
  // What a picture being rasterised gets in the meantime: nothing to draw.
  SpriteTextures pending_;
  bool missing_ = false;
  bool rasteriseNow_ = false;
  int heldFrames_ = 0;
  bool heldForTextures_ = false;
  // The target's pixels are not the last frame's (first frame, textures freed, screen resized).
  bool redrawAll_ = true;
  int drawnWidth_ = 0, drawnHeight_ = 0;
  double drawnShare_ = 1.0;
};

// Writes a surface as a PNG.
bool SavePng(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace tb::sdl
