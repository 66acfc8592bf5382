#include "modes/coloring/result_check.h"

#include "app/service_access.h"
#include "modes/coloring/picture_keeper.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(ResultCheck);

void ResultCheck::Describe(TypeBuilder<ResultCheck>& t) {
  t.Field("parts", &ResultCheck::parts)
      .Field("filledCount", &ResultCheck::filledCount)
      .Field("zoomInPanel", &ResultCheck::zoomInPanel)
      .Field("winpanel", &ResultCheck::winpanel)
      .Field("buttons", &ResultCheck::buttons)
      .Op("CheckIfComplete", &ResultCheck::CheckIfComplete)
      .Op("ZoomIn", &ResultCheck::ZoomIn)
      .Op("ZoomOut", &ResultCheck::ZoomOut);
}

void ResultCheck::Awake() {
  ResultCheck* registered = Instance.Get();
  if (registered && registered != this) {
    Destroy(Object());
    return;
  }
  Instance.Set(this);
}

void ResultCheck::CheckIfComplete() {
  filledCount = filledCount + 1;
  // Equality, not at-least: the win fires once, and an overcount never completes the picture.
  if (filledCount != static_cast<int>(parts.size())) return;
  for (const ObjectRef& button : buttons)
    if (SceneObject* o = button.Get()) o->Hide();
  StartRoutine(DelayWinPanel());
  if (PictureKeeper* keeper = PictureKeeper::Instance.Get()) keeper->PictureCompleted(*this);
}

Routine ResultCheck::DelayWinPanel() {
  // The win panel appears on the next frame, not within the drop that completed the picture.
  co_await Wait(0.0);
  if (SceneObject* o = winpanel.Get()) o->Show();
}

void ResultCheck::ZoomIn() {
  if (SceneObject* o = zoomInPanel.Get()) o->Show();
}

void ResultCheck::ZoomOut() {
  RequestInterstitial();
  if (SceneObject* o = zoomInPanel.Get()) o->Hide();
}

}  // namespace tb
