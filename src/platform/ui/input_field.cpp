/*
 * Edits a field's text and finds the field that typing goes to. Typed and removed characters both
 * pass through SetText, which applies the byte limit and writes the trace line. Focus is held by
 * the engine's event system, not by the field, and is read back from there.
 */
#include "platform/ui/input_field.h"

#include "platform/engine.h"
#include "platform/media/sound_effects.h"

namespace tb {

TB_REGISTER_COMPONENT(InputField);

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts `s` to at most `bytes` bytes without splitting a code point.
void TruncateUtf8(std::string& s, size_t bytes) {
  if (s.size() <= bytes) return;
  // s[end] is the first byte to be dropped; if it continues a character, the cut moves back to
  // that character's lead byte. With a limit of 2, "aé" (3 bytes) becomes "a".
  size_t end = bytes;
  while (end > 0 && IsContinuationByte(s[end])) --end;
  s.resize(end);
}

// Counts the fields active and enabled under `o` (a hidden object's are not), keeping the last.
void CountActiveFields(const SceneObject& o, InputField*& found, int& count) {
  if (!o.Shown() || o.IsDestroyed()) return;
  if (auto* f = o.GetComponent<InputField>(); f && f->Enabled()) {
    found = f;
    ++count;
  }
  // Reached only for a shown object, so fields beneath a hidden one are not counted.
  for (const auto& child : o.Children()) CountActiveFields(*child, found, count);
}

}  // namespace

void InputField::SetText(std::string value) {
  if (characterLimit > 0) TruncateUtf8(value, static_cast<size_t>(characterLimit));
  text = std::move(value);
  Tracer& trace = GetEngine().Trace();
  if (!trace.Active()) return;
  if (trace.RecordsTypedText()) {
    trace.Write({{"text", Object().Path()}, {"value", text}});
    return;
  }
  // Counts code points, not bytes: "é" is two bytes but adds 1.
  size_t characters = 0;
  for (char c : text)
    if (!IsContinuationByte(c)) ++characters;
  trace.Write({{"text", Object().Path()}, {"length", characters}});
}

InputField* InputField::FocusedField(Engine& engine) { return dynamic_cast<InputField*>(engine.Events().Focus()); }

InputField* InputField::TypingTarget(Engine& engine) {
  if (InputField* f = FocusedField(engine)) return f;
  InputField* found = nullptr;
  int count = 0;
  for (SceneObject* root : {&engine.SceneRoot(), &engine.PersistentRoot()}) CountActiveFields(*root, found, count);
  // With two or more fields the last one found would be arbitrary, so none is chosen.
  return count == 1 ? found : nullptr;
}

bool InputField::Focused() const { return FocusedField(GetEngine()) == this; }

void InputField::Focus() {
  if (IsActiveAndEnabled()) GetEngine().Events().SetFocus(this);
}

void InputField::OnTap(PointerEvent&) { Focus(); }

void InputField::OnDisable() { GetEngine().Events().ClearFocus(this); }

void InputField::AppendText(std::string_view utf8) {
  if (utf8.empty()) return;
  SetText(text + std::string(utf8));
}

void InputField::KeyClick() {
  if (keySound) SoundEffects::Of(GetEngine()).Play(keySound, Object().Path());
}

void InputField::Backspace() {
  if (text.empty()) return;
  size_t end = text.size() - 1;
  while (end > 0 && IsContinuationByte(text[end])) --end;
  SetText(text.substr(0, end));
}

}  // namespace tb
