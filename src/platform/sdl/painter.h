#pragma once
// Draws the scene tree and the simulated ads onto an SDL renderer whose logical size is the
// engine's screen: images, text and fields in tree order with group opacity, tint, rotation,
// scale and animator poses. Sprites are rasterised at the size they are drawn and cached.
#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/ad_mediation_sdk.h"
#include "platform/assets.h"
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
  void Draw(double wallTime);
  // Off: every picture and fill is blended and nothing is skipped (the reference the shortcuts
  // must match pixel for pixel).
  void SetShortcuts(bool on) { shortcuts_ = on; }
  // Draws `o` and its children alone on the paper the screen is cleared to: the screen point
  // `origin` at the top-left corner, screen pixels scaled by `zoom`.
  void DrawPicture(const SceneObject& o, Vec2 origin, float zoom);
  // The close button of a full-screen card, in screen pixels.
  SDL_FRect CloseButton() const;
  void DrawQuitHint();

 private:
  // One picture at the size it is drawn: `opaque` when every pixel of it is opaque.
  struct SpriteTextures {
    SDL_Texture* blended = nullptr;
    SDL_Texture* opaque = nullptr;
  };
  void ClearToPaper();
  void DrawObject(const SceneObject& o, float alpha);
  bool Skipped();
  std::array<Vec2, 4> Corners(const SceneObject& o);
  void DrawImage(const SceneObject& o, const Image& img, float alpha);
  std::array<Vec2, 4> FitAspect(std::array<Vec2, 4> c, const SpriteAsset& sprite);
  void Quad(const std::array<Vec2, 4>& c, SDL_Texture* tex, SDL_Color color, SDL_Texture* opaque = nullptr);
  // The part of the quad inside [lo, hiX] x [lo, hiY], with its texture coordinates, as triangles.
  void ClippedQuad(const std::array<Vec2, 4>& c, SDL_Texture* tex, SDL_Color color, float lo, float hiX, float hiY);
  void FillRect(SDL_FRect r, Color color);
  float NaturalAspect(const SpriteAsset& sprite);
  SpriteTextures& SpriteTexture(const SpriteAsset& sprite, int w, int h, bool blended);
  SDL_Surface* Rasterise(const SpriteAsset& sprite, int w, int h);
  TTF_Font* Font(int px);
  void DrawLabel(const std::string& text, SDL_FRect box, float px, Color color, TextAlign align = TextAlign::Center,
                 bool top = false);
  SDL_FRect Bounds(const SceneObject& o);
  void DrawText(const SceneObject& o, const Text& t, float alpha);
  void DrawField(const SceneObject& o, const InputField& f, float alpha);
  SDL_FRect ViewRect(AdFormat format, AdPosition pos);
  void DrawAds();
  void ClearTextTextures();
  void ClearTextures();

  Engine& engine_;
  SDL_Renderer* renderer_;
  std::string fontFile_;
  std::unordered_map<std::string, SpriteTextures> sprites_;
  std::unordered_map<std::string, SDL_Texture*> texts_;
  std::map<std::string, float> aspects_;
  std::map<int, TTF_Font*> fonts_;
  std::set<std::string> failed_;
  double wallTime_ = 0.0;
  uint64_t frames_ = 0;
  bool shortcuts_ = true;
  // A pass first finds the last opaque picture that covers the whole screen; what is drawn before
  // it in tree order is hidden by it and skipped.
  bool planning_ = false;
  int drawIndex_ = 0;
  int coverIndex_ = 0;
  // Where a picture of one object is drawn: screen point at the top-left, and its scale.
  Vec2 viewOrigin_{};
  float viewZoom_ = 1.0f;
};

// Writes a surface as a PNG.
bool SavePng(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace tb::sdl
