// The tinyband runner: opens the game on its first scene, in a window or headless, optionally
// driven by a script and writing a trace. Exit status: 0 done, 2 bad input, 1 internal error.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "ads/ad_deployment_settings.h"
#include "platform/backend.h"
#include "app/grownups_settings.h"
#include "platform/data_folder.h"
#include "platform/engine.h"
#include "platform/json_text.h"
#include "platform/forget_device.h"
#include "platform/frame_stats.h"
#include "platform/headless/monkey.h"
#include "platform/headless/script.h"
#include "platform/headless/virtual_audio_device.h"
#include "platform/media/audio_output.h"
#include "platform/media/audio_recorder.h"
#include "platform/media/audio_renderer.h"
#include "platform/media/wav_writer.h"
#include "platform/registry.h"
#include "platform/run_loop.h"
#include "platform/scene_file.h"
#include "platform/sdk/sim_ad_network.h"
#include "platform/ui/rect_math.h"

namespace {

namespace fs = std::filesystem;
using tb::Engine;
using tb::EngineOptions;

constexpr int kBadInput = 2;
constexpr int kInternal = 1;

struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

fs::path DefaultAssets() {
  // An installed runner finds its assets beside it; a build tree uses the source tree's.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "share/tinyband/assets"})
      if (fs::exists(p / "game.json", ec)) return p;
  }
  return TINYBAND_SOURCE_ASSETS;
}

fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "tinyband";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/tinyband";
  return fs::current_path() / "tinyband-data";
}

std::string FirstScene(const fs::path& assets) {
  const fs::path file = assets / "game.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BadInput("no game manifest " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j;
  try {
    j = tb::ParseJsonText(text.str());
  } catch (const tb::JsonTextError& e) {
    throw tb::SceneError(file.string(), "", e.what());
  }
  if (!j.is_object() || !j.contains("firstScene") || !j["firstScene"].is_string())
    throw tb::SceneError(file.string(), "/firstScene", "the name of the first scene");
  return j["firstScene"].get<std::string>();
}

// Builds every scene of the game once and checks the first one and the shipped ad settings, so
// that bad content is refused before anything is written. The parsed scenes are kept in
// `templates` for the game.
void CheckContent(const fs::path& assets, const std::string& first,
                  const std::shared_ptr<tb::SceneTemplates>& templates) {
  EngineOptions o;
  o.assetsDir = assets;
  o.sceneTemplates = templates;
  Engine scratch(o);
  if (!fs::is_regular_file(assets / "scenes" / (first + ".json")))
    throw tb::SceneError((assets / "game.json").string(), "/firstScene",
                         "a scene of " + (assets / "scenes").string() + ", not \"" + first + "\"");
  tb::CheckShippedAdSettings(assets);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(assets / "scenes", ec)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    tb::SceneObject root(scratch, "", nullptr, false);
    tb::BuildScene(scratch, *scratch.Scene(name), root);
  }
  if (ec) throw BadInput("no scene folder " + (assets / "scenes").string());
}

// Each object's rect is laid out on a screen of the given size, as the game would place it.
void DescribeScene(const fs::path& assets, const std::string& name, std::pair<int, int> screen) {
  EngineOptions o;
  o.assetsDir = assets;
  std::tie(o.screenWidth, o.screenHeight) = screen;
  Engine scratch(o);
  tb::SceneObject root(scratch, "", nullptr, false);
  tb::BuildScene(scratch, name + ".json", scratch.SceneText(name), root);
  auto visit = [](const tb::SceneObject& obj, const std::string& prefix, auto& self) -> void {
    const std::string path = prefix.empty() ? obj.Name() : prefix + "/" + obj.Name();
    nlohmann::json types = nlohmann::json::array();
    for (const auto& c : obj.Components()) types.push_back(c->TypeName());
    const tb::ScreenBox box = tb::ScreenBounds(obj);
    auto px = [](float v) { return std::round(v * 100.0f) / 100.0f; };
    std::cout << nlohmann::json{{"path", path},
                                {"shown", obj.Shown()},
                                {"components", types},
                                {"screenRect", {px(box.x), px(box.y), px(box.w), px(box.h)}}}
                     .dump()
              << "\n";
    for (const auto& child : obj.Children()) self(*child, path, self);
  };
  for (const auto& child : root.Children()) visit(*child, "", visit);
}

void EnsurePrivateDataDir(const fs::path& dir) {
  if (std::string why = tb::PrepareDataFolder(dir); !why.empty()) throw BadInput(why);
}

// --forget: the player's data of the data folder goes; the next start is a fresh install.
int Forget(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir, ec))) {
    std::cout << "tinyband: nothing to forget in " << dir.string() << "\n";
    return 0;
  }
  // Refused like a data folder to play in: never delete through a planted link.
  EnsurePrivateDataDir(dir);
  std::string problem;
  const std::vector<std::string> removed = tb::ForgetDataFolder(dir, &problem);
  if (!problem.empty()) throw std::runtime_error(problem);
  std::cout << "tinyband: this device was forgotten: " << removed.size() << " entries deleted from " << dir.string()
            << "\n";
  return 0;
}

void EnsureWritableDir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) throw BadInput("the data folder " + dir.string() + " cannot be created");
  if (::access(dir.c_str(), W_OK | X_OK) != 0) throw BadInput("the data folder " + dir.string() + " is not writable");
}

// Scripts, scenes, options and files named on the command line: the caller's mistake, status 2.
bool IsBadInput(const std::exception& e) {
  return dynamic_cast<const BadInput*>(&e) || dynamic_cast<const tb::ScriptError*>(&e) ||
         dynamic_cast<const tb::SceneError*>(&e) || dynamic_cast<const std::invalid_argument*>(&e);
}

// A window, or headless: with the offscreen renderer when the run takes screenshots and this
// build has one; a headless run without screenshots starts no graphics at all.
std::unique_ptr<tb::Backend> OpenBackend(Engine& engine, bool headless, bool screenshotsAsked) {
  // A module that is there and cannot be loaded is a broken installation, not bad input.
  std::string broken;
  if (!headless) {
    std::unique_ptr<tb::Backend> window = tb::MakeBackend("window", &broken);
    if (!window && !broken.empty()) throw std::runtime_error("the window backend cannot be loaded (" + broken + ")");
    if (!window) throw BadInput("this build has no window backend; run with --headless");
    if (!window->Open(engine)) throw BadInput("cannot open a window (" + window->Error() + "); try --headless");
    return window;
  }
  if (std::unique_ptr<tb::Backend> offscreen = screenshotsAsked ? tb::MakeBackend("offscreen", &broken) : nullptr) {
    if (offscreen->Open(engine)) return offscreen;
    throw BadInput("cannot draw screenshots (" + offscreen->Error() + ")");
  }
  if (!broken.empty()) throw std::runtime_error("the screenshot renderer cannot be loaded (" + broken + ")");
  std::unique_ptr<tb::Backend> plain = tb::MakeBackend("headless");
  plain->Open(engine);
  return plain;
}

int Run(int argc, char** argv) {
  // Whatever the game writes (the player's data, traces, screenshots) is the user's alone: files
  // are made 0600 and folders 0700, whatever the caller's mask.
  ::umask(077);
  CLI::App app{"Tiny Band: a music game for young children"};
  app.set_version_flag("--version", std::string("tinyband ") + TINYBAND_VERSION);
  bool headless = false;
  bool offline = false;
  bool verbose = false;
  bool traceText = false;
  bool forget = false;
  std::string scriptFile, traceFile, dataDir, screen, screenshotDir, describe, assetsDir, adsSettings, audioOut, frameStatsFile;
  std::optional<uint64_t> seed;
  std::optional<double> until;
  std::optional<uint64_t> monkey;
  app.add_flag("--headless", headless, "Run without a window, as fast as possible, on the virtual clock");
  app.add_option("--script", scriptFile, "JSON script of timed steps to play")->check(CLI::ExistingFile);
  app.add_option("--trace", traceFile, "Write a JSON-lines trace of what happens to FILE");
  app.add_option("--data-dir", dataDir, "Folder for preferences and SDK files");
  app.add_option("--screen", screen, "Screen size WIDTHxHEIGHT in pixels (default 540x960)");
  app.add_option("--seed", seed, "Random seed");
  app.add_flag("--offline", offline, "Start with the internet unreachable");
  app.add_option("--until", until, "Stop after this many game seconds")->check(CLI::PositiveNumber);
  app.add_option("--screenshot-dir", screenshotDir, "Folder for screenshots of the script");
  app.add_option("--audio-out", audioOut, "Write the game's mix to FILE.wav (44,100 Hz, 16-bit, stereo PCM)");
  app.add_option("--frame-stats", frameStatsFile,
                 "At the end, write what the frames cost to FILE (JSON): the main thread's CPU and wall time per "
                 "frame (max, 99th percentile, median), at scene changes too, and the slowest frames");
  app.add_option("--describe-scene", describe, "Print a scene's objects as JSON lines, with their screen rectangles at --screen, and exit");
  app.add_flag("--verbose", verbose, "Print every log line");
  app.add_flag("--trace-text", traceText, "Write what is typed into text fields to the trace (only its length by default)");
  app.add_option("--ads-settings", adsSettings, "This device's ad deployment settings (JSON), over the shipped ones")
      ->check(CLI::ExistingFile);
  app.add_flag("--forget", forget,
               "Delete this device's preferences, analytics and attribution records, install ids, songs and "
               "pictures from the data folder, then exit");
  app.add_option("--monkey", monkey,
                 "Play N seeded random pointer events (headless), checking the engine after every frame")
      ->check(CLI::PositiveNumber);
  app.add_option("--assets-dir", assetsDir, "Game assets folder (default: the one beside the runner)")
      ->check(CLI::ExistingDirectory);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kBadInput;
  }

  try {
    if (forget) {
      if (dataDir.empty() && headless) throw BadInput("--forget with --headless needs --data-dir");
      return Forget(dataDir.empty() ? DefaultDataDir() : fs::path(dataDir));
    }
    const fs::path assets = assetsDir.empty() ? DefaultAssets() : fs::path(assetsDir);
    if (!describe.empty()) {
      EngineOptions defaults;
      DescribeScene(assets, describe,
                    screen.empty() ? std::pair{defaults.screenWidth, defaults.screenHeight} : tb::ParseScreenSize(screen));
      return 0;
    }
    if (monkey && !headless) throw BadInput("--monkey plays headless; add --headless");
    if (monkey && !scriptFile.empty()) throw BadInput("--monkey plays by itself; leave out --script");
    if (monkey && !frameStatsFile.empty()) throw BadInput("--frame-stats measures the run loop, which --monkey does not use");
    std::optional<tb::Script> script;
    if (!scriptFile.empty()) script = tb::LoadScriptFile(scriptFile);
    EngineOptions options;
    options.assetsDir = assets;
    if (script && script->screen) std::tie(options.screenWidth, options.screenHeight) = *script->screen;
    if (!screen.empty()) std::tie(options.screenWidth, options.screenHeight) = tb::ParseScreenSize(screen);
    if (script && script->seed) options.seed = *script->seed;
    if (seed) options.seed = *seed;
    // A window is a real device: unless a seed is asked for, each launch draws its own, so the
    // picture, the balloon grid and the ads of one launch are not those of every launch.
    const bool freshSeed = !headless && !seed && !(script && script->seed);
    if (freshSeed) options.seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    // A window is a real device: its internet check really asks the internet.
    options.simulateInternet = headless;
    // A window's frames never wait on the disk; a headless run writes where it is asked, so that
    // its trace is the same every time.
    options.writerThread = !headless;
    options.online = !offline && !(script && script->online && !*script->online);
    const std::string first = FirstScene(assets);
    options.sceneTemplates = std::make_shared<tb::SceneTemplates>();
    CheckContent(assets, first, options.sceneTemplates);
    // A headless run keeps its files in memory unless it is given a data folder.
    if (!dataDir.empty()) options.dataDir = dataDir;
    else if (!headless) options.dataDir = DefaultDataDir();
    if (!options.dataDir.empty()) EnsurePrivateDataDir(options.dataDir);
    if (!adsSettings.empty()) options.deploymentSettingsFile = adsSettings;
    if (!screenshotDir.empty()) EnsureWritableDir(screenshotDir);

    Engine engine(options);
    engine.Log().SetEcho(verbose, !headless || verbose);
    // `--seed` with this number plays the launch again.
    if (freshSeed) engine.Log().Info("seed " + std::to_string(options.seed));
    engine.Trace().RecordTypedText(traceText);
    // Opened now, so that a path that cannot be written stops the run before it starts.
    std::ofstream frameStatsOut;
    std::optional<tb::FrameStats> frameStats;
    if (!frameStatsFile.empty()) {
      frameStatsOut.open(frameStatsFile, std::ios::binary | std::ios::trunc);
      if (!frameStatsOut) throw BadInput("the frame statistics file " + frameStatsFile + " cannot be written");
      frameStats.emplace();
    }
    tb::WavWriter wav;
    if (!audioOut.empty() && !wav.Open(audioOut))
      throw BadInput("the audio file " + audioOut + " cannot be written (" + wav.Error() + ")");
    if (!traceFile.empty() && !engine.Trace().Open(traceFile)) throw BadInput("the trace file " + traceFile + " cannot be written");
    if (script) {
      for (const auto& [key, value] : script->prefs) engine.Prefs().SetInt(key, value);
    }

    const bool screenshotsAsked =
        !screenshotDir.empty() ||
        (script && std::any_of(script->steps.begin(), script->steps.end(),
                               [](const tb::ScriptStep& step) { return step.action == "screenshot"; }));
    std::unique_ptr<tb::Backend> backend = OpenBackend(engine, headless, screenshotsAsked);
    tb::RunLoop loop(engine, *backend);
    // The mix goes to the file as a sound device is given it: a window's device records its own
    // buffers; without one (headless) the mix is rendered on the wall clock after every frame.
    auto toFile = [&wav](const int16_t* stereo, int64_t frames) { wav.Write(stereo, frames); };
    std::optional<tb::AudioRecorder> recorder;
    std::optional<tb::VirtualAudioDevice> virtualAudio;
    // The device stops handing buffers to the recorder before the recorder goes, however the run ends.
    struct Listening {
      tb::AudioOutput* device = nullptr;
      void Stop() {
        if (device) device->SetListener(nullptr);
        device = nullptr;
      }
      ~Listening() { Stop(); }
    } listening;
    if (wav.IsOpen()) {
      recorder.emplace(tb::kOutputRate, 4.0);
      tb::AudioOutput* device = backend->Audio();
      if (device && device->SetListener([&recorder](const int16_t* s, int n) { recorder->Push(s, n); })) {
        listening.device = device;
      } else {
        recorder.reset();
        virtualAudio.emplace(engine, [&wav](const int16_t* s, int n) { wav.Write(s, n); });
      }
    }
    auto pumpAudio = [&] {
      if (virtualAudio) virtualAudio->Pump();
      if (recorder && !recorder->Drain(toFile)) engine.Log().Warning("the audio recording fell behind and lost samples");
    };
    if (script && !script->ads.is_null()) tb::ConfigureSimAdNetwork(engine, script->ads);
    std::optional<tb::ScriptRunner> runner;
    if (script) {
      runner.emplace(engine, *script);
      runner->centerOf = [](const tb::SceneObject& o) { return tb::ScreenCenter(o); };
      runner->screenshotDir = screenshotDir.empty() ? fs::path(".") : fs::path(screenshotDir);
      if (backend->CanScreenshot())
        runner->screenshot = [&backend](const fs::path& file) { return backend->Screenshot(file); };
    }
    // Before each frame the samples of the one before are written.
    loop.beforeFrame = [&runner, &pumpAudio] {
      pumpAudio();
      return !runner || runner->RunDue();
    };
    loop.stopAt = until ? *until : (script ? script->LastStepTime() + 5.0 : (headless ? 30.0 : 1e12));
    if (frameStats) loop.frameStats = &*frameStats;

    // The grown-ups' sound settings hold from the first sound on.
    tb::ApplyGrownUpsAudio();
    engine.LoadSceneNow(first);
    std::optional<tb::MonkeyReport> report;
    if (monkey) {
      report = tb::Monkey(engine, options.seed).Run(*monkey, until ? *until : 1e300, pumpAudio);
      engine.Prefs().Flush();
    } else {
      loop.Run();
    }
    listening.Stop();
    pumpAudio();
    if (frameStats) {
      frameStatsOut << frameStats->Summary().dump(1) << "\n";
      if (!frameStatsOut.flush()) throw std::runtime_error("the frame statistics file " + frameStatsFile + " was not written whole");
    }
    if (wav.IsOpen() && !wav.Close()) throw std::runtime_error("the audio file " + audioOut + " was not written whole (" + wav.Error() + ")");
    if (report) {
      std::cout << report->Summary() << std::endl;
      if (!report->failure.empty()) {
        std::cerr << "tinyband: monkey: " << report->failure << "\n";
        return kInternal;
      }
    }
    return 0;
  } catch (const std::exception& e) {
    if (IsBadInput(e)) {
      std::cerr << "tinyband: " << e.what() << "\n";
      return kBadInput;
    }
    std::cerr << "tinyband: internal error: " << e.what() << "\n";
    return kInternal;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
#ifdef __EMSCRIPTEN__
  // A page keeps its runtime after main; a run that failed must say so to the page, not just stop.
  if (status != 0) emscripten_force_exit(status);
#endif
  return status;
}
