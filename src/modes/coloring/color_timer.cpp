#include "modes/coloring/color_timer.h"

#include <cstdio>
#include <string>

#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(ColorTimer);

namespace {

void ShowObject(const ObjectRef& ref) {
  if (SceneObject* o = ref.Get()) o->Show();
}
void HideObject(const ObjectRef& ref) {
  if (SceneObject* o = ref.Get()) o->Hide();
}
// The object's own flag, whatever its parents do.
bool OwnShown(const ObjectRef& ref) {
  const SceneObject* o = ref.Get();
  return o && o->Shown();
}

// "{0:00}:{1:00}": at least two digits each, so minutes grow to three digits past 99.
std::string CountdownLabel(int remaining) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", remaining / 60, remaining % 60);
  return buffer;
}

constexpr const char* kPlayEvent = "ColorImageModePlay";

}  // namespace

void ColorTimer::Describe(TypeBuilder<ColorTimer>& t) {
  t.Field("gametimer", &ColorTimer::gametimer)
      .Field("resultPanel", &ColorTimer::resultPanel)
      .Field("losepanel", &ColorTimer::losepanel)
      .Field("timerText", &ColorTimer::timerText)
      .Field("minutes", &ColorTimer::minutes)
      .Field("seconds", &ColorTimer::seconds)
      .Field("settingPanel", &ColorTimer::settingPanel)
      .Field("colorbar", &ColorTimer::colorbar);
}

void ColorTimer::OnEnable() {
  ShowObject(gametimer);
  ShowObject(colorbar);
  StartRoutine(Timer());
  if (Prefs().GetInt(keys::kModeNumber) == modes::kColoring) LogEvent(kPlayEvent);
}

Routine ColorTimer::Timer() {
  int remaining = minutes * 60 + seconds;
  while (true) {
    if (remaining <= 0) {
      if (Text* label = timerText.Get()) label->SetText("00:00");
      HideObject(colorbar);
      HideObject(gametimer);
      if (!OwnShown(resultPanel)) StartRoutine(ShowLose());
      co_return;
    }
    if (OwnShown(resultPanel)) co_return;
    if (Text* label = timerText.Get()) label->SetText(CountdownLabel(remaining));
    co_await Wait(1.0);
    remaining = remaining - 1;
  }
}

Routine ColorTimer::ShowLose() {
  co_await Wait(0.0);
  ShowObject(losepanel);
  HideObject(settingPanel);
  HideObject(gametimer);
}

}  // namespace tb
