/*
 * Turns script text into a Script and plays it against an engine. ParseScript checks each setting
 * and step as it reads, looking component and operation names up in the global Registry, so types
 * must be registered before a script is parsed. Scene objects are looked up only when a step runs,
 * because they depend on the scene at that moment. RunDue dispatches the steps whose time has come
 * through Run, then feeds the pointer gestures those steps queued into the engine's events. Both
 * phases report failure by throwing ScriptError.
 */
#include "platform/headless/script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine.h"
#include "platform/json_text.h"
#include "platform/registry.h"
#include "platform/sdk/sim_ad_network.h"
#include "platform/ui/slider.h"

namespace tb {

namespace {

using Json = nlohmann::json;

// The location is a slash path such as /steps/2/drag/from, built up by the callers. Because this
// never returns, callers can use a value right after its check without an else branch.
[[noreturn]] void Bad(const std::string& where, const std::string& expected) {
  throw ScriptError("script: at " + where + ": expected " + expected);
}

// Exactly one of path and pixels is filled in the result, and an empty path is refused. Resolve
// relies on this when it treats a point without pixels as a path.
ScriptPoint ReadPoint(const Json& j, const std::string& where) {
  ScriptPoint p;
  if (j.is_string()) {
    p.path = j.get<std::string>();
    if (p.path.empty()) Bad(where, "an object path");
  } else if (j.is_array() && j.size() == 2 && FloatOf(j[0]) && FloatOf(j[1])) {
    p.pixels = Vec2{*FloatOf(j[0]), *FloatOf(j[1])};
  } else {
    Bad(where, "an object path or [x, y] in pixels");
  }
  return p;
}

// An absent optional key gives an empty string, while a key that is present but empty is refused.
// Later code can therefore read an empty result as "not given", as FindTarget does with the object
// name.
std::string Str(const Json& step, const char* key, const std::string& where, bool required) {
  if (!step.contains(key)) {
    if (required) Bad(where + "/" + key, "a string");
    return {};
  }
  if (!step[key].is_string() || step[key].get<std::string>().empty()) Bad(where + "/" + key, "a non-empty string");
  return step[key].get<std::string>();
}

// An action added here also needs a branch in ParseScript to check its value and one in Run to
// perform it; quit is the exception, being handled in RunDue.
const std::set<std::string> kActions = {"tap", "drag", "call", "slider", "online", "screenshot", "inspect", "quit"};

}  // namespace

std::pair<int, int> ParseScreenSize(const std::string& text) {
  const size_t x = text.find('x');
  int w = 0, h = 0;
  // stoi throws on text without digits and on overflow, so both end in the same message as a
  // missing x. The size limits are tested after the try block and keep their own message.
  try {
    if (x == std::string::npos) throw std::invalid_argument("no x");
    size_t used = 0;
    w = std::stoi(text.substr(0, x), &used);
    // stoi stops quietly at the first character it can't use, so the count it consumed must match
    // the whole part. For "540x960" x is 3 and used is 3; for "540px960" x is 4 but used is 3,
    // which is refused.
    if (used != x) throw std::invalid_argument("trailing");
    std::string rest = text.substr(x + 1);
    h = std::stoi(rest, &used);
    if (used != rest.size()) throw std::invalid_argument("trailing");
  } catch (const std::exception&) {
    throw ScriptError("screen size \"" + text + "\": expected WIDTHxHEIGHT in pixels, such as 540x960");
  }
  if (w < 64 || h < 64 || w > 8192 || h > 8192)
    throw ScriptError("screen size \"" + text + "\": expected each side from 64 to 8192 pixels");
  return {w, h};
}

Script ParseScript(const std::string& text) {
  Json j;
  try {
    j = ParseJsonText(text);
  } catch (const JsonTextError& e) {
    Bad("/", e.what());
  }
  if (!j.is_object()) Bad("/", "an object with steps");
  Script s;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const Json& v = it.value();
    if (k == "screen") {
      if (!v.is_string()) Bad("/screen", "\"WIDTHxHEIGHT\"");
      s.screen = ParseScreenSize(v.get<std::string>());
    } else if (k == "seed") {
      // Negative and fractional numbers have other JSON number types, so this one test refuses
      // both -1 and 1.5.
      if (!v.is_number_unsigned()) Bad("/seed", "a non-negative integer");
      s.seed = v.get<uint64_t>();
    } else if (k == "online") {
      if (!v.is_boolean()) Bad("/online", "true or false");
      s.online = v.get<bool>();
    } else if (k == "prefs") {
      if (!v.is_object()) Bad("/prefs", "an object of integer preferences");
      for (auto p = v.begin(); p != v.end(); ++p) {
        const auto n = Int32Of(p.value());
        if (!n) Bad("/prefs/" + p.key(), "a 32-bit integer");
        s.prefs.emplace_back(p.key(), *n);
      }
    } else if (k == "ads") {
      if (!v.is_object()) Bad("/ads", "an object of ad network settings");
      // Checked here, so that a bad setting stops the run before anything is written.
      try {
        ParseSimAdSettings(v);
      } catch (const SimAdSettingsError& e) {
        // The error's path is relative to the ads object. Its root "/" is dropped so that the
        // message says /ads and not /ads/.
        Bad("/ads" + (e.path == "/" ? "" : e.path), e.expected);
      }
      s.ads = v;
    } else if (k == "steps") {
      if (!v.is_array()) Bad("/steps", "a list of steps");
      for (size_t i = 0; i < v.size(); ++i) {
        const std::string where = "/steps/" + std::to_string(i);
        const Json& st = v[i];
        if (!st.is_object()) Bad(where, "a step object");
        ScriptStep step;
        // Recorded before the sort below, so run-time messages still give the step's position in
        // the file.
        step.index = i;
        // The order matters: the value is read as a double only once the key is known to exist and
        // to hold a number.
        if (!st.contains("at") || !st["at"].is_number() || st["at"].get<double>() < 0 || !std::isfinite(st["at"].get<double>()))
          Bad(where + "/at", "a time in game seconds, 0 or more");
        step.at = st["at"].get<double>();
        for (auto f = st.begin(); f != st.end(); ++f) {
          if (f.key() == "at") continue;
          if (kActions.count(f.key())) {
            // Keys are visited in sorted order, so a step with both tap and drag is reported as
            // "not both drag and tap", whatever their order in the file.
            if (!step.action.empty()) Bad(where, "exactly one action, not both " + step.action + " and " + f.key());
            step.action = f.key();
          }
        }
        if (step.action.empty()) Bad(where, "one action: tap, drag, call, slider, online, screenshot, inspect or quit");
        const Json& a = st[step.action];
        std::set<std::string> allowed = {"at", step.action};
        if (step.action == "tap") {
          step.from = ReadPoint(a, where + "/tap");
        } else if (step.action == "drag") {
          if (!a.is_object()) Bad(where + "/drag", "{\"from\", \"to\", \"seconds\"}");
          for (auto f = a.begin(); f != a.end(); ++f)
            if (f.key() != "from" && f.key() != "to" && f.key() != "seconds") Bad(where + "/drag/" + f.key(), "from, to or seconds");
          if (!a.contains("from") || !a.contains("to")) Bad(where + "/drag", "both from and to");
          step.from = ReadPoint(a["from"], where + "/drag/from");
          step.to = ReadPoint(a["to"], where + "/drag/to");
          // Without this key the step keeps the default duration from ScriptStep, 0.3 seconds.
          if (a.contains("seconds")) {
            if (!a["seconds"].is_number() || a["seconds"].get<double>() < 0 || a["seconds"].get<double>() > 60)
              Bad(where + "/drag/seconds", "a duration from 0 to 60 seconds");
            step.seconds = a["seconds"].get<double>();
          }
        } else if (step.action == "call" || step.action == "inspect") {
          if (!a.is_object()) Bad(where + "/" + step.action, "{\"component\", \"object\"?, ...}");
          for (auto f = a.begin(); f != a.end(); ++f) {
            // Only call may carry op and arg; an inspect step with an op is refused at a path such
            // as /steps/0/inspect/op.
            const bool ok = f.key() == "component" || f.key() == "object" ||
                            (step.action == "call" && (f.key() == "op" || f.key() == "arg"));
            if (!ok) Bad(where + "/" + step.action + "/" + f.key(), step.action == "call" ? "component, object, op or arg" : "component or object");
          }
          step.component = Str(a, "component", where + "/" + step.action, true);
          step.object = Str(a, "object", where + "/" + step.action, false);
          const TypeDesc* type = Registry::Global().Find(step.component);
          if (!type) Bad(where + "/" + step.action + "/component", "a component type, not \"" + step.component + "\"");
          if (step.action == "call") {
            step.op = Str(a, "op", where + "/call", true);
            // A missing argument becomes null, and the conversion below decides whether the
            // operation's argument kind accepts that.
            step.arg = a.value("arg", Json(nullptr));
            const OpDesc* op = type->FindOp(step.op);
            if (!op) Bad(where + "/call/op", "an operation of " + step.component + ", not \"" + step.op + "\"");
            // The conversion is only a test here. The raw JSON stays in the step and Run converts
            // it again for the component it finds.
            if (!ArgFromJson(op->arg, step.arg))
              Bad(where + "/call/arg", std::string(ArgKindName(op->arg)) + " for " + step.component + "." + step.op +
                                           (op->arg == ArgKind::Int ? " (from -2147483648 to 2147483647)" : ""));
          }
        } else if (step.action == "slider") {
          // Requiring a value that FloatOf can read is what lets Run dereference the same
          // conversion without a test.
          if (!a.is_object() || !a.contains("object") || !a.contains("value") || !FloatOf(a["value"]))
            Bad(where + "/slider", "{\"object\": path, \"value\": number}");
          step.object = Str(a, "object", where + "/slider", true);
          step.arg = a["value"];
        } else if (step.action == "online") {
          if (!a.is_boolean()) Bad(where + "/online", "true or false");
          step.arg = a;
        } else if (step.action == "screenshot") {
          if (!a.is_string()) Bad(where + "/screenshot", "a file name");
          step.file = a.get<std::string>();
          const std::filesystem::path f(step.file);
          // A name such as "shots/a.png" is refused for its parent path. "." and ".." have no
          // parent path, so they are compared by name.
          if (step.file.empty() || f.is_absolute() || f.has_parent_path() || step.file == ".." || step.file == ".")
            Bad(where + "/screenshot", "a plain file name (it is written to the screenshot folder)");
        } else if (step.action == "quit") {
          if (!a.is_boolean() && !a.is_null() && !(a.is_object() && a.empty())) Bad(where + "/quit", "true");
        }
        s.steps.push_back(std::move(step));
      }
    } else if (k != "comment") {
      Bad("/" + k, "one of screen, seed, online, prefs, ads, steps, comment");
    }
  }
  // RunDue walks the list once from the front and LastStepTime reads its end, so both need
  // ascending times. Stability keeps file order among equal times: steps at 2, 1, 1 run as indexes
  // 1, 2, 0.
  std::stable_sort(s.steps.begin(), s.steps.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return s;
}

// Parse errors are thrown again with the file name in front, since ParseScript sees only the text.
Script LoadScriptFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ScriptError("script " + file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return ParseScript(ss.str());
  } catch (const ScriptError& e) {
    throw ScriptError(file.string() + ": " + e.what());
  }
}

// The runner owns the script but keeps only a reference to the engine, which must outlive it.
ScriptRunner::ScriptRunner(Engine& engine, Script script)
    : engine_(engine), script_(std::move(script)), pointer_(engine.FrameSeconds()) {}

bool ScriptRunner::RunDue() {
  const double now = engine_.FrameTime();
  // The tolerance absorbs rounding: 0.1 added ten times gives 0.9999999999999999, and a step at
  // 1.0 still counts as due then. One call can run several steps. The index moves on before the
  // step runs, so a step that throws is not repeated.
  while (next_ < script_.steps.size() && script_.steps[next_].at <= now + 1e-9) {
    const ScriptStep& step = script_.steps[next_++];
    // Leaves at once, so later steps due in the same frame do not run and the pointer is not fed.
    if (step.action == "quit") return false;
    Run(step);
  }
  // Fed after the loop so that gestures started by this call's steps are already queued.
  pointer_.Feed(engine_.Events(), engine_.FrameTime());
  return true;
}

Vec2 ScriptRunner::Resolve(const ScriptPoint& point, const ScriptStep& step) {
  if (point.pixels) return *point.pixels;
  SceneObject* o = engine_.Find(point.path);
  if (!o || !o->ActiveInHierarchy())
    throw ScriptError("step " + std::to_string(step.index) + " (" + step.action + " at " + std::to_string(step.at) +
                      " s): no active object \"" + point.path + "\" in scene \"" + engine_.SceneName() + "\"");
  // Calling an empty std::function would throw bad_function_call, so this gives a script message
  // instead. Pixel points have returned earlier and need no locator.
  if (!centerOf) throw ScriptError("step " + std::to_string(step.index) + ": objects cannot be located on screen");
  return centerOf(*o);
}

namespace {

// With an object name, the first matching component on that object is taken, without an activity
// check. Without one, exactly one active match must exist. The result is never null, since each
// failure throws.
Component* FindTarget(Engine& engine, const ScriptStep& step) {
  const std::string where = "step " + std::to_string(step.index) + " (" + step.action + " at " + std::to_string(step.at) + " s)";
  const TypeDesc* type = Registry::Global().Find(step.component);
  if (!type) throw ScriptError(where + ": no component type \"" + step.component + "\"");
  std::vector<Component*> found;
  // The lambda takes itself as a parameter because it cannot name itself to recurse. An inactive
  // object ends the search of its whole subtree.
  auto collect = [&](SceneObject& o, auto& self) -> void {
    if (!o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components())
      if (type->isInstance(*c)) found.push_back(c.get());
    for (const auto& child : o.Children()) self(*child, self);
  };
  if (!step.object.empty()) {
    SceneObject* o = engine.Find(step.object);
    if (!o) throw ScriptError(where + ": no object \"" + step.object + "\" in scene \"" + engine.SceneName() + "\"");
    for (const auto& c : o->Components())
      if (type->isInstance(*c)) return c.get();
    throw ScriptError(where + ": object \"" + step.object + "\" has no " + step.component);
  }
  // Both trees add to one list, so a match in the scene and another under the persistent root
  // count as two and the step must name its object.
  collect(engine.SceneRoot(), collect);
  collect(engine.PersistentRoot(), collect);
  if (found.empty())
    throw ScriptError(where + ": no active " + step.component + " in scene \"" + engine.SceneName() + "\"");
  if (found.size() > 1)
    throw ScriptError(where + ": " + std::to_string(found.size()) + " active " + step.component +
                      " components; name the object");
  return found.front();
}

}  // namespace

void ScriptRunner::Run(const ScriptStep& step) {
  const std::string where = "step " + std::to_string(step.index) + " (" + step.action + " at " + std::to_string(step.at) + " s)";
  const double now = engine_.FrameTime();
  if (step.action == "tap") {
    pointer_.Tap(now, Resolve(step.from, step));
  } else if (step.action == "drag") {
    // Both ends are resolved when the drag starts, so the gesture does not follow an object that
    // moves during it.
    pointer_.Drag(now, Resolve(step.from, step), Resolve(step.to, step), step.seconds);
  } else if (step.action == "call") {
    Component* c = FindTarget(engine_, step);
    // The lookup uses the found component's own type, which may be null, and not the type named in
    // the script. The operation and its argument are therefore checked again despite the checks at
    // parse time.
    const OpDesc* op = c->Type() ? c->Type()->FindOp(step.op) : nullptr;
    if (!op) throw ScriptError(where + ": " + step.component + " has no operation \"" + step.op + "\"");
    auto arg = ArgFromJson(op->arg, step.arg);
    if (!arg) throw ScriptError(where + ": " + step.component + "." + step.op + " takes " + ArgKindName(op->arg));
    CallOpGuarded(*c, step.op, *arg);
  } else if (step.action == "slider") {
    SceneObject* o = engine_.Find(step.object);
    Slider* s = o ? o->GetComponent<Slider>() : nullptr;
    if (!s) throw ScriptError(where + ": no slider on \"" + step.object + "\"");
    const float v = *FloatOf(step.arg);
    engine_.Guard(s, "SetValue", [s, v] { s->SetValue(v); });
  } else if (step.action == "online") {
    engine_.Net().SetReachable(step.arg.get<bool>());
  } else if (step.action == "inspect") {
    Component* c = FindTarget(engine_, step);
    engine_.Trace().Write({{"inspect", step.component},
                           {"object", c->Object().Path()},
                           {"fields", c->Type() ? c->Type()->Dump(*c) : Json::object()}});
  } else if (step.action == "screenshot") {
    const auto file = screenshotDir / step.file;
    if (!screenshot) throw ScriptError(where + ": screenshots need the SDL renderer, which this build lacks");
    if (!screenshot(file)) throw ScriptError(where + ": the screenshot " + file.string() + " could not be written");
    // Traced only after the write succeeded, with the name from the script and not the folder.
    engine_.Trace().Write({{"screenshot", step.file}});
  }
}

}  // namespace tb
