#include "platform/scene_file.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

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

[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& expected) {
  throw SceneError(file, path, expected);
}

// A parsed scene file as plain values: each object's keys sorted and unique (the last of a
// repeated key counts), as the JSON library keeps them, but without a tree node per member, so
// reading a file is cheap. Only field values become library values, when a template takes them.
struct Node {
  struct Member;
  enum class Kind : uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t integer = 0;
  uint64_t unsignedInteger = 0;
  double number = 0.0;
  std::string string;
  std::vector<Node> items;
  std::vector<Member> members;

  // Out of the class: a Node is built only once Member is complete (clang insists).
  static Node Of(Kind k);
  bool IsObject() const { return kind == Kind::Object; }
  bool IsArray() const { return kind == Kind::Array; }
  bool IsString() const { return kind == Kind::String; }
  const Node* Find(std::string_view key) const;
  Node* Find(std::string_view key) { return const_cast<Node*>(std::as_const(*this).Find(key)); }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // The member `key`, added in its sorted place when absent.
  Node& operator[](std::string_view key);
};

struct Node::Member {
  std::string key;
  Node value;
};

Node Node::Of(Kind k) {
  Node n;
  n.kind = k;
  return n;
}

const Node* Node::Find(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  auto it = std::lower_bound(members.begin(), members.end(), key,
                             [](const Member& m, std::string_view k) { return m.key < k; });
  return it != members.end() && it->key == key ? &it->value : nullptr;
}

Node& Node::operator[](std::string_view key) {
  if (kind != Kind::Object) *this = Of(Kind::Object);
  auto it = std::lower_bound(members.begin(), members.end(), key,
                             [](const Member& m, std::string_view k) { return m.key < k; });
  if (it == members.end() || it->key != key) it = members.insert(it, Member{std::string(key), Node{}});
  return it->value;
}

Json ToJson(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Null: return nullptr;
    case Node::Kind::Bool: return n.boolean;
    case Node::Kind::Int: return n.integer;
    case Node::Kind::Uint: return n.unsignedInteger;
    case Node::Kind::Float: return n.number;
    case Node::Kind::String: return n.string;
    case Node::Kind::Array: {
      Json out = Json::array();
      for (const Node& item : n.items) out.push_back(ToJson(item));
      return out;
    }
    case Node::Kind::Object: {
      Json out = Json::object();
      for (const Node::Member& m : n.members) out[m.key] = ToJson(m.value);
      return out;
    }
  }
  return nullptr;
}

// Equal as the JSON library compares values (1 and 1.0 alike); a missing value is null.
bool SameValue(const Node* a, const Node& b) { return (a ? ToJson(*a) : Json()) == ToJson(b); }

// Builds Nodes from the JSON library's parse events, so the text is checked exactly as the
// library checks it (and refused with its messages).
class NodeReader : public nlohmann::json_sax<Json> {
 public:
  explicit NodeReader(Node& root) : root_(root) {}
  bool null() override { return Put(Node{}); }
  bool boolean(bool v) override {
    Node n = Node::Of(Node::Kind::Bool);
    n.boolean = v;
    return Put(std::move(n));
  }
  bool number_integer(number_integer_t v) override {
    Node n = Node::Of(Node::Kind::Int);
    n.integer = v;
    return Put(std::move(n));
  }
  bool number_unsigned(number_unsigned_t v) override {
    Node n = Node::Of(Node::Kind::Uint);
    n.unsignedInteger = v;
    return Put(std::move(n));
  }
  bool number_float(number_float_t v, const string_t&) override {
    Node n = Node::Of(Node::Kind::Float);
    n.number = v;
    return Put(std::move(n));
  }
  bool string(string_t& v) override {
    Node n = Node::Of(Node::Kind::String);
    n.string = std::move(v);
    return Put(std::move(n));
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    Put(Node::Of(Node::Kind::Object));
    return true;
  }
  bool key(string_t& k) override {
    open_.back()->members.push_back({std::move(k), Node{}});
    return true;
  }
  bool end_object() override {
    // Sorted by key, and of a repeated key the last value: what the library's own tree keeps.
    auto& members = open_.back()->members;
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    size_t kept = 0;
    for (size_t i = 0; i < members.size(); ++i) {
      if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
      if (kept != i) members[kept] = std::move(members[i]);
      ++kept;
    }
    members.resize(kept);
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    Put(Node::Of(Node::Kind::Array));
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    throw JsonTextError(std::string("valid JSON (") + e.what() + ")");
  }

 private:
  // The next value goes to the root, the open array's end or the open object's last key; an
  // array or object stays open for the values inside it.
  bool Put(Node&& n) {
    const bool opens = n.kind == Node::Kind::Array || n.kind == Node::Kind::Object;
    Node* at = &root_;
    if (!open_.empty()) {
      Node& into = *open_.back();
      at = into.kind == Node::Kind::Array ? &into.items.emplace_back() : &into.members.back().value;
    }
    *at = std::move(n);
    if (opens) open_.push_back(at);
    return true;
  }

  Node& root_;
  std::vector<Node*> open_;
};

Node ReadNodes(const std::string& text) {
  CheckJsonText(text);
  Node root;
  NodeReader reader(root);
  Json::sax_parse(text, &reader);
  return root;
}

// What one file's expansion has made so far.
struct Expansion {
  const Node& prefabs;
  const std::string& file;
  size_t values = 0;
};

// The text's nesting is bounded, so this recursion is too.
size_t ValueCount(const Node& value) {
  size_t n = 1;
  for (const Node& v : value.items) n += ValueCount(v);
  for (const Node::Member& m : value.members) n += ValueCount(m.value);
  return n;
}

Node Substitute(const Node& value, const Node& vars, Expansion& x, const std::string& path) {
  const std::string& file = x.file;
  if (++x.values > kMaxExpandedValues)
    Fail(file, path, "prefabs that expand to at most " + std::to_string(kMaxExpandedValues) + " values");
  if (value.IsString()) {
    const std::string& s = value.string;
    if (s.size() > 1 && s[0] == '$' && s[1] != '{') {
      const std::string name = s.substr(1);
      const Node* v = vars.Find(name);
      if (!v) Fail(file, path, "a value for \"$" + name + "\" in the prefab's \"with\"");
      x.values += ValueCount(*v);
      if (x.values > kMaxExpandedValues)
        Fail(file, path, "prefabs that expand to at most " + std::to_string(kMaxExpandedValues) + " values");
      return *v;
    }
    Node out = Node::Of(Node::Kind::String);
    size_t i = 0;
    while (i < s.size()) {
      size_t open = s.find("${", i);
      if (open == std::string::npos) {
        out.string.append(s, i);
        break;
      }
      size_t close = s.find('}', open);
      if (close == std::string::npos) {
        out.string.append(s, i);
        break;
      }
      out.string.append(s, i, open - i);
      const std::string name = s.substr(open + 2, close - open - 2);
      const Node* v = vars.Find(name);
      if (!v) Fail(file, path, "a value for \"${" + name + "}\" in the prefab's \"with\"");
      const std::string piece = v->IsString() ? v->string : ToJson(*v).dump();
      // Long strings count for their length: a value repeated in many strings is copied as often.
      x.values += piece.size() / 64;
      if (x.values > kMaxExpandedValues)
        Fail(file, path, "prefabs that expand to at most " + std::to_string(kMaxExpandedValues) + " values");
      out.string += piece;
      i = close + 1;
    }
    return out;
  }
  Node out = Node::Of(value.kind);
  out.boolean = value.boolean;
  out.integer = value.integer;
  out.unsignedInteger = value.unsignedInteger;
  out.number = value.number;
  out.items.reserve(value.items.size());
  for (const Node& item : value.items) out.items.push_back(Substitute(item, vars, x, path));
  out.members.reserve(value.members.size());
  for (const Node::Member& m : value.members) out.members.push_back({m.key, Substitute(m.value, vars, x, path)});
  return out;
}

void MergeObject(Node& base, const Node& over, const std::string& file, const std::string& path);

void MergeComponents(Node& base, const Node& over, const std::string& file, const std::string& path) {
  if (!over.IsArray()) Fail(file, path, "a list of components");
  if (!base.IsArray()) base = Node::Of(Node::Kind::Array);
  for (size_t i = 0; i < over.items.size(); ++i) {
    const Node& c = over.items[i];
    if (!c.IsObject() || !c.Contains("type")) Fail(file, path + "/" + std::to_string(i), "a component with a \"type\"");
    bool merged = false;
    for (Node& b : base.items) {
      if (b.IsObject() && SameValue(b.Find("type"), *c.Find("type"))) {
        for (const Node::Member& m : c.members) b[m.key] = m.value;
        merged = true;
        break;
      }
    }
    if (!merged) base.items.push_back(c);
  }
}

void MergeChildren(Node& base, const Node& over, const std::string& file, const std::string& path) {
  if (!over.IsArray()) Fail(file, path, "a list of children");
  if (!base.IsArray()) base = Node::Of(Node::Kind::Array);
  for (size_t i = 0; i < over.items.size(); ++i) {
    const Node& c = over.items[i];
    bool merged = false;
    if (c.IsObject() && c.Contains("name") && !c.Contains("prefab")) {
      for (Node& b : base.items) {
        if (b.IsObject() && SameValue(b.Find("name"), *c.Find("name"))) {
          MergeObject(b, c, file, path + "/" + std::to_string(i));
          merged = true;
          break;
        }
      }
    }
    if (!merged) base.items.push_back(c);
  }
}

void MergeObject(Node& base, const Node& over, const std::string& file, const std::string& path) {
  for (const Node::Member& m : over.members) {
    const std::string& key = m.key;
    if (key == "prefab" || key == "with") continue;
    if (Node* rect = base.Find("rect"); key == "rect" && m.value.IsObject() && rect && rect->IsObject()) {
      for (const Node::Member& r : m.value.members) (*rect)[r.key] = r.value;
    } else if (key == "components") {
      MergeComponents(base["components"], m.value, file, path + "/components");
    } else if (key == "children") {
      MergeChildren(base["children"], m.value, file, path + "/children");
    } else {
      base[key] = m.value;
    }
  }
}

// Expands prefab uses in place; objects without a prefab are not copied. `prefabDepth` counts the
// prefab uses above and around this object, `objectDepth` its ancestors.
void ExpandObject(Node& obj, Expansion& x, const std::string& path, int prefabDepth, int objectDepth) {
  const std::string& file = x.file;
  if (!obj.IsObject()) Fail(file, path, "an object");
  if (objectDepth >= kMaxObjectDepth)
    Fail(file, path, "objects nested at most " + std::to_string(kMaxObjectDepth) + " deep in children");
  if (const Node* name = obj.Find("prefab")) {
    if (prefabDepth >= kMaxPrefabDepth)
      Fail(file, path, "prefabs nested at most " + std::to_string(kMaxPrefabDepth) + " deep");
    if (!name->IsString()) Fail(file, path + "/prefab", "a prefab name");
    const Node* prefab = x.prefabs.Find(name->string);
    if (!prefab) Fail(file, path + "/prefab", "a prefab defined under \"prefabs\", not \"" + name->string + "\"");
    const Node noValues = Node::Of(Node::Kind::Object);
    const Node* vars = obj.Find("with");
    if (!vars) vars = &noValues;
    if (!vars->IsObject()) Fail(file, path + "/with", "an object of prefab values");
    Node result = Substitute(*prefab, *vars, x, path);
    if (!result.IsObject()) Fail(file, path + "/prefab", "a prefab that is an object");
    ++prefabDepth;
    // A prefab may itself start from another prefab.
    if (result.Contains("prefab")) ExpandObject(result, x, path, prefabDepth, objectDepth);
    MergeObject(result, obj, file, path);
    obj = std::move(result);
  }
  if (Node* children = obj.Find("children")) {
    if (!children->IsArray()) Fail(file, path + "/children", "a list of objects");
    for (size_t i = 0; i < children->items.size(); ++i)
      ExpandObject(children->items[i], x, path + "/children/" + std::to_string(i), prefabDepth, objectDepth + 1);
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
void MakeObject(Node& j, SceneTemplate::Object& o, TemplateContext& ctx, const std::string& p,
                std::unordered_set<std::string>* siblings) {
  if (!j.IsObject()) ctx.Fail(p, "an object");
  for (const Node::Member& m : j.members) {
    const std::string& k = m.key;
    if (k != "name" && k != "shown" && k != "rect" && k != "components" && k != "children" && k != "comment")
      ctx.Fail(p + "/" + k, "one of name, shown, rect, components, children, prefab, with");
  }
  Node* name = j.Find("name");
  if (!name || !name->IsString() || name->string.empty()) ctx.Fail(p + "/name", "a non-empty name");
  o.name = std::move(name->string);
  if (o.name.find('/') != std::string::npos || o.name == "." || o.name == ".." || o.name == "~")
    ctx.Fail(p + "/name", "a name without \"/\" that is not \".\", \"..\" or \"~\"");
  // Names at the top are checked against the root's objects when the scene is built.
  if (siblings && !siblings->insert(o.name).second)
    ctx.Fail(p + "/name", "a name unique among its siblings, \"" + o.name + "\" is taken");
  o.jsonPath = p;
  if (const Node* shown = j.Find("shown")) {
    if (shown->kind != Node::Kind::Bool) ctx.Fail(p + "/shown", "true or false");
    o.shown = shown->boolean;
  }
  if (const Node* rect = j.Find("rect")) {
    o.hasRect = true;
    ReadRect(o.rect, ToJson(*rect), ctx, p + "/rect");
  }
  if (Node* comps = j.Find("components")) {
    if (!comps->IsArray()) ctx.Fail(p + "/components", "a list of components");
    std::set<std::string> seen;
    o.components.reserve(comps->items.size());
    for (size_t i = 0; i < comps->items.size(); ++i) {
      const std::string cp = p + "/components/" + std::to_string(i);
      Node& c = comps->items[i];
      const Node* typeNode = c.Find("type");
      if (!typeNode || !typeNode->IsString()) ctx.Fail(cp, "a component {\"type\": ..., fields...}");
      const std::string& type = typeNode->string;
      const TypeDesc* desc = Registry::Global().Find(type);
      if (!desc) ctx.Fail(cp + "/type", "a known component type, not \"" + type + "\"");
      if (!seen.insert(type).second) ctx.Fail(cp + "/type", "one " + type + " per object");
      SceneTemplate::Component& tc = o.components.emplace_back();
      tc.type = desc;
      for (Node::Member& m : c.members) {
        const std::string& k = m.key;
        if (k == "type" || k == "comment") continue;
        if (k == "enabled") {
          if (m.value.kind != Node::Kind::Bool) ctx.Fail(cp + "/enabled", "true or false");
          tc.enabled = m.value.boolean;
          continue;
        }
        const FieldDesc* f = desc->FindField(k);
        if (!f) ctx.Fail(cp + "/" + k, "a field of " + type + " (" + FieldList(*desc) + ")");
        tc.fields.push_back({f, ToJson(m.value), cp + "/" + k});
      }
    }
  }
  if (Node* children = j.Find("children")) {
    if (!children->IsArray()) ctx.Fail(p + "/children", "a list of objects");
    std::unordered_set<std::string> names;
    o.children.resize(children->items.size());
    for (size_t i = 0; i < children->items.size(); ++i)
      MakeObject(children->items[i], o.children[i], ctx, p + "/children/" + std::to_string(i), &names);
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

std::shared_ptr<const SceneTemplate> ParseScene(const std::string& file, const std::string& text) {
  Node scene;
  try {
    scene = ReadNodes(text);
  } catch (const JsonTextError& e) {
    throw SceneError(file, "", e.what());
  }
  if (!scene.IsObject()) Fail(file, "", "a scene object {\"objects\": [...]}");
  for (const Node::Member& m : scene.members)
    if (m.key != "objects" && m.key != "prefabs" && m.key != "comment")
      Fail(file, "/" + m.key, "one of objects, prefabs, comment");
  Node prefabs = Node::Of(Node::Kind::Object);
  if (Node* given = scene.Find("prefabs")) prefabs = std::move(*given);
  if (!prefabs.IsObject()) Fail(file, "/prefabs", "an object of named prefabs");
  Node* objects = scene.Find("objects");
  if (!objects || !objects->IsArray()) Fail(file, "/objects", "a list of objects");
  Expansion x{prefabs, file};
  for (size_t i = 0; i < objects->items.size(); ++i)
    ExpandObject(objects->items[i], x, "/objects/" + std::to_string(i), 0, 0);
  auto t = std::make_shared<SceneTemplate>();
  t->file = file;
  TemplateContext ctx(t->file);
  t->objects.resize(objects->items.size());
  for (size_t i = 0; i < objects->items.size(); ++i)
    MakeObject(objects->items[i], t->objects[i], ctx, "/objects/" + std::to_string(i), nullptr);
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
