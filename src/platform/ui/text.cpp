/*
 * Stores a label's string and traces each new value while the tracer is active, and formats whole
 * seconds as minutes and seconds, 75 giving "01:15".
 */
#include "platform/ui/text.h"

#include <cstdio>

#include "platform/engine.h"

namespace tb {

std::string FormatMinutesSeconds(int seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", seconds / 60, seconds % 60);
  return buffer;
}

TB_REGISTER_COMPONENT(Text);

void Text::SetText(std::string value) {
  text = std::move(value);
  Tracer& trace = GetEngine().Trace();
  if (trace.Active()) trace.Write({{"text", Object().Path()}, {"value", text}});
}

}  // namespace tb
