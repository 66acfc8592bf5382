#pragma once
// Keeps each completed picture: the picture's parts as drawn (one pixel a canvas unit) are saved
// as a PNG file in the data folder's pictures/ (newest 50 kept) once their colours have settled,
// shown in the win panel, and the newest few as thumbnails in the scene's strip; a tap on one
// shows it large and a tap anywhere closes it. A picture that cannot be saved logs one error and
// shows the "not saved" cue; the game goes on.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/process_state.h"
#include "platform/registry.h"
#include "platform/routine.h"

namespace tb {

class Image;
class ResultCheck;

class PictureKeeper : public Component {
 public:
  static constexpr size_t kKeptPictures = 50;
  // The keeper of the scene the checker reports to; empty once its scene is gone.
  static inline ClassRef<PictureKeeper> Instance;

  // All optional: the win panel's picture, the strip's thumbnails (newest first), the large
  // view (a full-screen panel that closes at a tap) with its picture, and the "not saved" cue.
  ObjectRef winPicture;
  std::vector<ObjectRef> thumbnails;
  ObjectRef largeView;
  ObjectRef largePicture;
  ObjectRef notSavedCue;
  // The picture's name in the scene and the file it was kept in, relative to the data folder.
  std::string picture;
  std::string lastFile;
  int kept = 0;
  bool saving = false;
  bool notSaved = false;

  void Awake() override;
  void Start() override;

  // Called by the checker when every part of its picture is coloured.
  void PictureCompleted(const ResultCheck& check);
  void ShowLarge(int index);
  void CloseLarge();

  // The pictures of `dir` that this game wrote, oldest first; any other entry is skipped with a warning.
  static std::vector<std::filesystem::path> ListPictures(const std::filesystem::path& dir);

  static void Describe(TypeBuilder<PictureKeeper>& t) {
    t.Field("winPicture", &PictureKeeper::winPicture)
        .Field("thumbnails", &PictureKeeper::thumbnails)
        .Field("largeView", &PictureKeeper::largeView)
        .Field("largePicture", &PictureKeeper::largePicture)
        .Field("notSavedCue", &PictureKeeper::notSavedCue)
        .Field("picture", &PictureKeeper::picture)
        .Field("lastFile", &PictureKeeper::lastFile)
        .Field("kept", &PictureKeeper::kept)
        .Field("saving", &PictureKeeper::saving)
        .Field("notSaved", &PictureKeeper::notSaved)
        .Op("ShowLarge", &PictureKeeper::ShowLarge)
        .Op("CloseLarge", &PictureKeeper::CloseLarge);
  }

 private:
  Routine KeepWhenSettled(ObjectRef area, std::string name);
  // The picture drawn at the win, encoded (nullopt: it could not be).
  void Encoded(const std::optional<std::string>& png, const std::string& name);
  void Keep(const std::string& png, const std::string& name);
  // The picture is on disk as `file` in pictures/ (empty: kept in memory only), or ("-") could
  // not be written.
  void Kept(const std::string& file, const std::string& name);
  void FillStrip();

  // The sprites of the strip's pictures, newest first.
  std::vector<Sprite> shown_;
};

}  // namespace tb
