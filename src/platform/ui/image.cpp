#include "platform/ui/image.h"

namespace tb {

TB_REGISTER_COMPONENT(Image);

void Image::SetSprite(Sprite s) { sprite = std::move(s); }
void Image::SetColor(Color c) { color = c; }

}  // namespace tb
