#include "platform/ui/text.h"

#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(Text);

void Text::SetText(std::string value) {
  text = std::move(value);
  Tracer& trace = GetEngine().Trace();
  if (trace.Active()) trace.Write({{"text", Object().Path()}, {"value", text}});
}

}  // namespace tb
