#include "platform/scene_file.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <unordered_set>

#include "platform/engine.h"
#include "platform/json_text.h"
#include "platform/registry.h"

namespace tb {

SceneError::SceneError(const std::string& file, const std::string& jsonPath, const std::string& expected)
    : std::runtime_error(file + ": at " + (jsonPath.empty() ? "/" : jsonPath) + ": expected " + expected) {}

namespace {

using Json = nlohmann::json;

constexpr int kMaxPrefabDepth = 16;
// Children inside children; every walk over the tree (activation, drawing, paths) recurses this deep.
constexpr int kMaxObjectDepth = 64;
// Prefabs copied into prefabs can multiply a small file into a huge tree: bound what expansion makes.
constexpr size_t kMaxExpandedValues = 100'000;

// What one file's expansion has made so far.
struct Expansion {
  const Json& prefabs;
  const std::string& file;
  size_t values = 0;
};

[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& expected) {
  throw SceneError(file, path, expected);
}

// The text's nesting is bounded, so this recursion is too.
size_t ValueCount(const Json& value) {
  size_t n = 1;
  if (value.is_structured())
    for (const auto& v : value) n += ValueCount(v);
  return n;
}

Json Substitute(const Json& value, const Json& vars, Expansion& x, const std::string& path) {
  const std::string& file = x.file;
  if (++x.values > kMaxExpandedValues)
    Fail(file, path, "prefabs that expand to at most " + std::to_string(kMaxExpandedValues) + " values");
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    if (s.size() > 1 && s[0] == '$' && s[1] != '{') {
      std::string name = s.substr(1);
      if (!vars.contains(name)) Fail(file, path, "a value for \"$" + name + "\" in the prefab's \"with\"");
      x.values += ValueCount(vars[name]);
      if (x.values > kMaxExpandedValues)
        Fail(file, path, "prefabs that expand to at most " + std::to_string(kMaxExpandedValues) + " values");
      return vars[name];
    }
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
      size_t open = s.find("${", i);
      if (open == std::string::npos) {
        out += s.substr(i);
        break;
      }
      size_t close = s.find('}', open);
      if (close == std::string::npos) {
        out += s.substr(i);
        break;
      }
      out += s.substr(i, open - i);
      std::string name = s.substr(open + 2, close - open - 2);
      if (!vars.contains(name)) Fail(file, path, "a value for \"${" + name + "}\" in the prefab's \"with\"");
      const Json& v = vars[name];
      const std::string piece = v.is_string() ? v.get<std::string>() : v.dump();
      // Long strings count for their length: a value repeated in many strings is copied as often.
      x.values += piece.size() / 64;
      if (x.values > kMaxExpandedValues)
        Fail(file, path, "prefabs that expand to at most " + std::to_string(kMaxExpandedValues) + " values");
      out += piece;
      i = close + 1;
    }
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (size_t i = 0; i < value.size(); ++i) out.push_back(Substitute(value[i], vars, x, path));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = Substitute(it.value(), vars, x, path);
    return out;
  }
  return value;
}

void MergeObject(Json& base, const Json& over, const std::string& file, const std::string& path);

void MergeComponents(Json& base, const Json& over, const std::string& file, const std::string& path) {
  if (!over.is_array()) Fail(file, path, "a list of components");
  if (!base.is_array()) base = Json::array();
  for (size_t i = 0; i < over.size(); ++i) {
    const Json& c = over[i];
    if (!c.is_object() || !c.contains("type")) Fail(file, path + "/" + std::to_string(i), "a component with a \"type\"");
    bool merged = false;
    for (auto& b : base) {
      if (b.is_object() && b.value("type", Json()) == c["type"]) {
        for (auto it = c.begin(); it != c.end(); ++it) b[it.key()] = it.value();
        merged = true;
        break;
      }
    }
    if (!merged) base.push_back(c);
  }
}

void MergeChildren(Json& base, const Json& over, const std::string& file, const std::string& path) {
  if (!over.is_array()) Fail(file, path, "a list of children");
  if (!base.is_array()) base = Json::array();
  for (size_t i = 0; i < over.size(); ++i) {
    const Json& c = over[i];
    bool merged = false;
    if (c.is_object() && c.contains("name") && !c.contains("prefab")) {
      for (auto& b : base) {
        if (b.is_object() && b.value("name", Json()) == c["name"]) {
          MergeObject(b, c, file, path + "/" + std::to_string(i));
          merged = true;
          break;
        }
      }
    }
    if (!merged) base.push_back(c);
  }
}

void MergeObject(Json& base, const Json& over, const std::string& file, const std::string& path) {
  for (auto it = over.begin(); it != over.end(); ++it) {
    const std::string& key = it.key();
    if (key == "prefab" || key == "with") continue;
    if (key == "rect" && it.value().is_object() && base.contains("rect") && base["rect"].is_object()) {
      for (auto r = it.value().begin(); r != it.value().end(); ++r) base["rect"][r.key()] = r.value();
    } else if (key == "components") {
      MergeComponents(base["components"], it.value(), file, path + "/components");
    } else if (key == "children") {
      MergeChildren(base["children"], it.value(), file, path + "/children");
    } else {
      base[key] = it.value();
    }
  }
}

// Expands prefab uses in place; objects without a prefab are not copied. `prefabDepth` counts the
// prefab uses above and around this object, `objectDepth` its ancestors.
void ExpandObject(Json& obj, Expansion& x, const std::string& path, int prefabDepth, int objectDepth) {
  const std::string& file = x.file;
  if (!obj.is_object()) Fail(file, path, "an object");
  if (objectDepth >= kMaxObjectDepth)
    Fail(file, path, "objects nested at most " + std::to_string(kMaxObjectDepth) + " deep in children");
  if (obj.contains("prefab")) {
    if (prefabDepth >= kMaxPrefabDepth)
      Fail(file, path, "prefabs nested at most " + std::to_string(kMaxPrefabDepth) + " deep");
    const Json& name = obj["prefab"];
    if (!name.is_string()) Fail(file, path + "/prefab", "a prefab name");
    if (!x.prefabs.contains(name.get<std::string>()))
      Fail(file, path + "/prefab", "a prefab defined under \"prefabs\", not \"" + name.get<std::string>() + "\"");
    Json vars = obj.value("with", Json::object());
    if (!vars.is_object()) Fail(file, path + "/with", "an object of prefab values");
    Json result = Substitute(x.prefabs[name.get<std::string>()], vars, x, path);
    if (!result.is_object()) Fail(file, path + "/prefab", "a prefab that is an object");
    ++prefabDepth;
    // A prefab may itself start from another prefab.
    if (result.contains("prefab")) ExpandObject(result, x, path, prefabDepth, objectDepth);
    MergeObject(result, obj, file, path);
    obj = std::move(result);
  }
  if (obj.contains("children")) {
    Json& children = obj["children"];
    if (!children.is_array()) Fail(file, path + "/children", "a list of objects");
    for (size_t i = 0; i < children.size(); ++i)
      ExpandObject(children[i], x, path + "/children/" + std::to_string(i), prefabDepth, objectDepth + 1);
  }
}

// Structural errors are found while a template is made, so only field values can fail later.
class TemplateContext : public LoadContext {
 public:
  explicit TemplateContext(const std::string& file) : file_(file) {}
  [[noreturn]] void Fail(const std::string& jsonPath, const std::string& expected) override {
    throw SceneError(file_, jsonPath, expected);
  }
  void DeferObject(const std::string&, const std::string&, std::function<void(SceneObject&)>) override {
    assert(false && "a rect holds no object paths");
  }
  AssetStore& Assets() override {
    assert(false && "a rect holds no assets");
    std::abort();
  }

 private:
  const std::string& file_;
};

// Transform values beyond these fit no screen, and multiplied down a tree they would overflow
// the painter's pixel arithmetic.
constexpr float kMaxRectUnits = 100000.0f;
constexpr float kMaxRectScale = 1000.0f;
constexpr float kMaxRectTurn = 36000.0f;

// Every component of `v` within +-limit; the message gives the limit.
template <size_t N>
void CheckRange(const float (&v)[N], float limit, LoadContext& ctx, const std::string& p) {
  for (size_t i = 0; i < N; ++i)
    if (!(std::fabs(v[i]) <= limit))
      ctx.Fail(N == 1 ? p : p + "/" + std::to_string(i),
               "a value from -" + std::to_string(static_cast<int>(limit)) + " to " + std::to_string(static_cast<int>(limit)));
}

Vec2 ReadVec2(const Json& j, LoadContext& ctx, const std::string& p, bool allowScalar, float limit) {
  Vec2 v;
  if (allowScalar && j.is_number()) {
    const float c[1] = {FloatOf(j).value_or(INFINITY)};
    CheckRange(c, limit, ctx, p);
    return {c[0], c[0]};
  }
  FieldTraits<Vec2>::Load(v, j, ctx, p);
  const float c[2] = {v.x, v.y};
  CheckRange(c, limit, ctx, p);
  return v;
}

void ReadRect(RectData& r, const Json& j, LoadContext& ctx, const std::string& p) {
  if (!j.is_object()) ctx.Fail(p, "a rect object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const std::string kp = p + "/" + k;
    if (k == "anchor") r.anchor = ReadVec2(it.value(), ctx, kp, false, kMaxRectScale);
    else if (k == "pos") r.position = ReadVec2(it.value(), ctx, kp, false, kMaxRectUnits);
    else if (k == "size") r.size = ReadVec2(it.value(), ctx, kp, false, kMaxRectUnits);
    else if (k == "pivot") r.pivot = ReadVec2(it.value(), ctx, kp, false, kMaxRectScale);
    else if (k == "scale") r.scale = ReadVec2(it.value(), ctx, kp, true, kMaxRectScale);
    else if (k == "rotation") {
      if (it.value().is_number()) {
        const float c[1] = {FloatOf(it.value()).value_or(INFINITY)};
        CheckRange(c, kMaxRectTurn, ctx, kp);
        r.rotation = {0, 0, c[0]};
      } else {
        FieldTraits<Vec3>::Load(r.rotation, it.value(), ctx, kp);
        const float c[3] = {r.rotation.x, r.rotation.y, r.rotation.z};
        CheckRange(c, kMaxRectTurn, ctx, kp);
      }
    } else if (k == "stretch") {
      if (!it.value().is_boolean()) ctx.Fail(kp, "true or false");
      r.stretch = it.value().get<bool>();
    } else {
      ctx.Fail(kp, "one of anchor, pos, size, pivot, rotation, scale, stretch");
    }
  }
}

std::string FieldList(const TypeDesc& d) {
  std::string out;
  for (const auto& f : d.fields) out += (out.empty() ? "" : ", ") + f.name;
  return out.empty() ? "no fields" : out;
}

// Takes the values out of `j`, which is left in a moved-from state.
void MakeObject(Json& j, SceneTemplate::Object& o, TemplateContext& ctx, const std::string& p,
                std::unordered_set<std::string>* siblings) {
  if (!j.is_object()) ctx.Fail(p, "an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "name" && k != "shown" && k != "rect" && k != "components" && k != "children" && k != "comment")
      ctx.Fail(p + "/" + k, "one of name, shown, rect, components, children, prefab, with");
  }
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get_ref<const std::string&>().empty())
    ctx.Fail(p + "/name", "a non-empty name");
  o.name = std::move(j["name"].get_ref<std::string&>());
  if (o.name.find('/') != std::string::npos || o.name == "." || o.name == ".." || o.name == "~")
    ctx.Fail(p + "/name", "a name without \"/\" that is not \".\", \"..\" or \"~\"");
  // Names at the top are checked against the root's objects when the scene is built.
  if (siblings && !siblings->insert(o.name).second)
    ctx.Fail(p + "/name", "a name unique among its siblings, \"" + o.name + "\" is taken");
  o.jsonPath = p;
  if (j.contains("shown")) {
    if (!j["shown"].is_boolean()) ctx.Fail(p + "/shown", "true or false");
    o.shown = j["shown"].get<bool>();
  }
  if (j.contains("rect")) {
    o.hasRect = true;
    ReadRect(o.rect, j["rect"], ctx, p + "/rect");
  }
  if (j.contains("components")) {
    Json& comps = j["components"];
    if (!comps.is_array()) ctx.Fail(p + "/components", "a list of components");
    std::set<std::string> seen;
    o.components.reserve(comps.size());
    for (size_t i = 0; i < comps.size(); ++i) {
      const std::string cp = p + "/components/" + std::to_string(i);
      Json& c = comps[i];
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        ctx.Fail(cp, "a component {\"type\": ..., fields...}");
      const std::string& type = c["type"].get_ref<const std::string&>();
      const TypeDesc* desc = Registry::Global().Find(type);
      if (!desc) ctx.Fail(cp + "/type", "a known component type, not \"" + type + "\"");
      if (!seen.insert(type).second) ctx.Fail(cp + "/type", "one " + type + " per object");
      SceneTemplate::Component& tc = o.components.emplace_back();
      tc.type = desc;
      for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& k = it.key();
        if (k == "type" || k == "comment") continue;
        if (k == "enabled") {
          if (!it.value().is_boolean()) ctx.Fail(cp + "/enabled", "true or false");
          tc.enabled = it.value().get<bool>();
          continue;
        }
        const FieldDesc* f = desc->FindField(k);
        if (!f) ctx.Fail(cp + "/" + k, "a field of " + type + " (" + FieldList(*desc) + ")");
        tc.fields.push_back({f, std::move(it.value()), cp + "/" + k});
      }
    }
  }
  if (j.contains("children")) {
    Json& children = j["children"];
    if (!children.is_array()) ctx.Fail(p + "/children", "a list of objects");
    std::unordered_set<std::string> names;
    o.children.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i)
      MakeObject(children[i], o.children[i], ctx, p + "/children/" + std::to_string(i), &names);
  }
}

class SceneLoadContext : public LoadContext {
 public:
  SceneLoadContext(Engine& engine, const std::string& file, SceneObject& root)
      : engine_(engine), file_(file), root_(root) {}

  [[noreturn]] void Fail(const std::string& jsonPath, const std::string& expected) override {
    throw SceneError(file_, jsonPath, expected);
  }
  void DeferObject(const std::string& jsonPath, const std::string& objectPath,
                   std::function<void(SceneObject&)> assign) override {
    deferred_.push_back({jsonPath, objectPath, current_, std::move(assign)});
  }
  AssetStore& Assets() override { return engine_.Assets(); }

  void SetCurrent(SceneObject* o) { current_ = o; }
  void ResolveAll() {
    for (auto& d : deferred_) {
      SceneObject* target = nullptr;
      if (d.objectPath.starts_with("./") || d.objectPath.starts_with("../") || d.objectPath == ".")
        target = d.from ? d.from->Find(d.objectPath) : nullptr;
      else if (d.objectPath.starts_with("~/"))
        target = engine_.PersistentRoot().Find(d.objectPath.substr(2));
      else
        target = root_.Find(d.objectPath);
      if (!target || target == &root_) Fail(d.jsonPath, "an existing object path, not \"" + d.objectPath + "\"");
      d.assign(*target);
    }
  }

 private:
  struct Deferred {
    std::string jsonPath;
    std::string objectPath;
    SceneObject* from;
    std::function<void(SceneObject&)> assign;
  };
  Engine& engine_;
  const std::string& file_;
  SceneObject& root_;
  SceneObject* current_ = nullptr;
  std::vector<Deferred> deferred_;
};

void BuildObject(const SceneTemplate::Object& t, SceneObject& parent, SceneLoadContext& ctx) {
  SceneObject& o = parent.CreateChild(t.name, t.shown);
  if (t.hasRect) o.Rect() = t.rect;
  for (const SceneTemplate::Component& tc : t.components) {
    Component& comp = o.Attach(tc.type->create());
    ctx.SetCurrent(&o);
    if (tc.enabled) comp.SetEnabled(*tc.enabled);
    for (const SceneTemplate::Field& f : tc.fields) f.desc->load(comp, f.value, ctx, f.jsonPath);
  }
  for (const SceneTemplate::Object& child : t.children) BuildObject(child, o, ctx);
}

}  // namespace

Json ExpandPrefabs(Json scene, const std::string& file) {
  if (!scene.is_object()) Fail(file, "", "a scene object {\"objects\": [...]}");
  for (auto it = scene.begin(); it != scene.end(); ++it)
    if (it.key() != "objects" && it.key() != "prefabs" && it.key() != "comment")
      Fail(file, "/" + it.key(), "one of objects, prefabs, comment");
  Json prefabs = scene.contains("prefabs") ? std::move(scene["prefabs"]) : Json::object();
  if (!prefabs.is_object()) Fail(file, "/prefabs", "an object of named prefabs");
  if (!scene.contains("objects") || !scene["objects"].is_array()) Fail(file, "/objects", "a list of objects");
  Json out = std::move(scene["objects"]);
  Expansion x{prefabs, file};
  for (size_t i = 0; i < out.size(); ++i) ExpandObject(out[i], x, "/objects/" + std::to_string(i), 0, 0);
  return out;
}

std::shared_ptr<const SceneTemplate> ParseScene(const std::string& file, const std::string& text) {
  Json scene;
  try {
    scene = ParseJsonText(text);
  } catch (const JsonTextError& e) {
    throw SceneError(file, "", e.what());
  }
  Json objects = ExpandPrefabs(std::move(scene), file);
  auto t = std::make_shared<SceneTemplate>();
  t->file = file;
  TemplateContext ctx(t->file);
  t->objects.resize(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) MakeObject(objects[i], t->objects[i], ctx, "/objects/" + std::to_string(i), nullptr);
  return t;
}

void BuildScene(Engine& engine, const SceneTemplate& scene, SceneObject& root) {
  SceneLoadContext ctx(engine, scene.file, root);
  std::unordered_set<std::string> names;
  for (const auto& child : root.Children()) names.insert(child->Name());
  for (const SceneTemplate::Object& o : scene.objects) {
    if (!names.insert(o.name).second)
      ctx.Fail(o.jsonPath + "/name", "a name unique among its siblings, \"" + o.name + "\" is taken");
    BuildObject(o, root, ctx);
  }
  ctx.ResolveAll();
}

void BuildScene(Engine& engine, const std::string& file, const std::string& text, SceneObject& root) {
  BuildScene(engine, *ParseScene(file, text), root);
}

}  // namespace tb
