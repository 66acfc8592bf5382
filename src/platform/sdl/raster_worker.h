#pragma once
// Rasterises pictures on a thread of its own, so that a scene's first frames wait for their
// pictures without holding up the game: the painter hands in what it misses and takes the
// finished surfaces at the start of a frame (textures are made on the drawing thread, from
// surfaces already in their pixel formats).
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets.h"

namespace tb::sdl {

// The picture at exactly w x h pixels (the file's own aspect stretched to it), or null with the
// reason in `error`.
SDL_Surface* RasteriseAtSize(const SpriteAsset& sprite, int w, int h, std::string& error);

// True when no pixel of the surface lets anything through.
bool EveryPixelOpaque(SDL_Surface* s);

// A rasterised picture as its textures are made from it.
struct Raster {
  SDL_Surface* surface = nullptr;
  // An opaque picture's pixels without an alpha channel, for its texture copied without blending.
  SDL_Surface* rgb = nullptr;
  // Where `surface` and `rgb` are two views of one picture's pixels: the surface that owns them.
  SDL_Surface* pixels = nullptr;
};

// Takes a rasterised picture (or null). An opaque one gets its copy without alpha; unless it is to
// be drawn translucent too (`blended`), that copy is the picture itself, its colours laid out in
// place as ARGB8888 whose alpha byte RGB888 ignores, so its pixels are not held twice.
Raster PrepareRaster(SDL_Surface* surface, bool blended);
void FreeRaster(Raster& r);

class RasterWorker {
 public:
  struct Finished {
    std::string key;
    Sprite sprite;
    int w = 0, h = 0;
    bool blended = false;
    Raster raster{};  // owned by whoever takes it
    std::string error{};
    uint64_t drops = 0;  // Drop calls before it was asked
  };
  // Frees what a finished picture holds.
  static void Free(Finished& f);
  RasterWorker();
  ~RasterWorker();
  RasterWorker(const RasterWorker&) = delete;
  RasterWorker& operator=(const RasterWorker&) = delete;
  // Asks for the picture under `key` unless it is already asked for.
  void Ask(const std::string& key, Sprite sprite, int w, int h, bool blended);
  bool Asked(const std::string& key) const;
  // What is finished since the last Take, less what was asked before the last Drop.
  std::vector<Finished> Take();
  // Forgets every picture asked so far (a scene gone): those not started are not rasterised, and
  // the one being rasterised is thrown away once done.
  void Drop();

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Finished> queue_;
  std::vector<Finished> done_;
  std::set<std::string> asked_;
  bool stop_ = false;
  uint64_t drops_ = 0;
  std::thread thread_;
};

}  // namespace tb::sdl
