/*
 * Turns key names into edits of one text field. KeyPress sorts a name into letter, backspace, caps
 * lock or table entry, and a name that fits none of them does nothing. Append and Backspace read
 * the field's whole text, change its end and write it back, with LastCharacterBytes deciding how
 * much one backspace removes. Only letters depend on isShiftActive.
 */
#include "modes/keyboard/keyboard_gameplay_handler.h"

#include <array>
#include <string>

#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(KeyboardGameplayHandler);

namespace {

// KeyPress matches name and types text; the two differ for space, tab and enter.
struct TypedKey {
  std::string_view name;
  std::string_view text;
};

// Keys that type the same text whatever the caps-lock state; there is no shifted symbol.
constexpr std::array<TypedKey, 21> kTypedKeys{{
    {"`", "`"},   {"[", "["},   {"]", "]"},         {";", ";"},  {"'", "'"},  {"1", "1"},
    {"2", "2"},   {"3", "3"},   {"4", "4"},         {"5", "5"},  {"6", "6"},  {"7", "7"},
    {"8", "8"},   {"9", "9"},   {"0", "0"},         {"-", "-"},  {"+", "+"},  {"/", "/"},
    {"space", " "}, {"tab", "    "}, {"enter", "\n"},
}};

// Zero means the byte cannot start a character: a continuation byte, or a value of 0xF8 and above.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

size_t LastCharacterBytes(std::string_view text) {
  if (text.empty()) return 0;
  const size_t end = text.size();
  size_t start = end - 1;
  // A UTF-8 character is at most four bytes: a lead byte and up to three continuations.
  while (start > 0 && end - start < 4 && IsContinuation(static_cast<unsigned char>(text[start]))) --start;
  // For the bytes C3 A9 the loop stops at C3, which declares 2, and both go. For a cut-short E2 82
  // the lead declares 3 but only 2 are there, so 2 are returned.
  const size_t declared = SequenceLength(static_cast<unsigned char>(text[start]));
  // A sequence cut short (by a byte limit) shows as one broken glyph, so it goes in one press.
  if (declared > 0 && declared >= end - start) return end - start;
  // An "a" followed by a stray 0x80 ends up here: the lead declares 1 but the span is 2, so only
  // the stray byte is removed and the "a" survives.
  return 1;
}

void KeyboardGameplayHandler::Awake() {
  SceneObject* key = capsImageObj.Get();
  capsimg.Set(key ? key->GetComponent<Image>() : nullptr);
  if (!capsimg) LogWarning("KeyboardGameplayHandler: capsImageObj carries no image; the caps-lock key keeps its colour");
}

void KeyboardGameplayHandler::OnEnable() { ColorCapsKey(0); }

void KeyboardGameplayHandler::KeyPress(std::string key) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
    const char letter = isShiftActive ? static_cast<char>(key[0] - 'a' + 'A') : key[0];
    Append(std::string_view(&letter, 1));
    return;
  }
  if (key == "backspace") {
    Backspace();
    return;
  }
  if (key == "capslock") {
    // The entry is chosen from the state before the flip: caps lock off picks entry 1, the colour
    // for on.
    ColorCapsKey(isShiftActive ? 0 : 1);
    isShiftActive = !isShiftActive;
    return;
  }
  for (const TypedKey& k : kTypedKeys) {
    if (k.name == key) {
      Append(k.text);
      return;
    }
  }
}

void KeyboardGameplayHandler::Append(std::string_view tail) {
  InputField* field = keyboardText.Get();
  if (!field) return;
  std::string text = field->GetText();
  text.append(tail);
  field->SetText(std::move(text));
}

void KeyboardGameplayHandler::Backspace() {
  InputField* field = keyboardText.Get();
  if (!field || field->GetText().empty()) return;
  std::string text = field->GetText();
  // The text is not empty here, so the length is at least 1 and at most the text's size, and the
  // subtraction cannot wrap.
  text.resize(text.size() - LastCharacterBytes(text));
  field->SetText(std::move(text));
}

void KeyboardGameplayHandler::ColorCapsKey(size_t entry) {
  Image* image = capsimg.Get();
  if (!image) return;
  if (entry >= capsImgColor.size()) {
    LogWarning("KeyboardGameplayHandler: capsImgColor has no entry " + std::to_string(entry));
    return;
  }
  image->SetColor(capsImgColor[entry]);
}

}  // namespace tb
