#pragma once
// The on-screen keyboard of the keyboard typing scene: each key button passes its name to
// KeyPress, which types into the text field, deletes its last character or toggles caps lock.
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"

namespace tb {

class KeyboardGameplayHandler : public Component {
 public:
  Ref<InputField> keyboardText;
  bool isShiftActive = false;
  // Entry 0: the caps-lock key while caps lock is off; entry 1: while it is on.
  std::vector<Color> capsImgColor;
  ObjectRef capsImageObj;
  Ref<Image> capsimg;

  void Awake() override;
  void OnEnable() override;
  void KeyPress(std::string key);

  static void Describe(TypeBuilder<KeyboardGameplayHandler>& t) {
    t.Field("keyboardText", &KeyboardGameplayHandler::keyboardText)
        .Field("isShiftActive", &KeyboardGameplayHandler::isShiftActive)
        .Field("capsImgColor", &KeyboardGameplayHandler::capsImgColor)
        .Field("capsImageObj", &KeyboardGameplayHandler::capsImageObj)
        .Field("capsimg", &KeyboardGameplayHandler::capsimg)
        .Op("KeyPress", &KeyboardGameplayHandler::KeyPress);
  }

 private:
  void Append(std::string_view tail);
  void Backspace();
  void ColorCapsKey(size_t entry);
};

// The length in bytes of the last whole UTF-8 character of `text` (0 for an empty text). A
// sequence cut short counts as one character; a continuation byte with no lead counts alone.
size_t LastCharacterBytes(std::string_view text);

}  // namespace tb
