#pragma once
// Pictures of what the screen shows, made without a screen: an object and its children drawn
// alone, one pixel a canvas unit, on the paper colour the screen is cleared to. The drawing
// module registers itself as it loads (natively with the first picture); a build without one
// makes no pictures.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

class Engine;
class SceneObject;

// Draws a picture taken earlier and turns it into a PNG file. It owns what it draws from and reads
// neither the engine nor the scene, so it may run, once, on any thread, later.
using PictureEncoder = std::function<std::optional<std::string>()>;
using PictureDrawer = std::function<PictureEncoder(Engine&, const SceneObject&)>;
bool RegisterPictureDrawer(PictureDrawer drawer);

// `object` as it is drawn now, taken to be drawn and encoded when wanted (the pictures it shows are
// rasterised then); empty when nothing here draws or it cannot be drawn.
PictureEncoder SnapshotPicture(Engine& engine, const SceneObject& object);
// The PNG file of `object` as it is drawn now; nullopt when nothing here draws or drawing failed.
std::optional<std::string> DrawPicturePng(Engine& engine, const SceneObject& object);

// Width and height from a PNG file's header; false when the bytes do not begin as a PNG does.
bool PngSize(std::string_view bytes, int& width, int& height);

}  // namespace tb
