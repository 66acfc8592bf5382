#pragma once
// Rasterises pictures on a thread of its own, so that a scene's first frames wait for their
// pictures without holding up the game: the painter hands in what it misses and takes the
// finished surfaces at the start of a frame (textures are made on the drawing thread, from
// surfaces already in their pixel formats).
#include <SDL.h>

#include <condition_variable>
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

class RasterWorker {
 public:
  struct Finished {
    std::string key;
    Sprite sprite;
    int w = 0, h = 0;
    bool blended = false;
    SDL_Surface* surface = nullptr;  // owned by whoever takes it
    bool opaque = false;
    // An opaque picture's copy without an alpha channel, owned by whoever takes it.
    SDL_Surface* rgb = nullptr;
    std::string error{};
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
  std::vector<Finished> Take();

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Finished> queue_;
  std::vector<Finished> done_;
  std::set<std::string> asked_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tb::sdl
