/*
 * Turns asset names into shared, read-only sprites, clips and animation controllers. A getter
 * looks in its map first, then checks the name, finds the file under the root, validates its
 * content and stores the result. Controllers go one step further and fetch their frames through
 * the same store, so they share sprites with other users. Failures found here are thrown as
 * AssetError before anything is stored under the requested name, so a later call tries the file
 * again.
 */
#include "platform/assets.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/json_text.h"
#include "platform/media/synth.h"

namespace tb {

namespace {

// The order of the extensions is the priority: with both hero.svg and hero.png present, a sprite
// "hero" is the SVG. The error_code overload makes an unreadable or absent directory count as not
// found instead of throwing, and an empty path tells the caller that nothing matched.
std::filesystem::path FindFile(const std::filesystem::path& dir, const std::string& name,
                               std::initializer_list<const char*> extensions) {
  for (const char* ext : extensions) {
    auto p = dir / (name + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

// Keeps a name inside its asset folder: separators are not in the accepted set, and ".." is
// refused even though single dots pass. "coin.big-2" is accepted, "ui/coin" and "a..b" are not.
bool SafeName(const std::string& name) {
  if (name.empty() || name.size() > 200) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return name.find("..") == std::string::npos;
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return ParseJsonText(ss.str());
  } catch (const JsonTextError& e) {
    // Rethrown as AssetError, so callers such as ParseController have one type to catch and the
    // message names the file.
    throw AssetError(file.string() + ": expected " + e.what());
  }
}

// `path` is the place inside the JSON, such as "/scale/2/0". Since this never returns, callers use
// it as a guard and go on as if the check had passed.
[[noreturn]] void Bad(const std::filesystem::path& file, const std::string& path, const std::string& expected) {
  throw AssetError(file.string() + ": at " + path + ": expected " + expected);
}

// `width` is the count of values after the time: with 2, a keyframe is [0.5, 10, 20]. `times`
// grows in step with either `sprites` or `values`, never both, so one index serves the pair. An
// empty list gives an empty track.
KeyframeTrack ReadTrack(const nlohmann::json& j, const std::filesystem::path& file, const std::string& path,
                        size_t width, bool sprites) {
  KeyframeTrack t;
  if (!j.is_array()) Bad(file, path, "a list of keyframes [time, values...]");
  double last = -1.0;
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& k = j[i];
    const std::string kp = path + "/" + std::to_string(i);
    if (!k.is_array() || k.size() != width + 1 || !k[0].is_number())
      Bad(file, kp, "[time, " + std::string(sprites ? "sprite name" : std::to_string(width) + " numbers") + "]");
    double time = k[0].get<double>();
    // Equal neighbouring times pass; times 0, 0.5, 0.2 are refused at index 2.
    if (time < last) Bad(file, kp + "/0", "keyframe times in increasing order");
    last = time;
    t.times.push_back(time);
    if (sprites) {
      if (!k[1].is_string()) Bad(file, kp + "/1", "a sprite name");
      t.sprites.push_back(k[1].get<std::string>());
    } else {
      std::vector<float> v;
      for (size_t c = 1; c <= width; ++c) {
        const auto f = FloatOf(k[c]);
        if (!f) Bad(file, kp + "/" + std::to_string(c), "a number");
        v.push_back(*f);
      }
      t.values.push_back(std::move(v));
    }
  }
  return t;
}

}  // namespace

AssetStore::AssetStore(std::filesystem::path root) : root_(std::move(root)) {}

namespace {

// A length attribute of an SVG in pixels, as the rasteriser reads it at 96 dots an inch; 0 for
// a missing or relative one.
float SvgLength(std::string_view tag, std::string_view attribute) {
  size_t at = 0;
  while ((at = tag.find(attribute, at)) != std::string_view::npos) {
    // A whole attribute name: not the end of "stroke-width".
    const bool whole = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    size_t eq = at + attribute.size();
    while (eq < tag.size() && std::isspace(static_cast<unsigned char>(tag[eq]))) ++eq;
    // Moves on before the tests below, so that `continue` searches past this match instead of
    // finding it again forever.
    at += attribute.size();
    if (!whole || eq >= tag.size() || tag[eq] != '=') continue;
    size_t open = tag.find_first_of("\"'", eq);
    if (open == std::string_view::npos) return 0.0f;
    size_t close = tag.find(tag[open], open + 1);
    if (close == std::string_view::npos) return 0.0f;
    const std::string value(tag.substr(open + 1, close - open - 1));
    char* end = nullptr;
    const float v = std::strtof(value.c_str(), &end);
    // Only the first two characters after the number decide. "12pt" gives 12 / 72 * 96 = 16, while
    // "50%" matches no unit and yields 0, which lets the caller fall back to the viewBox.
    const std::string_view unit = std::string_view(end).substr(0, 2);
    if (unit.empty() || unit == "px") return v;
    if (unit == "pt") return v / 72.0f * 96.0f;
    if (unit == "pc") return v / 6.0f * 96.0f;
    if (unit == "mm") return v / 25.4f * 96.0f;
    if (unit == "cm") return v / 2.54f * 96.0f;
    if (unit == "in") return v * 96.0f;
    return 0.0f;
  }
  return 0.0f;
}

// The viewBox's width and height, when the tag has one ("min-x min-y width height", spaces or
// commas between).
Vec2 SvgViewBox(std::string_view tag) {
  const size_t at = tag.find("viewBox");
  if (at == std::string_view::npos) return {};
  const size_t open = tag.find_first_of("\"'", at);
  if (open == std::string_view::npos) return {};
  std::string numbers(tag.substr(open + 1, tag.find(tag[open], open + 1) - open - 1));
  // The stream skips spaces but would stop at a comma; "0,0,64,32" thus reads as four numbers and
  // gives {64, 32}. With fewer than four the size stays zero.
  std::replace(numbers.begin(), numbers.end(), ',', ' ');
  std::istringstream in(numbers);
  float minX = 0, minY = 0, w = 0, h = 0;
  if (!(in >> minX >> minY >> w >> h)) return {};
  return {w, h};
}

// A light check of a picture or sound file at load, so that a file that cannot be read, or is no
// such file at all, is refused with its name before play rather than failing when drawn. Returns
// a picture's size in pixels, read from its header (zero when the file does not say).
Vec2 CheckMediaFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string() + ": cannot be read");
  // Only the first 4096 bytes are examined, so an SVG's opening tag has to start within them.
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A shorter file ends the read early; cutting the buffer to what arrived keeps the zero padding
  // out of the searches and makes the size test for the PNG header meaningful.
  head.resize(static_cast<size_t>(in.gcount()));
  const std::string ext = file.extension().string();
  bool ok = true;
  if (ext == ".svg") ok = head.find("<svg") != std::string::npos;
  if (ext == ".png") ok = head.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
  // A RIFF file has its four-byte size between the two marks, hence WAVE at byte 8.
  if (ext == ".wav") ok = head.rfind("RIFF", 0) == 0 && head.find("WAVE") == 8;
  if (ext == ".ogg") ok = head.rfind("OggS", 0) == 0;
  if (!ok) throw AssetError(file.string() + ": expected " + (ext == ".svg" ? "an SVG picture" : ext == ".png" ? "a PNG picture" : "a " + ext.substr(1) + " sound"));
  if (ext == ".svg") {
    const size_t open = head.find("<svg");
    const std::string_view tag = std::string_view(head).substr(open, head.find('>', open) - open);
    const Vec2 box = SvgViewBox(tag);
    const float w = SvgLength(tag, "width"), h = SvgLength(tag, "height");
    // Each side falls back on its own: width="100%" height="40" with a viewBox of "0 0 64 32"
    // gives {64, 40}.
    return {w > 0 ? w : box.x, h > 0 ? h : box.y};
  }
  if (ext == ".png" && head.size() >= 24) {
    // The IHDR chunk comes first: big-endian width and height at bytes 16 and 20.
    auto be32 = [&head](size_t at) {
      uint32_t v = 0;
      // The cast stops bytes of 0x80 and above from being sign-extended over the bits already
      // gathered. Bytes 0, 0, 1, 0 give 256.
      for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(head[at + i]);
      return static_cast<float>(v);
    };
    return {be32(16), be32(20)};
  }
  return {};
}

}  // namespace

Sprite AssetStore::GetSprite(const std::string& name) {
  // Looking here before the name check also means that a sprite made by DefineSprite needs no file
  // and may have a name the check would refuse.
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  if (!SafeName(name)) throw AssetError("\"" + name + "\" is not a valid sprite name");
  auto file = FindFile(root_ / "sprites", name, {".svg", ".png"});
  if (file.empty()) throw AssetError("no sprite file " + (root_ / "sprites" / (name + ".svg")).string());
  const Vec2 size = CheckMediaFile(file);
  auto s = std::make_shared<SpriteAsset>(SpriteAsset{name, file, size, {}});
  sprites_[name] = s;
  return s;
}

// The whole pattern is checked here, so that a malformed beat is refused when its scene loads.
double PatternSeconds(const nlohmann::json& pattern, const std::filesystem::path& file) {
  return ParsePattern(pattern, file).Seconds();
}

AudioClip AssetStore::GetClip(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (!SafeName(name)) throw AssetError("\"" + name + "\" is not a valid clip name");
  auto file = FindFile(root_ / "sounds", name, {".json", ".wav", ".ogg"});
  if (file.empty()) throw AssetError("no sound file " + (root_ / "sounds" / (name + ".json")).string());
  AudioClipAsset clip{name, file, nullptr, 0.0, {}};
  if (file.extension() == ".json") {
    clip.pattern = ReadJson(file);
    clip.seconds = PatternSeconds(clip.pattern, file);
  } else {
    // Called for its checks alone. The length of a sound file is not read, so `seconds` stays 0.0
    // for it.
    CheckMediaFile(file);
  }
  auto c = std::make_shared<AudioClipAsset>(std::move(clip));
  clips_[name] = c;
  return c;
}

// Keys may come in any order, and absent ones keep the defaults of AnimationControllerAsset.
// Sprite names are resolved through `store`, which may load and keep sprites even if a later frame
// then fails.
AnimationControllerAsset ParseController(const std::string& name, const nlohmann::json& j,
                                         const std::filesystem::path& file, AssetStore& store) {
  if (!j.is_object()) Bad(file, "/", "an animation controller object");
  AnimationControllerAsset a;
  a.name = name;
  a.file = file;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const std::string p = "/" + k;
    if (k == "length") {
      if (!it.value().is_number() || it.value().get<double>() <= 0) Bad(file, p, "a length in seconds above 0");
      a.length = it.value().get<double>();
    } else if (k == "loop") {
      if (!it.value().is_boolean()) Bad(file, p, "true or false");
      a.loop = it.value().get<bool>();
    } else if (k == "position") {
      a.position = ReadTrack(it.value(), file, p, 2, false);
    } else if (k == "scale") {
      a.scale = ReadTrack(it.value(), file, p, 2, false);
    } else if (k == "rotation") {
      a.rotation = ReadTrack(it.value(), file, p, 1, false);
    } else if (k == "sprite") {
      a.sprite = ReadTrack(it.value(), file, p, 1, true);
    } else if (k != "comment") {
      // An unknown key is an error, so a misspelt track name is not silently dropped; "comment" is
      // the one key accepted and ignored.
      Bad(file, p, "one of length, loop, position, scale, rotation, sprite");
    }
  }
  // One frame is added per name, repeats included, so frames[i] belongs to sprite.times[i].
  for (size_t i = 0; i < a.sprite.sprites.size(); ++i) {
    try {
      a.frames.push_back(store.GetSprite(a.sprite.sprites[i]));
    } catch (const AssetError& e) {
      // The trailing 1 is the name's place in its keyframe: a missing second sprite is reported at
      // "/sprite/1/1".
      Bad(file, "/sprite/" + std::to_string(i) + "/1", std::string("an existing sprite (") + e.what() + ")");
    }
  }
  return a;
}

AnimationController AssetStore::GetController(const std::string& name) {
  if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
  if (!SafeName(name)) throw AssetError("\"" + name + "\" is not a valid animation controller name");
  auto file = FindFile(root_ / "anims", name, {".json"});
  if (file.empty()) throw AssetError("no animation file " + (root_ / "anims" / (name + ".json")).string());
  // The controller is stored only once it is parsed and its frames are resolved.
  auto c = std::make_shared<AnimationControllerAsset>(ParseController(name, ReadJson(file), file, *this));
  controllers_[name] = c;
  return c;
}

// Replaces an entry of the same name. Holders of the earlier pointer, including controllers'
// frames, keep the old sprite; only later lookups see the new one.
Sprite AssetStore::DefineSprite(const std::string& name) {
  auto s = std::make_shared<SpriteAsset>(SpriteAsset{name, {}, {}, {}});
  sprites_[name] = s;
  return s;
}

AudioClip AssetStore::DefineClip(const std::string& name, double seconds) {
  auto c = std::make_shared<AudioClipAsset>(AudioClipAsset{name, {}, nullptr, seconds, {}});
  clips_[name] = c;
  return c;
}

AnimationController AssetStore::DefineController(const std::string& name, AnimationControllerAsset asset) {
  // The map key wins over whatever name the asset came with. Its `frames` are kept as given, since
  // sprite names are resolved only in ParseController.
  asset.name = name;
  auto c = std::make_shared<AnimationControllerAsset>(std::move(asset));
  controllers_[name] = c;
  return c;
}

}  // namespace tb
