/*
 * Checks how scene text becomes objects: reading the JSON, expanding prefabs, resolving references
 * and bindings, and refusing bad input with a message that names the scene, the path and what was
 * expected. Most tests register text under a scene name, load it through a TestEngine and look up
 * the resulting objects; the table of BadScene rows does the same for refusals. The reader is also
 * compared directly with the JSON library, value by value and message by message. Later tests
 * cover scene names, loads requested during play, and parsed scenes shared between engines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/json_nodes.h"
#include "platform/scene_file.h"
#include "platform/ui/button.h"
#include "probes.h"
#include "test_support.h"

namespace tb::testing {
namespace {

// One refused scene. The last two fields are searched for as parts of the error message, so they
// may be shorter than the full path or wording. `what` also becomes the test's name.
struct BadScene {
  const char* what;
  std::string json;
  const char* pathInMessage;
  const char* expectation;
};

// `levels` objects, each the only child of the one before.
std::string NestedChildren(int levels) {
  // NestedChildren(2) has one "L" inside another, the inner one with an empty children array. Each
  // level adds two levels of JSON, an object and an array, to the two of the outer text.
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name": "L", "children": [)";
  for (int i = 0; i < levels; ++i) s += "]}";
  return R"({"objects": [)" + s + "]}";
}

// A prefab used `fanOut` times by the one above it, `levels` deep: small text, a huge tree.
std::string MultiplyingPrefabs(int levels, int fanOut) {
  // With 6 levels and a fan-out of 10 the text holds only 50 child references, but expands to 1 +
  // 10 + 100 + 1000 + 10000 + 100000 = 111111 objects.
  std::string prefabs;
  for (int l = 0; l < levels; ++l) {
    std::string children;
    // The condition on `l` leaves the last prefab without children; otherwise it would name a
    // prefab that is not defined. The names C0, C1 and so on keep siblings unique.
    for (int c = 0; l + 1 < levels && c < fanOut; ++c)
      children += std::string(c ? ", " : "") + R"({"prefab": "P)" + std::to_string(l + 1) + R"(", "name": "C)" +
                  std::to_string(c) + "\"}";
    prefabs += std::string(l ? ", " : "") + "\"P" + std::to_string(l) + R"(": {"name": "X", "children": [)" + children + "]}";
  }
  return R"({"prefabs": {)" + prefabs + R"(}, "objects": [{"prefab": "P0", "name": "Top"}]})";
}

class SceneFileErrors : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneFileErrors, AreRefusedWithTheFileThePathAndTheExpectation) {
  const BadScene& c = GetParam();
  TestEngine t;
  // Outside the try block on purpose: registering bad text must not throw, the refusal has to come
  // from the load.
  t.engine.AddSceneSource("Bad", c.json);
  try {
    t.engine.LoadSceneNow("Bad");
    FAIL() << c.what << " was accepted";
  } catch (const SceneError& e) {
    // A message must carry all three parts, so that whoever edits a scene can find the place
    // without a debugger.
    const std::string msg = e.what();
    EXPECT_NE(msg.find("Bad"), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.pathInMessage), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.expectation), std::string::npos) << msg;
  }
  EXPECT_TRUE(t.engine.SceneRoot().Children().empty()) << "nothing of a refused scene is kept";
}

// Paths count from zero into the scene text; text refused as a whole is reported "at /". Depth
// counts every object and array: the 200000 arrays sit inside five enclosing levels, hence 200005.
// Children 65 deep make only 132 JSON levels, so that row passes the limit of 256 and reaches the
// separate limit on objects. 4294967298 is 2^32 + 2 and would read as 2 if cut to 32 bits. The NUL
// row gives its length, 15 + 1 + 7 = 23, so the bytes after the NUL are kept.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneFileErrors,
    ::testing::Values(
        BadScene{"malformed JSON", R"({"objects": [)", "at /", "valid JSON"},
        BadScene{"a number too large to hold", R"({"objects": [{"name": "A", "rect": {"pos": [1e999, 0]}}]})", "at /",
                 "valid JSON"},
        BadScene{"no objects", R"({"things": []})", "/things", "one of objects"},
        BadScene{"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 "/objects/0/components/0/type", "known component type"},
        BadScene{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker", "tocks": 1}]}]})",
                 "/objects/0/components/0/tocks", "a field of ProbeTicker"},
        BadScene{"wrong field type", R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker", "ticks": "x"}]}]})",
                 "/objects/0/components/0/ticks", "an integer"},
        BadScene{"dangling path",
                 R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker", "other": "A/Nowhere"}]}]})",
                 "/objects/0/components/0/other", "existing object path"},
        BadScene{"duplicate sibling", R"({"objects": [{"name": "A"}, {"name": "A"}]})", "/objects/1/name", "unique"},
        BadScene{"missing name", R"({"objects": [{"shown": true}]})", "/objects/0/name", "non-empty name"},
        BadScene{"unknown binding op",
                 R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker"}, {"type": "Button",
                    "onClick": [{"target": "A", "component": "ProbeTicker", "op": "Tock"}]}]}]})",
                 "/objects/0/components/1/onClick/0/op", "an operation of ProbeTicker"},
        BadScene{"binding argument of the wrong kind",
                 R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker"}, {"type": "Button",
                    "onClick": [{"target": "A", "component": "ProbeTicker", "op": "Tick", "arg": 3}]}]}]})",
                 "/onClick/0/arg", "no argument"},
        BadScene{"binding target without the component",
                 R"({"objects": [{"name": "A", "components": [{"type": "Button",
                    "onClick": [{"target": "A", "component": "ProbeTicker", "op": "Tick"}]}]}]})",
                 "/onClick/0/target", "carries a ProbeTicker"},
        BadScene{"missing sprite", R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "no_such_sprite_x"}]}]})",
                 "/objects/0/components/0/sprite", "existing sprite"},
        BadScene{"bad rect key", R"({"objects": [{"name": "A", "rect": {"posx": 1}}]})", "/objects/0/rect/posx", "one of anchor"},
        BadScene{"unknown prefab", R"({"objects": [{"prefab": "Key", "name": "A"}]})", "/objects/0/prefab", "prefab defined"},
        BadScene{"prefab value missing", R"({"prefabs": {"P": {"name": "$n"}}, "objects": [{"prefab": "P"}]})",
                 "/objects/0", "a value for \"$n\""},
        BadScene{"arrays nested 200000 levels deep in a field",
                 R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker", "other": )" + std::string(200000, '[') +
                     std::string(200000, ']') + "}]}]}",
                 "at /", "values nested at most 256 levels deep, not 200005"},
        BadScene{"children nested 50000 levels deep", NestedChildren(50000), "at /", "values nested at most 256 levels deep"},
        BadScene{"children nested 65 levels deep", NestedChildren(65), "/children/0", "objects nested at most 64 deep in children"},
        BadScene{"prefabs starting from prefabs 17 deep",
                 [] {
                   // P0 starts from P1, P1 from P2 and so on to P17, which is plain. That makes 17
                   // steps, one more than the limit of 16.
                   std::string p;
                   for (int i = 0; i < 17; ++i) p += "\"P" + std::to_string(i) + R"(": {"prefab": "P)" + std::to_string(i + 1) + "\"}, ";
                   return R"({"prefabs": {)" + p + R"("P17": {"name": "X"}}, "objects": [{"prefab": "P0"}]})";
                 }(),
                 "/objects/0", "prefabs nested at most 16 deep"},
        BadScene{"prefabs multiplying into a huge tree", MultiplyingPrefabs(6, 10), "/objects/0",
                 "prefabs that expand to at most 100000 values"},
        BadScene{"a NUL byte and garbage after the JSON", std::string("{\"objects\": []}\0garbage", 23), "at /",
                 "valid JSON (a NUL byte at offset 15)"},
        BadScene{"an integer too large for 32 bits",
                 R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker", "ticks": 4294967298}]}]})",
                 "/objects/0/components/0/ticks", "an integer from -2147483648 to 2147483647"},
        BadScene{"a number too large for a float",
                 R"({"objects": [{"name": "A", "components": [{"type": "Image", "color": [1e300, 0, 0, 1]}]}]})",
                 "/objects/0/components/0/color/0", "a number"},
        BadScene{"a scale no screen can use", R"({"objects": [{"name": "A", "rect": {"scale": [1e10, 1e10]}}]})",
                 "/objects/0/rect/scale/0", "a value from -1000 to 1000"},
        BadScene{"a position no screen can use", R"({"objects": [{"name": "A", "rect": {"pos": [0, -3e5]}}]})",
                 "/objects/0/rect/pos/1", "a value from -100000 to 100000"},
        BadScene{"a one-number scale no screen can use", R"({"objects": [{"name": "A", "rect": {"scale": 1e39}}]})",
                 "/objects/0/rect/scale", "a value from -1000 to 1000"}),
    [](const ::testing::TestParamInfo<BadScene>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, and they must be
      // unique, so two rows may not differ in punctuation alone.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(SceneFiles, PlainNestingHasALimitOfItsOwnAbovePrefabNesting) {
  TestEngine t;
  // The deepest tree allowed; the table above has the row with 65 levels that is refused.
  t.Load("Deep", NestedChildren(64));
  // Starts with one name and adds 63, giving a path of 64 parts to the innermost object.
  std::string path = "L";
  for (int i = 1; i < 64; ++i) path += "/L";
  EXPECT_NE(t.engine.Find(path), nullptr) << "64 levels of plain objects load";
}

TEST(SceneFiles, PrefabsExpandWithValuesAndOverrides) {
  TestEngine t;
  // "${k}" is spliced into the surrounding text, while "$n" standing alone is replaced by the
  // value itself, so `ticks` receives an integer and not a string.
  t.Load("S", R"({
    "prefabs": {"Key": {"name": "Key_${k}", "rect": {"size": [10, 10]},
                        "components": [{"type": "ProbeTicker", "ticks": "$n"}],
                        "children": [{"name": "Label"}]}},
    "objects": [
      {"prefab": "Key", "with": {"k": "a", "n": 1}},
      {"prefab": "Key", "with": {"k": "b", "n": 2}, "rect": {"pos": [5, 0]}, "shown": false,
       "components": [{"type": "ProbeTicker", "ticks": 9}], "children": [{"name": "Extra"}]}]})");
  EXPECT_EQ(t.Get<ProbeTicker>("Key_a").ticks, 1);
  // The entry's own component has the same type as the prefab's and overrides its field: 9 wins
  // over the 2 passed as `n`.
  EXPECT_EQ(t.Get<ProbeTicker>("Key_b").ticks, 9);
  EXPECT_FALSE(t.Obj("Key_b").Shown());
  EXPECT_EQ(t.Obj("Key_b").Rect().position, (Vec2{5, 0}));
  // The rect is merged key by key: `pos` comes from the entry, `size` still from the prefab.
  EXPECT_EQ(t.Obj("Key_b").Rect().size, (Vec2{10, 10}));
  // Children are added to those of the prefab and do not replace them.
  EXPECT_NE(t.engine.Find("Key_b/Label"), nullptr);
  EXPECT_NE(t.engine.Find("Key_b/Extra"), nullptr);
}

TEST(SceneFiles, ValuesReadAsTheJsonLibraryReadsThem) {
  TestEngine t;
  // A repeated key counts its last value; escapes are decoded; a number put into a name is
  // written as the library writes it.
  t.Load("S", R"({
    "prefabs": {"P": {"name": "K_${n}", "components": [{"type": "ProbeTicker", "ticks": "$t"}]}},
    "objects": [
      {"name": "Caf\u00e9", "components": [{"type": "ProbeTicker", "ticks": 1, "ticks": 5}]},
      {"prefab": "P", "with": {"n": 2.5, "t": 4}},
      {"prefab": "P", "with": {"n": 18446744073709551615, "t": 3}, "components": [{"type": "ProbeTicker", "ticks": 6}]}]})");
  // In the raw scene text the escape is left for the JSON reader to decode, while here the
  // compiler decodes it; both must end up as the same name.
  EXPECT_EQ(t.Get<ProbeTicker>("Caf\u00e9").ticks, 5);
  EXPECT_EQ(t.Get<ProbeTicker>("K_2.5").ticks, 4);
  // The largest unsigned 64-bit number keeps all its digits in the name, which a detour through a
  // double would lose. `ticks` is 6 because the entry's component overrides the 3 passed as `t`.
  EXPECT_EQ(t.Get<ProbeTicker>("K_18446744073709551615").ticks, 6);
}

// Scene text is read by a reader of our own; it must take and refuse what the JSON library takes
// and refuses, read every value as the library reads it, and refuse with the library's message.
TEST(SceneFiles, TrickyTextsReadAsTheJsonLibraryReadsThem) {
  // The loop writes 40 members over the 25 keys k0 to k24, out of sorted order. k1 to k15 appear
  // twice, for example k15 first with 40 and later with 15, and k0 gets "last" at the end, so a
  // reader that kept the first value would be caught.
  std::string manyKeys = "{";
  for (int i = 40; i > 0; --i) manyKeys += "\"k" + std::to_string(i % 25) + "\": " + std::to_string(i) + ", ";
  manyKeys += "\"k0\": \"last\"}";
  // Many entries come in pairs on either side of a limit: 18446744073709551615 is the last
  // unsigned 64-bit integer and the next number becomes a float; -9223372036854775808 is the last
  // signed one. The byte strings do the same for UTF-8, such as the last code point F4 8F BF BF
  // and the first one beyond it.
  const std::string texts[] = {
      // numbers: unsigned, signed and float as the library splits them, overflow included
      "0", "-0", "-0.0", "0.0", "1e2", "1E+2", "1e-2", "2.5", "-1.5e-300", "1e-400", "4.9e-324", "1.7976931348623157e308",
      "18446744073709551615", "18446744073709551616", "9223372036854775808", "-9223372036854775808",
      "-9223372036854775809", "123456789012345678901234567890", "0.1e1", "1e0400", "1.5e400", "-1e309",
      "1" + std::string(400, '0'), "0.5", "-2.5E+3", "3.14159", "123.456e7", "1.25e-5", "0.1e-22", "1e22", "1e23",
      "9007199254740992e22", "9007199254740993.0", "12345678901234567890.5", "0.30000000000000004", "7e-0022",
      "0e99999", "01", "-", "1.", ".5", "1e", "1e+", "+1", "0x10", "-01", "1.e5", "NaN", "-Infinity",
      // strings: escapes, surrogates, UTF-8 and control characters
      R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u0000")", R"("\u00e9\u20AC\u007f")", R"("\uD83D\uDE00 \udbff\udfff")",
      "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\"", R"("\x")", R"("\u12")", R"("\u12G4")", R"("\uD800")",
      R"("\uD800\u0041")", R"("\uDC00")", R"("\uD800x")", "\"\x01\"", "\"\t\"", "\"abc", "\"\\", "\"\xC0\x80\"",
      "\"\xC1\xBF\"", "\"\xE0\x80\x80\"", "\"\xE0\xA0\x80\"", "\"\xED\xA0\x80\"", "\"\xED\x9F\xBF\"",
      "\"\xF0\x8F\xBF\xBF\"", "\"\xF4\x8F\xBF\xBF\"", "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"", "\"\x80\"",
      "\"\xE2\x82\"", "\"\xE2\x82\x41\"",
      // structure, whitespace, a byte order mark and what may follow the value
      " \t\r\n{ \"a\" : [ 1 , 2 , {} , [] ] } \n", "\xEF\xBB\xBF{}", "\xEF\xBB{}", "\xEF\xBB\xBF", "\f[]", "", " ",
      "[1,]", R"({"a": 1,})", R"({"a" 1})", "{1: 2}", "{'a': 1}", "[1 2]", "tru", "True", "nul", "{} x", "{}{}",
      "[1]]", "[", R"({"a")", R"({"a":)", "\x01[]", "[true, false, null]",
      // a repeated key counts its last value, in objects of few keys and of many
      R"({"b": 1, "a": 2, "b": 3, "": 4, "B": 5})", manyKeys};
  for (const std::string& text : texts) {
    // Printed in quoted form, because several of the texts hold control bytes or broken UTF-8 that
    // would spoil a failure message.
    SCOPED_TRACE(::testing::PrintToString(text));
    // Stays empty when the library refuses the text; `refusal` then holds its message for the
    // comparison further down.
    std::optional<Json> library;
    std::string refusal;
    try {
      library = Json::parse(text);
    } catch (const Json::exception& e) {
      refusal = e.what();
    }
    JsonNode ours;
    // Asserted and not merely expected: the comparison below makes sense only if both readers
    // agree on whether the text is valid. ReadJsonNodes reports a refusal by returning false.
    ASSERT_EQ(ReadJsonNodes(text, ours), library.has_value());
    if (library) {
      EXPECT_TRUE(SameAsLibrary(ours, *library)) << ToJson(ours).dump() << " against " << library->dump();
      // The library-based path is also run on accepted texts, so that both ways of building nodes
      // give the same result.
      EXPECT_TRUE(SameAsLibrary(ReadJsonNodesWithLibrary(text), *library)) << "the reader a refused text goes to";
      continue;
    }
    try {
      // The library refused this text, so the full parse must throw too, whatever scene structure
      // it might have had.
      ParseScene("S", text);
      ADD_FAILURE() << "accepted";
    } catch (const SceneError& e) {
      // Compared as a whole, unlike in the table test: the library's message must appear unchanged
      // between the brackets.
      EXPECT_EQ(std::string(e.what()), "S: at /: expected valid JSON (" + refusal + ")");
    }
  }
  // What the text check refuses, with its own message, our reader leaves to it.
  JsonNode deep;
  // 256 levels are the deepest the reader accepts, and the next line is one over.
  EXPECT_TRUE(ReadJsonNodes(std::string(256, '[') + std::string(256, ']'), deep));
  EXPECT_FALSE(ReadJsonNodes(std::string(257, '[') + std::string(257, ']'), deep));
  // The explicit lengths, 3 here and 5 below, carry the NUL byte into the string. It is refused
  // both after the value and inside a quoted string.
  EXPECT_FALSE(ReadJsonNodes(std::string("[]\0", 3), deep));
  EXPECT_FALSE(ReadJsonNodes(std::string("[\"\0\"]", 5), deep));
}

TEST(SceneFiles, ReferencesResolveForwardAndRelativeAndBindingsFire) {
  TestEngine t;
  // "./Inner" starts at the object that carries the component, "Panel/Inner" at the top of the
  // scene. The button targets "Later" before that object appears in the text, so references can be
  // resolved only once all objects exist.
  t.Load("S", R"({"objects": [
    {"name": "Panel", "components": [{"type": "ProbeTicker", "other": "./Inner"},
                                      {"type": "Button", "onClick": [{"target": "Later", "component": "ProbeTicker", "op": "Tick"}]}],
     "children": [{"name": "Inner"}]},
    {"name": "Later", "components": [{"type": "ProbeTicker", "other": "Panel/Inner"}]}]})");
  EXPECT_EQ(t.Get<ProbeTicker>("Panel").other.Get(), &t.Obj("Panel/Inner"));
  EXPECT_EQ(t.Get<ProbeTicker>("Later").other.Get(), &t.Obj("Panel/Inner"));
  // The click has to reach a component on another object through the binding, which the tick count
  // below shows.
  t.Get<Button>("Panel").Click();
  EXPECT_EQ(t.Get<ProbeTicker>("Later").ticks, 1);
}

TEST(SceneFiles, InspectDumpsEveryFieldWithObjectReferencesAsPathAndShown) {
  TestEngine t;
  t.Load("S", R"({"objects": [{"name": "A", "shown": true, "components": [{"type": "ProbeTicker", "ticks": 3, "other": "B"}]},
                             {"name": "B", "shown": false}]})");
  auto& c = t.Get<ProbeTicker>("A");
  Json fields = c.Type()->Dump(c);
  EXPECT_EQ(fields["ticks"], 3);
  // The reference is dumped as the target's path together with the target's own visibility: B is
  // hidden although A, which holds the reference, is shown.
  EXPECT_EQ(fields["other"], (Json{{"path", "B"}, {"shown", false}}));
}

TEST(SceneFiles, ARefusedLoadDuringPlayKeepsTheCurrentScene) {
  TestEngine t;
  t.engine.AddSceneSource("Bad", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  t.Load("Good", R"({"objects": [{"name": "Keep"}]})");
  // Only requests the load, so the bad text causes no error here; the exception comes out of the
  // next frame.
  t.engine.LoadScene("Bad");
  EXPECT_THROW(t.engine.Frame(), SceneError);
  // The refusal comes before the current scene is given up, so both its objects and its name
  // remain.
  EXPECT_NE(t.engine.Find("Keep"), nullptr);
  EXPECT_EQ(t.engine.SceneName(), "Good");
}

TEST(SceneNames, OnlyNamesOfFilesInsideTheSceneFolderAreLoaded) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "game/scenes");
  std::ofstream(dir.path / "outside.json") << R"({"objects": []})";
  std::ofstream(dir.path / "game/scenes/Music Memory Game.json") << R"({"objects": []})";
  EngineOptions options;
  options.assetsDir = dir.path / "game";
  Engine engine(options);
  // Covers climbing out of the folder, absolute paths, subfolders, the empty name, a leading
  // space, a line break and a letter outside ASCII.
  for (const char* bad : {"../outside", "../../x", "/etc/passwd", "a/b", "", " lead", "x\ny", "..", "Menu\u00e9"})
    EXPECT_THROW(engine.SceneText(bad), SceneError) << bad;
  EXPECT_NO_THROW(engine.SceneText("Music Memory Game")) << "spaces are allowed";
  EXPECT_TRUE(IsSceneName("MusicGameplayPortrait"));
  EXPECT_TRUE(IsSceneName("Coloring Shape"));
  // The letter itself is allowed, as the names above show, so it is the length that is refused.
  EXPECT_FALSE(IsSceneName(std::string(101, 'a')));
  // The same name rule holds for a load requested during play; there the error surfaces in the
  // frame, not in this call.
  engine.LoadScene("../outside");
  EXPECT_THROW(engine.Frame(), SceneError);
}

TEST(SceneFiles, AFileIsReadOncePerProcessAndEveryEntryBuildsFreshObjects) {
  TempDir dir("templates");
  std::filesystem::create_directories(dir / "scenes");
  // Opening the stream cuts the old text, and the unnamed stream closes at the end of the
  // statement, so an engine started afterwards reads the complete new file.
  const auto write = [&](const std::string& text) { std::ofstream(dir / "scenes/Room.json") << text; };
  write(R"({"objects": [{"name": "A", "components": [{"type": "ProbeTicker", "ticks": 2, "other": "B"}]},
                        {"name": "B", "shown": false}]})");
  EngineOptions options;
  options.assetsDir = dir.path;
  // `options` holds this shared pointer through the whole test, so the parsed scene outlives the
  // first engine and is handed to the second.
  options.sceneTemplates = std::make_shared<SceneTemplates>();
  {
    TestEngine first(options);
    first.engine.LoadSceneNow("Room");
    // Changes the built object only. If objects shared state with the template, the second engine
    // would read 9 instead of 2.
    first.Get<ProbeTicker>("A").ticks = 9;
  }
  // The file changes after the first read: engines that share the templates keep what was read.
  write(R"({"objects": [{"name": "Changed"}]})");
  TestEngine t(options);
  // The first entry guards against changes made in the other engine, the second against the 7
  // written at the end of this loop.
  for (int entry = 0; entry < 2; ++entry) {
    t.engine.LoadSceneNow("Room");
    auto& ticker = t.Get<ProbeTicker>("A");
    EXPECT_EQ(ticker.ticks, 2) << "entry " << entry;
    // The reference must point at the B of this engine's current entry, not at an object built for
    // an earlier one.
    EXPECT_EQ(ticker.other.Get(), t.engine.Find("B")) << "entry " << entry;
    EXPECT_EQ(t.engine.Find("Changed"), nullptr);
    ticker.ticks = 7;
  }
  // An engine of its own reads the file as it is now.
  options.sceneTemplates = nullptr;
  TestEngine fresh(options);
  fresh.engine.LoadSceneNow("Room");
  EXPECT_NE(fresh.engine.Find("Changed"), nullptr);
}

TEST(SceneFiles, ASourceRegisteredAgainReplacesItsParsedScene) {
  TestEngine t;
  t.Load("S", R"({"objects": [{"name": "Old"}]})");
  // Same name, new text: if the parsed form of the first text were reused, "Old" would appear
  // again.
  t.Load("S", R"({"objects": [{"name": "New"}]})");
  EXPECT_EQ(t.engine.Find("Old"), nullptr);
  EXPECT_NE(t.engine.Find("New"), nullptr);
}

TEST(SceneFiles, ANameTakenAtTheTopIsRefusedWhenTheSceneIsBuiltUnderARootThatHasIt) {
  TestEngine t;
  // The text is valid by itself and parses; the clash exists only with the child already under
  // `root`, so it can be found no earlier than in BuildScene.
  const auto scene = ParseScene("Top", R"({"objects": [{"name": "Here"}]})");
  SceneObject root(t.engine, "", nullptr, false);
  root.CreateChild("Here");
  try {
    BuildScene(t.engine, *scene, root);
    FAIL() << "a second \"Here\" was built";
  } catch (const SceneError& e) {
    // The building step knows the scene's name and the entry's place in the text, so its error
    // reads like one found while parsing.
    EXPECT_NE(std::string(e.what()).find("Top: at /objects/0/name"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tb::testing
