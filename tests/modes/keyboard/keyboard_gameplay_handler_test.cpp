/*
 * Presses keys by name on a KeyboardGameplayHandler and checks the text that arrives in its input
 * field, the caps-lock flag and the colour of the caps key. Most presses go through the operation
 * table; one test clicks a scene button wired to the same operation. Text is handled as UTF-8
 * bytes, but backspace takes away a whole character. LastCharacterBytes, which measures the last
 * character in bytes, is tested by itself at the end.
 */
#include "modes/keyboard/keyboard_gameplay_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "test_support.h"

namespace tb {
namespace {

// These repeat the two capsImgColor entries of the scene, off first and on second, and must change
// together with them. The caps key itself starts in a third colour, so finding kCapsOff on it
// proves that the handler set it.
constexpr Color kCapsOff{0.25f, 0.25f, 0.25f, 1.0f};
constexpr Color kCapsOn{1.0f, 0.75f, 0.0f, 1.0f};

const char* kKeyboardScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "fixedScale": 1}], "children": [
    {"name": "TypedText", "components": [{"type": "InputField", "text": ""}]},
    {"name": "CapsKey", "components": [{"type": "Image", "color": [0.5, 0.5, 1, 1]}]},
    {"name": "Keyboard", "components": [{"type": "KeyboardGameplayHandler",
      "keyboardText": "Canvas/TypedText",
      "capsImgColor": [[0.25, 0.25, 0.25, 1], [1, 0.75, 0, 1]],
      "capsImageObj": "Canvas/CapsKey"}]},
    {"name": "Key_a", "components": [{"type": "Button", "onClick": [
      {"target": "Canvas/Keyboard", "component": "KeyboardGameplayHandler", "op": "KeyPress", "arg": "a"}]}]}
  ]}
]})";

// Counts only lines at error level, so warnings do not fail the tests that expect zero.
size_t ErrorLines(Engine& e) {
  size_t n = 0;
  for (const LogLine& l : e.Log().Lines())
    if (l.level == LogLevel::Error) ++n;
  return n;
}

class KeyboardGameplayHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Load("Keyboard Typing", kKeyboardScene);
    t.engine.RunFrames(1);
  }
  KeyboardGameplayHandler& Handler() { return t.Get<KeyboardGameplayHandler>("Canvas/Keyboard"); }
  InputField& Field() { return t.Get<InputField>("Canvas/TypedText"); }
  Image& CapsKey() { return t.Get<Image>("Canvas/CapsKey"); }
  // Presses through the operation table, as the key buttons of the scene do.
  void Press(const std::string& key) { ASSERT_TRUE(CallOp(Handler(), "KeyPress", OpArg(key))) << key; }

  testing::TestEngine t;
};

// One row of the key table. capsLock is both the state set before the presses and the state
// expected after them, so a row cannot contain a working "capslock" press.
struct KeyCase {
  const char* what;
  std::string before;
  bool capsLock;
  std::vector<std::string> keys;
  std::string after;
};

TEST_F(KeyboardGameplayHandlerTest, EachKeyNameTypesItsOwnTextAndEveryOtherNameDoesNothing) {
  const std::vector<KeyCase> cases = {
      {"lower-case letters", "", false,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"},
       "abcdefghijklmnopqrstuvwxyz"},
      {"letters under caps lock", "", true,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"digits", "", false, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}, "1234567890"},
      {"digits under caps lock", "", true, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}, "1234567890"},
      {"punctuation", "", false, {"`", "[", "]", ";", "'", "-", "+", "/"}, "`[];'-+/"},
      {"punctuation under caps lock", "", true, {"`", "[", "]", ";", "'", "-", "+", "/"}, "`[];'-+/"},
      {"appends to what the field holds", "Hi", false, {"space", "y", "o"}, "Hi yo"},
      {"space", "x", false, {"space"}, "x "},
      {"tab is four spaces", "x", false, {"tab"}, "x    "},
      {"enter is one line feed", "x", false, {"enter"}, "x\n"},
      {"backspace removes the last character", "abc", false, {"backspace"}, "ab"},
      {"backspace removes a whole two-byte character", "ab\xC3\xA9", false, {"backspace"}, "ab"},
      {"backspace removes a whole three-byte character", "5\xE2\x82\xAC", false, {"backspace"}, "5"},
      {"backspace removes a whole four-byte character", "hi\xF0\x9F\x8E\xB5", false, {"backspace"}, "hi"},
      {"names in capitals", "x", false, {"A", "Z", "SPACE", "Tab", "ENTER", "Backspace", "CapsLock"}, "x"},
      {"names in capitals under caps lock", "x", true, {"A", "BACKSPACE"}, "x"},
      {"unknown names", "x", false, {"", "shift", "return", "ab", "=", "\\", " ", "\t", "\n", "10", "\xC3\xA9"}, "x"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Field().SetText(c.before);
    // Sets the flag directly instead of pressing "capslock". All rows share one handler and one
    // field, so both text and flag must be reset here or a row would inherit the state of the row
    // before.
    Handler().isShiftActive = c.capsLock;
    for (const std::string& key : c.keys) Press(key);
    EXPECT_EQ(Field().GetText(), c.after);
    EXPECT_EQ(Handler().isShiftActive, c.capsLock) << "only capslock changes the caps-lock state";
  }
  EXPECT_EQ(ErrorLines(t.engine), 0u);
}

TEST_F(KeyboardGameplayHandlerTest, BecomingActiveColoursTheCapsKeyWithTheOffColour) {
  EXPECT_EQ(CapsKey().color, kCapsOff);
  EXPECT_FALSE(Handler().isShiftActive);
  // The scene names only the object; the handler has to find the Image component on it by itself.
  EXPECT_EQ(Handler().capsimg.Get(), &CapsKey());
}

// Hiding and showing resets the colour but not the flag, so the key has the off colour while
// letters still come out in capitals, as the "Q" shows.
TEST_F(KeyboardGameplayHandlerTest, BecomingActiveAgainRecoloursTheKeyButKeepsCapsLockOn) {
  Press("capslock");
  t.Obj("Canvas/Keyboard").Hide();
  t.Obj("Canvas/Keyboard").Show();
  EXPECT_EQ(CapsKey().color, kCapsOff);
  EXPECT_TRUE(Handler().isShiftActive);
  Press("q");
  EXPECT_EQ(Field().GetText(), "Q");
}

TEST_F(KeyboardGameplayHandlerTest, ALetterThenCapsLockThenTheLetterAgainTypesLowerThenUpperCase) {
  Field().SetText("x");
  Press("a");
  EXPECT_EQ(CapsKey().color, kCapsOff);
  Press("capslock");
  EXPECT_TRUE(Handler().isShiftActive);
  EXPECT_EQ(CapsKey().color, kCapsOn);
  Press("a");
  EXPECT_EQ(CapsKey().color, kCapsOn);
  EXPECT_EQ(Field().GetText(), "xaA");
  Press("capslock");
  EXPECT_FALSE(Handler().isShiftActive);
  EXPECT_EQ(CapsKey().color, kCapsOff);
  Press("a");
  EXPECT_EQ(Field().GetText(), "xaAa");
}

// Goes through the button's onClick entry in the scene, so it also covers the wiring of target,
// component, operation and argument.
TEST_F(KeyboardGameplayHandlerTest, AKeyButtonTypesItsNameWhenTapped) {
  t.Get<Button>("Canvas/Key_a").Click();
  t.Get<Button>("Canvas/Key_a").Click();
  EXPECT_EQ(Field().GetText(), "aa");
}

TEST_F(KeyboardGameplayHandlerTest, BackspaceOnAnEmptyFieldLeavesItEmptyWithoutError) {
  Field().SetText("");
  Press("backspace");
  Press("backspace");
  EXPECT_EQ(Field().GetText(), "");
  EXPECT_EQ(ErrorLines(t.engine), 0u);
}

TEST_F(KeyboardGameplayHandlerTest, BackspaceAfterTextSetWithNonAsciiCharactersNeverLeavesHalfACharacter) {
  // The literal is split before "e" because a hex escape takes every hex digit that follows:
  // "\x9Fe" would be read as one escape.
  Field().SetText("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xB9");
  // The text has seven characters, so seven presses empty it, and the eighth checks that backspace
  // on the empty field changes nothing. The first press removes four bytes at once; the third and
  // fourth remove one and two.
  const std::vector<std::string> expected = {
      "Gr\xC3\xBC\xC3\x9F" "e ", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC", "Gr", "G", "", ""};
  for (const std::string& want : expected) {
    Press("backspace");
    EXPECT_EQ(Field().GetText(), want);
  }
}

TEST_F(KeyboardGameplayHandlerTest, TabThenBackspaceLeavesThreeOfTheFourSpaces) {
  Field().SetText("k");
  Press("tab");
  EXPECT_EQ(Field().GetText(), "k    ");
  Press("backspace");
  EXPECT_EQ(Field().GetText(), "k   ");
}

TEST_F(KeyboardGameplayHandlerTest, EnterAppendsALineFeedAndNoCarriageReturn) {
  Field().SetText("");
  Press("h");
  Press("enter");
  Press("i");
  EXPECT_EQ(Field().GetText(), "h\ni");
  EXPECT_EQ(Field().GetText().find('\r'), std::string::npos);
}

TEST_F(KeyboardGameplayHandlerTest, EveryKeyThatChangesTheTextIsTracedAsItsLengthUnlessTypedTextIsRecorded) {
  for (bool record : {false, true}) {
    t.engine.Trace().RecordTypedText(record);
    Field().SetText("");
    // Cleared after SetText, so that only the changes made below can be counted.
    t.engine.Trace().Clear();
    Press("o");
    Press("k");
    Press("CAPSLOCK");
    Field().AppendText("\u00e9");
    const auto lines = t.engine.Trace().Of("text");
    // Three lines come from "o", "k" and the appended character. "CAPSLOCK" in capitals is no key
    // name, so it changes no text and leaves no line.
    ASSERT_EQ(lines.size(), 3u) << record;
    if (record) {
      EXPECT_EQ(lines[0]["value"], "o");
      EXPECT_EQ(lines[2]["value"], "ok\u00e9");
    } else {
      // Characters, not bytes; and nothing of what was typed.
      EXPECT_EQ(lines[0]["length"], 1);
      // "ok" plus the accented letter is three characters but four bytes in UTF-8, so a byte count
      // would fail here.
      EXPECT_EQ(lines[2]["length"], 3);
      for (const auto& l : lines) EXPECT_FALSE(l.contains("value")) << l.dump();
    }
  }
}

struct TailCase {
  const char* what;
  std::string text;
  size_t bytes;
};

// A lead byte with too few continuation bytes goes as one piece: F0 9F 8E announces four bytes,
// has three, and counts 3. A continuation byte that belongs to no lead byte counts 1, as in C3 A9
// 80 80, where C3 A9 is already complete. Nonempty text never gives 0, so removing that many bytes
// always makes progress.
TEST(LastCharacterBytes, CountsTheBytesOfTheLastWholeCharacterOrOfABrokenOne) {
  const std::vector<TailCase> cases = {
      {"empty", "", 0},
      {"ascii", "ab", 1},
      {"two bytes", "a\xC3\xA9", 2},
      {"three bytes", "\xE2\x82\xAC", 3},
      {"four bytes", "x\xF0\x9F\x8E\xB5", 4},
      {"a stray continuation byte", "a\x80", 1},
      {"a cut four-byte sequence", "a\xF0\x9F\x8E", 3},
      {"five continuation bytes", "\x80\x80\x80\x80\x80", 1},
      {"continuations after a complete character", "\xC3\xA9\x80\x80", 1},
      {"a lone lead byte", "ab\xE2", 1},
  };
  for (const TailCase& c : cases) EXPECT_EQ(LastCharacterBytes(c.text), c.bytes) << c.what;
}

}  // namespace
}  // namespace tb
