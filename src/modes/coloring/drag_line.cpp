/*
 * Logs a message when a drag begins; movement and release change nothing here.
 */
#include "modes/coloring/drag_line.h"

#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(DragLine);

void DragLine::OnBeginDrag(PointerEvent&) { LogInfo("START DRAGING"); }
void DragLine::OnDrag(PointerEvent&) {}
void DragLine::OnEndDrag(PointerEvent&) {}

}  // namespace tb
