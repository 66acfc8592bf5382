/*
 * Runs the built binary as a child process and judges it from outside, by exit status, by what it
 * prints and by the files it leaves in a temporary folder. Two tables of refused input each share
 * one test body, which joins a case to a common command line and looks for status 2 and a message.
 * Several other tests play a game through, then read the JSON-lines trace back and filter it by
 * kind to check what happened and when.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "runner_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;

// A line's kind is told by which key it has, not by a value. Matches are copied in trace order, so
// front() is the earliest one, and the result outlives a trace passed as a temporary.
std::vector<nlohmann::json> Of(const std::vector<nlohmann::json>& trace, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (const auto& l : trace)
    if (l.contains(kind)) out.push_back(l);
  return out;
}

TEST(Runner, PrintsItsVersion) {
  RunResult r = RunTinyband({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("tinyband"), std::string::npos);
}

// One refused command line. The args go after the options shared by all cases, and the message is
// only a part of the expected output, so the words around it may change.
struct BadRun {
  const char* what;
  std::vector<std::string> args;
  std::string script;  // written to script.json when set
  const char* message;
  // Refused before the game starts, so that no trace is written.
  bool beforeRunning = true;
};

class RunnerBadInput : public ::testing::TestWithParam<BadRun> {};

TEST_P(RunnerBadInput, StopsWithStatusTwoAndAMessage) {
  const BadRun& c = GetParam();
  TempDir dir("bad");
  // A trace is asked for in each case, so that its absence afterwards shows the run was refused
  // before the game started, and not merely that no trace was wanted.
  std::vector<std::string> args = {"--headless", "--assets-dir", kFixture, "--trace", (dir / "trace.jsonl").string()};
  if (!c.script.empty()) {
    WriteFile(dir / "script.json", c.script);
    args.push_back("--script");
    args.push_back((dir / "script.json").string());
  }
  args.insert(args.end(), c.args.begin(), c.args.end());
  RunResult r = RunTinyband(args);
  EXPECT_EQ(r.status, 2) << c.what << ": " << r.output;
  EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": " << r.output;
  // A case that fails only when its step comes due, such as the tap on a missing object at 0.5 s,
  // may already have opened the trace, so nothing is claimed about the file there.
  if (c.beforeRunning) {
    EXPECT_FALSE(fs::exists(dir / "trace.jsonl")) << c.what << ": nothing is written";
  }
}

// Several values are chosen to pass a limit. 4294967298 is 2^32 + 2 and would become a plausible 2
// if cut to 32 bits; 18446744073709551615 is 2^64 - 1 and would become -1. 1e999 is beyond the
// range of a double. The NUL case gives its length, 15, since a plain C string would end at the
// NUL: 13 characters of script, the NUL at offset 13 and one more brace.
INSTANTIATE_TEST_SUITE_P(
    Table, RunnerBadInput,
    ::testing::Values(
        BadRun{"unknown option", {"--frobnicate"}, "", "frobnicate"},
        BadRun{"bad screen size", {"--screen", "12"}, "", "WIDTHxHEIGHT"},
        BadRun{"unwritable data folder", {"--data-dir", "/proc/tinyband-no"}, "", "data folder"},
        BadRun{"malformed script", {}, "{\"steps\": [", "valid JSON"},
        BadRun{"a number too large to hold", {}, R"({"steps": [{"at": 1e999, "quit": true}]})", "valid JSON"},
        BadRun{"two actions in a step", {}, R"({"steps": [{"at": 1, "tap": [1, 1], "quit": true}]})", "exactly one action"},
        BadRun{"step without time", {}, R"({"steps": [{"tap": [1, 1]}]})", "/steps/0/at"},
        BadRun{"unknown top-level key", {}, R"({"stepz": []})", "/stepz"},
        BadRun{"missing object", {}, R"({"steps": [{"at": 0.5, "tap": "Canvas/Nope"}]})", "Canvas/Nope", false},
        BadRun{"missing operation", {}, R"({"steps": [{"at": 0.5, "call": {"component": "AudioSource", "op": "Sing"}}]})",
               "Sing"},
        BadRun{"missing component", {}, R"({"steps": [{"at": 0.5, "inspect": {"component": "Nothing"}}]})", "Nothing"},
        BadRun{"screenshot path escaping its folder", {}, R"({"steps": [{"at": 0.5, "screenshot": "../x.png"}]})",
               "plain file name"},
        BadRun{"a call argument too large for 32 bits", {},
               R"({"steps": [{"at": 0.5, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection",
                   "arg": 4294967298}}]})",
               "script: at /steps/0/call/arg: expected an integer"},
        BadRun{"a preference too large for 32 bits", {}, R"({"prefs": {"ConsentAd": 18446744073709551615}})",
               "script: at /prefs/ConsentAd: expected a 32-bit integer"},
        BadRun{"a bad ad setting", {}, R"({"ads": {"fillRate": 1.5}, "steps": [{"at": 1, "quit": true}]})",
               "script: at /ads/fillRate: expected a number from 0 up to 1, not 1.5"},
        BadRun{"an unknown ad setting", {}, R"({"ads": {"fillRat": 1}})", "script: at /ads/fillRat: expected a setting"},
        BadRun{"a script nested too deep", {}, R"({"ads": )" + std::string(300, '[') + std::string(300, ']') + "}",
               "script: at /: expected values nested at most 256 levels deep"},
        BadRun{"a monkey with a script", {"--monkey", "10"}, R"({"steps": []})", "--monkey plays by itself"},
        BadRun{"a monkey with frame statistics", {"--monkey", "10", "--frame-stats", "stats.json"}, "", "--frame-stats"},
        BadRun{"an unwritable frame statistics file", {"--frame-stats", "/proc/tinyband-no/stats.json"}, "",
               "the frame statistics file"},
        BadRun{"a NUL byte after the script", {}, std::string("{\"steps\": []}\0{", 15), "a NUL byte at offset 13"}),
    [](const ::testing::TestParamInfo<BadRun>& info) {
      // GoogleTest accepts only letters, digits and underscores here and needs each name to be
      // unique, so "step without time" becomes "step_without_time". Two descriptions that differ
      // only in punctuation would collide.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// One broken file laid over a good game folder. Each part of the message must appear in the
// output, which leaves the words between the parts free.
struct BadContent {
  const char* what;
  const char* file;  // inside the game folder
  std::string text;
  std::vector<const char*> message;
};

class RunnerBadContent : public ::testing::TestWithParam<BadContent> {};

TEST_P(RunnerBadContent, IsRefusedWithStatusTwoBeforeAnythingIsWritten) {
  const BadContent& c = GetParam();
  TempDir dir("badcontent");
  // The case writes over a file of the game, so it works on a copy and the shared fixture stays
  // whole for the other tests.
  fs::copy(kFixture, dir / "assets", fs::copy_options::recursive);
  WriteFile(dir / "assets" / c.file, c.text);
  RunResult r = RunTinyband({"--headless", "--assets-dir", (dir / "assets").string(), "--data-dir", (dir / "data").string(),
                             "--trace", (dir / "trace.jsonl").string()});
  EXPECT_EQ(r.status, 2) << c.what << ": " << r.output;
  for (const char* part : c.message) EXPECT_NE(r.output.find(part), std::string::npos) << c.what << ": " << r.output;
  EXPECT_FALSE(fs::exists(dir / "trace.jsonl")) << c.what;
  EXPECT_FALSE(fs::exists(dir / "data/prefs.json")) << c.what;
}

// The deep scene has balanced brackets, so its depth is what must be refused; at 200000 levels, a
// reader that recursed for each one could exhaust the stack before it reported anything.
INSTANTIATE_TEST_SUITE_P(
    Table, RunnerBadContent,
    ::testing::Values(
        BadContent{"an unknown component", "scenes/Next.json",
                   R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                   {"Next.json", "/objects/0/components/0/type"}},
        BadContent{"a scene nested 200000 levels deep", "scenes/Next.json",
                   R"({"objects": [{"name": "X", "children": )" + std::string(200000, '[') + std::string(200000, ']') + "}]}",
                   {"Next.json: at /: expected values nested at most 256 levels deep"}},
        BadContent{"a first scene that does not exist", "game.json", R"({"firstScene": "Nowhere"})",
                   {"game.json: at /firstScene: expected a scene of", "not \"Nowhere\""}},
        BadContent{"a truncated shipped ads.json", "ads.json", R"({"SdkKey": "abc)", {"ads.json: at /: expected valid JSON"}},
        BadContent{"a shipped ads.json with a bad unit id", "ads.json", R"({"BannerUnitId": "XYZ"})",
                   {"ads.json: at /BannerUnitId: expected 16 lowercase hexadecimal digits"}}),
    [](const ::testing::TestParamInfo<BadContent>& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Runner, ACorruptPreferenceFileIsReportedOnStandardErrorAndInTheTrace) {
  TempDir dir("corruptprefs");
  fs::create_directories(dir / "data");
  // The file is valid JSON: 2^64 - 1 fits an unsigned 64-bit number but not the 32 bits of a
  // preference. The run must report it and carry on, unlike the same value in a script, which
  // stops the run with status 2.
  WriteFile(dir / "data/prefs.json", R"({"ConsentAd": 18446744073709551615})");
  RunResult r = RunTinyband({"--headless", "--assets-dir", kFixture, "--data-dir", (dir / "data").string(), "--trace",
                             (dir / "trace.jsonl").string(), "--until", "1"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("[error] the preference file"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\"ConsentAd\" is not a 32-bit integer"), std::string::npos) << r.output;
  const auto logs = Of(ReadTrace(dir / "trace.jsonl"), "log");
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.front()["level"], "error");
  EXPECT_NE(logs.front()["log"].get<std::string>().find("moved to prefs.json.corrupt-"), std::string::npos);
  EXPECT_EQ(logs.front()["t"], 0);
}

// The dynamic loader's own account (glibc's LD_DEBUG) of every file the run loaded.
RunResult RunTellingLoadedFiles(const std::vector<std::string>& args) {
  ::setenv("LD_DEBUG", "files", 1);
  // The child inherits the variable, and the loader writes its report to standard error, which
  // RunProgram merges into the output. The variable is cleared afterwards, so that later runs from
  // this process print no loader lines.
  RunResult r = RunTinyband(args);
  ::unsetenv("LD_DEBUG");
  return r;
}

// Whether a file whose name holds `name` was loaded, by path or by name.
bool Loaded(const RunResult& r, const std::string& name) {
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("file=");
    if (at == std::string::npos) continue;
    // The name starts 5 characters after the match, past "file=", and ends at the next space, so
    // "file=libc.so.6 [0]" gives "libc.so.6" and a name later on the line cannot match. With no
    // space the count is huge and substr stops at the end of the line.
    const std::string file = line.substr(at + 5, line.find(' ', at) - at - 5);
    if (file.find(name) != std::string::npos) return true;
  }
  return false;
}

TEST(Runner, AHeadlessRunLoadsTheGraphicsAndNetworkLibrariesOnlyWhenItNeedsThem) {
  TempDir dir("modules");
  RunResult plain = RunTellingLoadedFiles({"--headless", "--assets-dir", kFixture, "--until", "1"});
  ASSERT_EQ(plain.status, 0) << plain.output;
  // A control for the loop below: if the loader reported nothing, the checks that a library is
  // absent would pass without proving anything.
  ASSERT_TRUE(Loaded(plain, "libc.so")) << "the loader tells what it loads: " << plain.output;
  for (const char* library : {"tinyband_sdl", "libSDL2", "libX11", "tinyband_http", "libcurl"})
    EXPECT_FALSE(Loaded(plain, library)) << library << " was loaded";

  // A request to this machine is really made (the handler checks at 4 s): the transport comes with it.
  fs::create_directories(dir / "game/scenes");
  fs::copy(kFixture, dir / "game", fs::copy_options::recursive | fs::copy_options::skip_existing);
  // Written after the copy, so it replaces the fixture's Start scene with one that holds only the
  // analytics handler. The run below has no --offline, and --until 6 leaves two seconds after the
  // check at 4 s.
  WriteFile(dir / "game/scenes/Start.json", R"({"objects": [{"name": "Analytics", "components": [
    {"type": "AnalyticsHandler", "checkUrl": "http://127.0.0.1:9/", "checkConnectTimeout": 1, "checkTimeout": 1}]}]})");
  RunResult online = RunTellingLoadedFiles({"--headless", "--assets-dir", (dir / "game").string(), "--until", "6",
                                            "--trace", (dir / "trace.jsonl").string()});
  ASSERT_EQ(online.status, 0) << online.output;
  EXPECT_TRUE(Loaded(online, "libcurl")) << online.output;
  EXPECT_FALSE(Loaded(online, "libSDL2"));
  for (const auto& line : Of(ReadTrace(dir / "trace.jsonl"), "http"))
    EXPECT_EQ(line.dump().find("no HTTP transport"), std::string::npos) << line.dump();

#ifdef TINYBAND_HAS_SDL
  WriteFile(dir / "script.json", R"({"steps": [{"at": 0.5, "screenshot": "shot.png"}]})");
  RunResult shot = RunTellingLoadedFiles({"--headless", "--assets-dir", kFixture, "--script",
                                          (dir / "script.json").string(), "--screenshot-dir", dir.path.string()});
  ASSERT_EQ(shot.status, 0) << shot.output;
  EXPECT_TRUE(Loaded(shot, "libSDL2")) << shot.output;
  EXPECT_TRUE(fs::exists(dir / "shot.png"));

  // A runner copied without its modules says so instead of running without screenshots.
  fs::copy_file(TINYBAND_BINARY, dir / "tinyband");
  // RunProgram takes the path of the copy, where RunTinyband would start the built binary. The
  // status is 1, not the 2 of the bad-input tables. shot.png is left from the run above, so its
  // presence would prove nothing here.
  RunResult alone = RunProgram((dir / "tinyband").string(), {"--headless", "--assets-dir", kFixture, "--script",
                                                             (dir / "script.json").string(), "--screenshot-dir",
                                                             dir.path.string()});
  EXPECT_EQ(alone.status, 1) << alone.output;
  EXPECT_NE(alone.output.find("the screenshot renderer cannot be loaded"), std::string::npos) << alone.output;
#endif
}

TEST(Runner, AScriptDrivesTheGameHeadlessAndTheTraceShowsEachStep) {
  TempDir dir("script");
  // The slider set at 2.0 is inspected at 2.5, once the change has taken effect, and the tap at
  // 9.0 comes after the quit, so it must not be played.
  WriteFile(dir / "script.json", R"({
    "screen": "540x960", "prefs": {"Seen": 4},
    "steps": [
      {"at": 1.0, "tap": "Canvas/Button"},
      {"at": 2.0, "slider": {"object": "Canvas/Slider", "value": 0.25}},
      {"at": 2.5, "inspect": {"component": "Slider"}},
      {"at": 3.0, "screenshot": "start.png"},
      {"at": 4.0, "quit": true},
      {"at": 9.0, "tap": "Canvas/Button"}]})");
  RunResult r = RunTinyband({"--headless", "--assets-dir", kFixture, "--script", (dir / "script.json").string(), "--trace",
                             (dir / "trace.jsonl").string(), "--screenshot-dir", dir.path.string(), "--data-dir",
                             (dir / "data").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  auto trace = ReadTrace(dir / "trace.jsonl");
  ASSERT_FALSE(trace.empty());
  ASSERT_FALSE(Of(trace, "scene").empty());
  EXPECT_EQ(Of(trace, "scene").front()["scene"], "Start");
  auto audio = Of(trace, "audio");
  ASSERT_FALSE(audio.empty());
  EXPECT_EQ(audio.front()["audio"], "Counter");
  EXPECT_EQ(audio.front()["state"], "playing");
  // One frame at 60 per second is about 0.017 s, so a tap begun at 1.0 gives 1.017, and the
  // tolerance allows about one frame either way.
  EXPECT_NEAR(audio.front()["t"].get<double>(), 1.017, 0.02) << "the tap lands on release, one frame later";
  auto inspect = Of(trace, "inspect");
  ASSERT_EQ(inspect.size(), 1u);
  EXPECT_FLOAT_EQ(inspect[0]["fields"]["value"].get<float>(), 0.25f);
  EXPECT_TRUE(fs::exists(dir / "start.png"));
  // The quit is due at 4.0, so 4.1 leaves six frames of slack and still lies far before the last
  // tap.
  EXPECT_LT(trace.back()["t"].get<double>(), 4.1) << "quit stops the run";
  std::ifstream prefs(dir / "data/prefs.json");
  ASSERT_TRUE(prefs.good());
  EXPECT_EQ(nlohmann::json::parse(prefs)["Seen"], 4);
}

// Frame statistics only watch: the trace is the same byte for byte, and the file counts every
// frame and every scene the trace shows loaded.
TEST(Runner, FrameStatisticsCountEveryFrameAndSceneAndLeaveTheTraceAsItWas) {
  TempDir dir("frame-stats");
  WriteFile(dir / "script.json", R"({"prefs": {"ConsentAd": 1}, "steps": [
    {"at": 14, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 1}},
    {"at": 20, "call": {"component": "MusicMainMenuHandler", "op": "PortraitResolution"}}]})");
  // Both runs share the script, the seed and --offline, and differ only in the trace name and the
  // statistics option, so a difference between the traces points to the statistics.
  auto run = [&](const std::string& name, bool stats) {
    std::vector<std::string> args = {"--headless", "--offline", "--seed", "5", "--until", "26", "--script", (dir / "script.json").string(),
                                     "--trace", (dir / (name + ".jsonl")).string()};
    if (stats) args.insert(args.end(), {"--frame-stats", (dir / "stats.json").string()});
    return RunTinyband(args);
  };
  const RunResult plain = run("plain", false), measured = run("measured", true);
  ASSERT_EQ(plain.status, 0) << plain.output;
  ASSERT_EQ(measured.status, 0) << measured.output;
  EXPECT_EQ(ReadAll(dir / "plain.jsonl"), ReadAll(dir / "measured.jsonl"));
  std::ifstream in(dir / "stats.json");
  ASSERT_TRUE(in.good());
  const nlohmann::json stats = nlohmann::json::parse(in);
  EXPECT_EQ(stats["frames"], 26 * 60) << "offline, no full-screen ad holds the game clock";
  const auto scenes = Of(ReadTrace(dir / "plain.jsonl"), "scene");
  // Asks for at least three scenes first, so that the equal counts on the next line compare a run
  // that did change scene.
  EXPECT_GE(scenes.size(), 3u);
  EXPECT_EQ(stats["sceneChanges"], scenes.size());
  ASSERT_FALSE(stats["slowestCpu"].empty());
  for (const auto& f : stats["slowestCpu"])
    EXPECT_TRUE(std::any_of(scenes.begin(), scenes.end(), [&](const nlohmann::json& l) { return l["scene"] == f["scene"]; }))
        << f.dump();
}

TEST(Runner, DescribesASceneAsJsonLines) {
  RunResult r = RunTinyband({"--assets-dir", kFixture, "--describe-scene", "Start"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(R"("path":"Canvas/Button")"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(R"("components":["Image","Button"])"), std::string::npos) << r.output;
}

TEST(Runner, DescribesEachObjectsScreenRectangleAtTheScreenSizeAsked) {
  struct Case {
    const char* screen;
    std::vector<float> button;  // x, y, w, h in pixels
  };
  // The fixture's canvas is laid out for 540x960: twice the screen is twice every rect.
  for (const Case& c : {Case{"540x960", {170, 420, 200, 120}}, Case{"1080x1920", {340, 840, 400, 240}}}) {
    SCOPED_TRACE(c.screen);
    RunResult r = RunTinyband({"--assets-dir", kFixture, "--describe-scene", "Start", "--screen", c.screen});
    ASSERT_EQ(r.status, 0) << r.output;
    bool found = false;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
      // Each printed line must parse: standard error is merged in, so a stray warning on either
      // stream makes parse throw and fails the test.
      const nlohmann::json j = nlohmann::json::parse(line);
      // The lookup is on a const object, where a missing key is not allowed, so every line must
      // carry a path.
      if (j["path"] != "Canvas/Button") continue;
      found = true;
      // Compared exactly, since doubling the canvas gives whole numbers: x 170 becomes 340 and
      // width 200 becomes 400.
      EXPECT_EQ(j["screenRect"].get<std::vector<float>>(), c.button);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace tb::testing
