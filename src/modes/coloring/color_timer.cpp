/*
 * Runs the coloring countdown as a routine that OnEnable starts unless play is relaxed. Timer
 * updates the label once a second and ends in one of two ways: quietly once the result panel is
 * shown, or through ShowLose when the time is used up.
 */
#include "modes/coloring/color_timer.h"

#include <cstdio>
#include <string>

#include "app/grownups_settings.h"
#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"
#include "platform/ui/text.h"

namespace tb {

TB_REGISTER_COMPONENT(ColorTimer);

namespace {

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
  // Relaxed play: no countdown, so the game cannot be lost; completing the picture still wins.
  const bool relaxed = RelaxedPlay();
  if (relaxed)
    HideIfSet(gametimer);
  else
    ShowIfSet(gametimer);
  ShowIfSet(colorbar);
  if (!relaxed) StartRoutine(Timer());
  if (Prefs().GetInt(keys::kModeNumber) == modes::kColoring) LogEvent(kPlayEvent);
}

Routine ColorTimer::Timer() {
  // The two fields simply add up, so seconds may exceed 59: the defaults of 2 and 60 give 180, a
  // three-minute game.
  int remaining = minutes * 60 + seconds;
  while (true) {
    if (remaining <= 0) {
      if (Text* label = timerText.Get()) label->SetText("00:00");
      HideIfSet(colorbar);
      HideIfSet(gametimer);
      // At zero the palette and timer go away in any case; a result panel already shown only
      // prevents the loss.
      if (!OwnShown(resultPanel)) StartRoutine(ShowLose());
      co_return;
    }
    if (OwnShown(resultPanel)) co_return;
    if (Text* label = timerText.Get()) label->SetText(FormatMinutesSeconds(remaining));
    co_await Wait(1.0);
    remaining = remaining - 1;
  }
}

Routine ColorTimer::ShowLose() {
  co_await Wait(0.0);
  ShowIfSet(losepanel);
  HideIfSet(settingPanel);
  HideIfSet(gametimer);
}

}  // namespace tb
