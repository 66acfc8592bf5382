/*
 * Turns sprites into pixel surfaces of a requested size on a background thread, ready for textures
 * to be made from them. Ask queues a job, Run takes jobs in order, loads and stretches each one
 * and prepares its opaque form, and Take hands over the results. One mutex guards the queue, the
 * finished list, the set of asked keys and the drop counter, which tells results asked before a
 * Drop from current ones.
 */
#include "platform/sdl/raster_worker.h"

#include <SDL_image.h>

#include <functional>
#include <utility>

namespace tb::sdl {

SDL_Surface* RasteriseAtSize(const SpriteAsset& sprite, int w, int h, std::string& error) {
  SDL_Surface* surface = nullptr;
  if (sprite.file.extension() == ".svg") {
    if (SDL_RWops* rw = SDL_RWFromFile(sprite.file.c_str(), "rb")) {
      surface = IMG_LoadSizedSVG_RW(rw, w, h);
      SDL_RWclose(rw);
    }
  } else if (!sprite.file.empty()) {
    surface = IMG_Load(sprite.file.c_str());
  } else if (!sprite.data.empty()) {
    surface = IMG_Load_RW(SDL_RWFromConstMem(sprite.data.data(), static_cast<int>(sprite.data.size())), 1);
  }
  if (!surface) {
    error = IMG_GetError();
    return nullptr;
  }
  // The rasteriser keeps the file's aspect (and a bitmap its size): stretched once here, the
  // picture is copied pixel for pixel every frame.
  if (surface->w != w || surface->h != h) {
    // SDL_SoftStretchLinear takes only 32-bit surfaces of one shared format, so other depths are
    // converted first.
    if (surface->format->BytesPerPixel != 4) {
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(surface);
      surface = argb;
      if (!surface) {
        error = SDL_GetError();
        return nullptr;
      }
    }
    if (SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, surface->format->format)) {
      // After the swap `sized` names the old surface, so the free below releases whichever of the
      // two is not returned.
      if (SDL_SoftStretchLinear(surface, nullptr, sized, nullptr) == 0) std::swap(surface, sized);
      SDL_FreeSurface(sized);
    }
  }
  return surface;
}

bool EveryPixelOpaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  // Alpha at other depths is not examined; answering false keeps such a picture blended.
  if (s->format->BytesPerPixel != 4) return false;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & s->format->Amask) != s->format->Amask) return false;
  }
  return true;
}

Raster PrepareRaster(SDL_Surface* surface, bool blended) {
  Raster r{surface};
  if (!surface || !EveryPixelOpaque(surface)) return r;
  const Uint32 format = surface->format->format;
  if (!blended && (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888)) {
    const int w = surface->w, h = surface->h, pitch = surface->pitch;
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* rgb = argb ? SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, w, h, 32, pitch, SDL_PIXELFORMAT_RGB888) : nullptr;
    if (rgb) {
      // Red and blue trade places; the alpha byte, all ones, stays.
      if (format == SDL_PIXELFORMAT_ABGR8888)
        for (int y = 0; y < h; ++y) {
          auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * pitch);
          for (int x = 0; x < w; ++x) {
            const Uint32 p = row[x];
            // Green and alpha stay put: 0xff332211 becomes 0xff112233.
            row[x] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
          }
        }
      // Both views borrow the pixels of `surface`, so it travels along as `pixels` and must
      // outlive them.
      return {argb, rgb, surface};
    }
    if (argb) SDL_FreeSurface(argb);
  }
  r.rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
  return r;
}

void FreeRaster(Raster& r) {
  // The views first, then what they show.
  for (SDL_Surface*& s : {std::ref(r.surface), std::ref(r.rgb), std::ref(r.pixels)})
    if (s) SDL_FreeSurface(std::exchange(s, nullptr));
}

// `thread_` is the last member declared, so the mutex, queue and flags exist before Run uses them.
RasterWorker::RasterWorker() : thread_([this] { Run(); }) {}

RasterWorker::~RasterWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  for (Finished& f : done_) Free(f);
}

void RasterWorker::Free(Finished& f) { FreeRaster(f.raster); }

void RasterWorker::Ask(const std::string& key, Sprite sprite, int w, int h, bool blended) {
  {
    std::lock_guard lock(mutex_);
    // A key stays in the set while queued, being rasterised or finished but not taken, so repeated
    // asks in that time add no work.
    if (!asked_.insert(key).second) return;
    queue_.push_back({key, std::move(sprite), w, h, blended});
    queue_.back().drops = drops_;
  }
  wake_.notify_one();
}

bool RasterWorker::Asked(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return asked_.contains(key);
}

std::vector<RasterWorker::Finished> RasterWorker::Take() {
  std::lock_guard lock(mutex_);
  std::vector<Finished> out;
  out.swap(done_);
  // Stale results go before any key is erased: a picture asked again after Drop has the same key,
  // and its new request must stay marked.
  std::erase_if(out, [&](Finished& f) {
    if (f.drops == drops_) return false;
    Free(f);
    return true;
  });
  for (const Finished& f : out) asked_.erase(f.key);
  return out;
}

void RasterWorker::Drop() {
  std::lock_guard lock(mutex_);
  ++drops_;
  queue_.clear();
  asked_.clear();
  for (Finished& f : done_) Free(f);
  done_.clear();
}

void RasterWorker::Run() {
  for (;;) {
    Finished job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      // Checked before the queue, so jobs not yet started are abandoned at shutdown.
      if (stop_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs unlocked, so Ask and Take need not wait for a slow picture. A failed one is still
    // delivered, with a null surface and its error.
    job.raster = PrepareRaster(RasteriseAtSize(*job.sprite, job.w, job.h, job.error), job.blended);
    std::lock_guard lock(mutex_);
    done_.push_back(std::move(job));
  }
}

}  // namespace tb::sdl
