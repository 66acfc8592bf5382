/*
 * Keeps the one registered drawing function and calls it to take pictures, and reads a PNG's size
 * from its header. Taking and encoding are separate steps: SnapshotPicture returns a function, and
 * DrawPicturePng runs it at once.
 */
#include "platform/ui/picture_drawer.h"

#include <cstdint>

#include "platform/module.h"

namespace tb {

namespace {

PictureDrawer& Drawer() {
  // Made on first use, so a drawer registered during static initialisation of another source file
  // finds it ready.
  static PictureDrawer drawer;
  return drawer;
}

uint32_t BigEndian(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 | static_cast<unsigned char>(b[at + 3]);
}

}  // namespace

bool RegisterPictureDrawer(PictureDrawer drawer) {
  Drawer() = std::move(drawer);
  return true;
}

PictureEncoder SnapshotPicture(Engine& engine, const SceneObject& object) {
#ifdef TINYBAND_SDL_MODULE
  // The drawing lives in the SDL module, loaded by the first picture a run keeps.
  if (!Drawer()) LoadModule(TINYBAND_SDL_MODULE);
#endif
  if (!Drawer()) return nullptr;
  return Drawer()(engine, object);
}

std::optional<std::string> DrawPicturePng(Engine& engine, const SceneObject& object) {
  PictureEncoder encode = SnapshotPicture(engine, object);
  if (!encode) return std::nullopt;
  return encode();
}

bool PngSize(std::string_view bytes, int& width, int& height) {
  // The signature, then the header chunk: length 13, "IHDR", width, height.
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  // The length test comes first because the later reads go up to byte 23.
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || BigEndian(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR")
    return false;
  const uint32_t w = BigEndian(bytes, 16), h = BigEndian(bytes, 20);
  // Sides from 1 to 16384 pass, so both fit an int; on failure the outputs stay untouched.
  if (w == 0 || h == 0 || w > 1u << 14 || h > 1u << 14) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace tb
