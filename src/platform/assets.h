#pragma once
// Named assets of the game: sprites (assets/sprites), audio clips (assets/sounds) and animation
// controllers (assets/anims). Scene files refer to them by name; each is loaded once and shared.
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/types.h"

namespace tb {

// A missing or malformed asset: names the file and what was expected.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SpriteAsset {
  std::string name;
  std::filesystem::path file;  // empty for sprites defined in code
  // Width and height in pixels as the file declares them (an SVG's width/height or viewBox);
  // zero when unknown.
  Vec2 naturalSize{};
  // The encoded picture itself (PNG), for pictures the game makes or reads while it runs.
  std::string data;
};
using Sprite = std::shared_ptr<const SpriteAsset>;

// A clip is either a sound file or a beat pattern synthesised at load.
struct AudioClipAsset {
  std::string name;
  std::filesystem::path file;
  nlohmann::json pattern;  // the beat pattern, when the clip is one
  double seconds = 0.0;    // length of one pass of the clip
  // Empty for a clip of a file; else what sets a copy made by code apart (a transposed effect),
  // which keeps the name it was made from.
  std::string variant;
};

// The name under which a clip's rendered samples are kept.
inline std::string ClipKey(const AudioClipAsset& clip) {
  return clip.variant.empty() ? clip.name : clip.name + "#" + clip.variant;
}
using AudioClip = std::shared_ptr<const AudioClipAsset>;

// One keyframe track of an animation: times in seconds and values, interpolated linearly
// (sprite frames step).
struct KeyframeTrack {
  std::vector<double> times;
  std::vector<std::vector<float>> values;  // position: x,y; scale: x,y; rotation: z
  std::vector<std::string> sprites;        // sprite frames, by name
};

struct AnimationControllerAsset {
  std::string name;
  std::filesystem::path file;
  double length = 1.0;
  bool loop = true;
  KeyframeTrack position;  // offset in canvas units
  KeyframeTrack scale;     // multiplier
  KeyframeTrack rotation;  // degrees
  KeyframeTrack sprite;    // sprite frames
  std::vector<Sprite> frames;  // resolved sprites of the sprite track
};
using AnimationController = std::shared_ptr<const AnimationControllerAsset>;

class AssetStore {
 public:
  explicit AssetStore(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // Each throws AssetError when the asset does not exist or does not parse.
  Sprite GetSprite(const std::string& name);
  AudioClip GetClip(const std::string& name);
  AnimationController GetController(const std::string& name);

  // Assets made by code (tests, generated content).
  Sprite DefineSprite(const std::string& name);
  AudioClip DefineClip(const std::string& name, double seconds);
  AnimationController DefineController(const std::string& name, AnimationControllerAsset asset);

 private:
  std::filesystem::path root_;
  std::map<std::string, Sprite> sprites_;
  std::map<std::string, AudioClip> clips_;
  std::map<std::string, AnimationController> controllers_;
};

// Parses an animation controller file's JSON (exposed for tests and tools).
AnimationControllerAsset ParseController(const std::string& name, const nlohmann::json& j,
                                         const std::filesystem::path& file, AssetStore& store);
// Length in seconds of one pass of a beat pattern.
double PatternSeconds(const nlohmann::json& pattern, const std::filesystem::path& file);

}  // namespace tb
