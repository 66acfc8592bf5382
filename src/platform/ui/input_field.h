#pragma once
// An editable text field: its text can be read and set (setting also refreshes what it shows).
// Text is UTF-8.
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/registry.h"

namespace tb {

class InputField : public Component, public TapHandler {
 public:
  std::string text;
  std::string placeholder;
  float fontSize = 56.0f;
  Color color{0.15f, 0.15f, 0.2f, 1.0f};
  // At most this many bytes are kept; 0 means no limit.
  int characterLimit = 0;
  // Played, as a feedback sound, for each key typed on a physical keyboard (none when unset).
  AudioClip keySound;

  const std::string& GetText() const { return text; }
  // Sets the text (traced as `text`).
  void SetText(std::string value);
  // A tap focuses the field; typed text goes to the focused one.
  bool Focused() const;
  void Focus();
  void OnTap(PointerEvent& e) override;
  void OnDisable() override;
  // Typing from the window backend: appends UTF-8 text within the character limit.
  void AppendText(std::string_view utf8);
  // Removes the last whole UTF-8 code point.
  void Backspace();
  // A key typed on a physical keyboard: `keySound`, as an on-screen key's click.
  void KeyClick();
  // The focused field of the engine, or nullptr.
  static InputField* FocusedField(Engine& engine);
  // Where a physical keyboard types: the focused field, else the one field active on screen (a
  // screen with a single field takes typing without a tap on it first); nullptr when there is
  // none, or several and none focused.
  static InputField* TypingTarget(Engine& engine);

  static void Describe(TypeBuilder<InputField>& t) {
    t.Field("text", &InputField::text)
        .Field("placeholder", &InputField::placeholder)
        .Field("fontSize", &InputField::fontSize)
        .Field("color", &InputField::color)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("keySound", &InputField::keySound);
  }
};

}  // namespace tb
