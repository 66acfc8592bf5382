#include "modes/coloring/picture_keeper.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

#include "app/service_access.h"
#include "modes/coloring/result_check.h"
#include "platform/durable_file.h"
#include "platform/durable_writer.h"
#include "platform/engine.h"
#include "platform/media/tween.h"
#include "platform/numbered_files.h"
#include "platform/ui/image.h"
#include "platform/ui/picture_drawer.h"

namespace tb {

TB_REGISTER_COMPONENT(PictureKeeper);

namespace {

constexpr const char* kFolder = "pictures";
const NumberedFiles kPictures{"picture", ".png", "a picture"};
// A picture is a few hundred kilobytes at most; anything larger is not one of ours.
constexpr size_t kMaxPictureBytes = 16u << 20;
// Colours settle within the half second of a drop's fade; this only bounds the wait.
constexpr int kMaxSettleFrames = 300;
constexpr const char* kSaveFailure = "PictureKeeper: the picture could not be saved as ";

Sprite PictureSprite(const std::string& name, std::string png) {
  int w = 0, h = 0;
  if (!PngSize(png, w, h)) return nullptr;
  return std::make_shared<const SpriteAsset>(
      SpriteAsset{name, {}, Vec2{static_cast<float>(w), static_cast<float>(h)}, std::move(png)});
}

void ShowPicture(const ObjectRef& ref, const Sprite& sprite) {
  SceneObject* o = ref.Get();
  Image* image = o ? o->GetComponent<Image>() : nullptr;
  if (!image) return;
  image->SetSprite(sprite);
  o->Show();
}

}  // namespace

std::vector<std::filesystem::path> PictureKeeper::ListPictures(const std::filesystem::path& dir) {
  return kPictures.List(dir);
}

void PictureKeeper::Awake() { Instance.Set(this); }

void PictureKeeper::Start() {
  HideIfSet(notSavedCue);
  FillStrip();
}

void PictureKeeper::FillStrip() {
  const std::filesystem::path& data = GetEngine().DataDir();
  if (!data.empty()) {
    shown_.clear();
    const std::vector<std::filesystem::path> files = ListPictures(data / kFolder);
    kept = static_cast<int>(std::min(files.size(), kKeptPictures));
    if (!files.empty()) lastFile = std::string(kFolder) + "/" + files.back().filename().string();
    for (auto it = files.rbegin(); it != files.rend() && shown_.size() < thumbnails.size(); ++it) {
      const std::string name = std::string(kFolder) + "/" + it->filename().string();
      std::optional<std::string> png = ReadFile(*it, kMaxPictureBytes);
      Sprite sprite = png ? PictureSprite(name, std::move(*png)) : nullptr;
      if (!sprite) {
        LogWarning("pictures: skipped " + it->filename().string() + ", not a picture of this game");
        continue;
      }
      shown_.push_back(std::move(sprite));
    }
  }
  for (size_t i = 0; i < thumbnails.size(); ++i) {
    if (i < shown_.size()) ShowPicture(thumbnails[i], shown_[i]);
    else HideIfSet(thumbnails[i]);
  }
}

void PictureKeeper::PictureCompleted(const ResultCheck& check) {
  if (saving || check.parts.empty() || !check.parts.front().Get()) return;
  SceneObject* area = check.parts.front().Get()->Parent();
  if (!area) return;
  saving = true;
  StartRoutine(KeepWhenSettled(ObjectRef(area), check.Object().Name()));
}

Routine PictureKeeper::KeepWhenSettled(ObjectRef area, std::string name) {
  // The last drop's colour is still fading in: the picture is kept as the child sees it at the end.
  for (int frames = 0; RunningTweens() > 0 && frames < kMaxSettleFrames; ++frames) co_await Wait(0.0);
  saving = false;
  SceneObject* o = area.Get();
  if (!o) co_return;
  // Taken now, as the child sees it; drawing and encoding it take many frames' time, so they join
  // the writes (on the writer thread in a window, inline headless) while the scene goes on.
  PictureEncoder encode = SnapshotPicture(GetEngine(), *o);
  auto png = std::make_shared<std::optional<std::string>>();
  auto work = [encode = std::move(encode), png]() {
    if (encode) *png = encode();
    return WriteOutcome{true, {}, {}};
  };
  // The keeper may be gone with its scene by the time the picture is encoded; the picture is
  // still saved then. The engine outlives its queue.
  Engine& engine = GetEngine();
  engine.Writer().Queue(std::move(work), [self = Ref<PictureKeeper>(this), &engine, png, name](const WriteOutcome&) {
    if (PictureKeeper* k = self.Get()) k->Encoded(*png, name);
    else if (*png && !engine.DataDir().empty())
      kPictures.Write(engine, engine.DataDir() / kFolder, **png, kKeptPictures, kSaveFailure, [](const std::string&) {});
  });
}

void PictureKeeper::Encoded(const std::optional<std::string>& png, const std::string& name) {
  Sprite sprite = png ? PictureSprite(std::string(kFolder) + "/" + name, *png) : nullptr;
  if (!sprite) {
    LogError("PictureKeeper: the picture could not be drawn, so it was not saved");
    notSaved = true;
    ShowIfSet(notSavedCue);
    return;
  }
  picture = name;
  ShowPicture(winPicture, sprite);
  if (GetEngine().DataDir().empty()) {
    // A run that keeps its files in memory keeps the picture for this visit only.
    shown_.insert(shown_.begin(), sprite);
    if (shown_.size() > thumbnails.size()) shown_.resize(thumbnails.size());
    ++kept;
  }
  Keep(*png, name);
}

void PictureKeeper::Keep(const std::string& png, const std::string& name) {
  const std::filesystem::path& data = GetEngine().DataDir();
  if (data.empty()) {
    Kept("", name);
    return;
  }
  // The keeper may be gone with its scene by the time the picture is on disk.
  kPictures.Write(GetEngine(), data / kFolder, png, kKeptPictures, kSaveFailure,
                  [self = Ref<PictureKeeper>(this), name](const std::string& file) {
                    if (PictureKeeper* k = self.Get()) k->Kept(file.empty() ? "-" : file, name);
                  });
}

void PictureKeeper::Kept(const std::string& file, const std::string& name) {
  if (file == "-") {
    notSaved = true;
    ShowIfSet(notSavedCue);
    return;
  }
  if (!file.empty()) lastFile = std::string(kFolder) + "/" + file;
  notSaved = false;
  HideIfSet(notSavedCue);
  // The picture's name in the scene: which of the pictures, nothing about the child.
  LogEvent("PictureSaved", {{"picture", name}});
  FillStrip();
}

void PictureKeeper::ShowLarge(int index) {
  if (index < 0 || static_cast<size_t>(index) >= shown_.size()) return;
  ShowPicture(largePicture, shown_[static_cast<size_t>(index)]);
  ShowIfSet(largeView);
}

void PictureKeeper::CloseLarge() { HideIfSet(largeView); }

}  // namespace tb
