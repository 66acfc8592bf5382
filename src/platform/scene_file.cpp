/*
 * Turns scene JSON into a reusable template, and a template into live objects. ParseScene reads
 * the text into a tree of nodes, replaces each prefab use in place by its expanded copy, and then
 * moves the result into a SceneTemplate, checking structure, names, component types and field
 * names on the way. BuildScene walks the template, creates the objects under a root and lets the
 * registry's field descriptions load the stored values. References to objects are collected during
 * that walk and resolved after it, so a path may name an object that comes later in the file.
 * Faults in the file leave as a SceneError with the file name and JSON path.
 */
#include "platform/scene_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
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
#include "platform/json_nodes.h"
#include "platform/json_text.h"
#include "platform/registry.h"

namespace tb {

// `expected` completes a sentence, so callers pass a noun phrase: file "a.json", path
// "/objects/0/name" and "a non-empty name" give "a.json: at /objects/0/name: expected a non-empty
// name". An empty path means the whole document and is shown as "/".
SceneError::SceneError(const std::string& file, const std::string& jsonPath, const std::string& expected)
    : std::runtime_error(file + ": at " + (jsonPath.empty() ? "/" : jsonPath) + ": expected " + expected) {}

namespace {

using Json = nlohmann::json;

// This limit is also what ends a prefab that uses itself. Uses at depth 0 to 15 pass, so the
// seventeenth one inside another fails.
constexpr int kMaxPrefabDepth = 16;
// Children inside children; every walk over the tree (activation, drawing, paths) recurses this deep.
constexpr int kMaxObjectDepth = 64;
// Prefabs copied into prefabs can multiply a small file into a huge tree: bound what expansion makes.
constexpr size_t kMaxExpandedValues = 100'000;

[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& expected) {
  throw SceneError(file, path, expected);
}

// `path` + "/" + `key` + "/" + the number `i`, written into `path`, which is cleared first: paths
// built in one buffer per level, not as a new string per object.
void SetPath(std::string& path, const std::string& base, std::string_view key, size_t i) {
  path.assign(base);
  path += '/';
  path += key;
  path += '/';
  // A 64-bit number has at most 20 digits, so the conversion cannot run out of room and `ec` needs
  // no check.
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, i);
  path.append(digits, end);
}

// A parsed scene file as plain values; only field values become library values, when a template
// takes them.
using Node = JsonNode;

// Equal as the JSON library compares values (1 and 1.0 alike); a missing value is null.
bool SameValue(const Node* a, const Node& b) { return (a ? ToJson(*a) : Json()) == ToJson(b); }

// Our own reader takes the texts the library takes, none with a NUL byte or nested too deep; a
// text it does not take is checked and read again as before, for the same message.
Node ReadNodes(const std::string& text) {
  Node root;
  if (ReadJsonNodes(text, root)) return root;
  CheckJsonText(text);
  try {
    return ReadJsonNodesWithLibrary(text);
  } catch (const nlohmann::json::exception& e) {
    // ParseScene catches only JsonTextError around the reading, so the library's own exception is
    // converted here to be reported with the file name.
    throw JsonTextError(std::string("valid JSON (") + e.what() + ")");
  }
}

// What one file's expansion has made so far.
struct Expansion {
  // Both references must outlive the expansion. `values` is one budget for the whole file, not one
  // per object or per prefab use.
  const Node& prefabs;
  const std::string& file;
  size_t values = 0;
  // The path of the child being expanded, one buffer per depth.
  std::vector<std::string> childPaths = std::vector<std::string>(kMaxObjectDepth + 1);
};

// The text's nesting is bounded, so this recursion is too.
size_t ValueCount(const Node& value) {
  // The value itself counts as well as what it holds, while keys do not: {"a": [1, 2]} is 1 object
  // + 1 list + 2 numbers = 4.
  size_t n = 1;
  for (const Node& v : value.items) n += ValueCount(v);
  for (const Node::Member& m : value.members) n += ValueCount(m.value);
  return n;
}

// Returns a copy of `value` with the variables filled in, leaving the prefab's definition intact
// for its next use. With {"w": 5}, the string "$w" becomes the number 5, while "w=${w}px" becomes
// the string "w=5px".
Node Substitute(const Node& value, const Node& vars, Expansion& x, const std::string& path) {
  const std::string& file = x.file;
  // Counting comes before copying, so an expansion that multiplies stops at the limit and not
  // after the memory is used.
  if (++x.values > kMaxExpandedValues)
    Fail(file, path, "prefabs that expand to at most " + std::to_string(kMaxExpandedValues) + " values");
  if (value.IsString()) {
    const std::string& s = value.string;
    // A string that is one "$name" takes the variable with its own type, be it a list or an
    // object. The whole rest is the name, so "$a b" asks for "a b". A lone "$" stays text, and
    // "${" is left to the loop below, which makes a string in every case.
    if (s.size() > 1 && s[0] == '$' && s[1] != '{') {
      const std::string name = s.substr(1);
      const Node* v = vars.Find(name);
      if (!v) Fail(file, path, "a value for \"$" + name + "\" in the prefab's \"with\"");
      x.values += ValueCount(*v);
      if (x.values > kMaxExpandedValues)
        Fail(file, path, "prefabs that expand to at most " + std::to_string(kMaxExpandedValues) + " values");
      // The variable's value goes in as it is; any "$" inside it is not substituted again.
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
      // An opening without a closing brace is ordinary text, copied with all that follows it.
      if (close == std::string::npos) {
        out.string.append(s, i);
        break;
      }
      out.string.append(s, i, open - i);
      const std::string name = s.substr(open + 2, close - open - 2);
      const Node* v = vars.Find(name);
      if (!v) Fail(file, path, "a value for \"${" + name + "}\" in the prefab's \"with\"");
      // Strings go in without quotes, other values as their JSON text: true gives "true" and [1,
      // 2] gives "[1,2]".
      const std::string piece = v->IsString() ? v->string : ToJson(*v).dump();
      // Long strings count for their length: a value repeated in many strings is copied as often.
      x.values += piece.size() / 64;
      if (x.values > kMaxExpandedValues)
        Fail(file, path, "prefabs that expand to at most " + std::to_string(kMaxExpandedValues) + " values");
      out.string += piece;
      // The search goes on in `s` behind the closing brace, never in the inserted piece, so a
      // value that contains "${x}" cannot start another round.
      i = close + 1;
    }
    return out;
  }
  Node out = value.Scalar();
  out.items.reserve(value.items.size());
  // `path` is passed on unchanged: a missing variable is reported at the object that uses the
  // prefab, since the copy has no place of its own in the file. Member keys are copied as written;
  // only values are substituted.
  for (const Node& item : value.items) out.items.push_back(Substitute(item, vars, x, path));
  out.members.reserve(value.members.size());
  for (const Node::Member& m : value.members) out.members.push_back({m.key, Substitute(m.value, vars, x, path)});
  return out;
}

// Declared ahead because MergeChildren and MergeObject call each other.
void MergeObject(Node& base, const Node& over, const std::string& file, const std::string& path);

// Lays the components of a prefab's use over those of the prefab, matched by type. Over {"type":
// "A", "x": 1, "y": 2}, the entry {"type": "A", "x": 5} gives x 5 and keeps y 2; a type the prefab
// lacks is added at the end.
void MergeComponents(Node& base, const Node& over, const std::string& file, const std::string& path) {
  if (!over.IsArray()) Fail(file, path, "a list of components");
  // The prefab may have no such list, in which case `base` is the empty value MergeObject has just
  // added. Anything else that is not a list is replaced too.
  if (!base.IsArray()) base = Node::Of(Node::Kind::Array);
  for (size_t i = 0; i < over.items.size(); ++i) {
    const Node& c = over.items[i];
    if (!c.IsObject() || !c.Contains("type")) Fail(file, path + "/" + std::to_string(i), "a component with a \"type\"");
    bool merged = false;
    for (Node& b : base.items) {
      // Entries appended earlier in this loop are searched as well, so two entries of one type in
      // `over` end up as one component, the later values winning.
      if (b.IsObject() && SameValue(b.Find("type"), *c.Find("type"))) {
        for (const Node::Member& m : c.members) b[m.key] = m.value;
        merged = true;
        break;
      }
    }
    if (!merged) base.items.push_back(c);
  }
}

// Lays children over the prefab's children, matched by name; those without a match are added
// behind them.
void MergeChildren(Node& base, const Node& over, const std::string& file, const std::string& path) {
  if (!over.IsArray()) Fail(file, path, "a list of children");
  if (!base.IsArray()) base = Node::Of(Node::Kind::Array);
  for (size_t i = 0; i < over.items.size(); ++i) {
    const Node& c = over.items[i];
    bool merged = false;
    // A child that is itself a prefab use is appended without looking for a match. ExpandObject
    // expands it afterwards, and MakeObject refuses it if its name is then taken. An entry that is
    // no object also passes through here and is refused by ExpandObject.
    if (c.IsObject() && c.Contains("name") && !c.Contains("prefab")) {
      for (Node& b : base.items) {
        if (b.IsObject() && SameValue(b.Find("name"), *c.Find("name"))) {
          // `b` may still be an unexpanded prefab use. It keeps its "prefab", and what is merged
          // into it then acts as its own overrides.
          MergeObject(b, c, file, path + "/" + std::to_string(i));
          merged = true;
          break;
        }
      }
    }
    if (!merged) base.items.push_back(c);
  }
}

// Lays the object that uses a prefab over the expanded prefab, with the using object winning.
// Rects merge key by key, components by type and children by name; any other member replaces the
// prefab's whole value.
void MergeObject(Node& base, const Node& over, const std::string& file, const std::string& path) {
  for (const Node::Member& m : over.members) {
    const std::string& key = m.key;
    // Both have done their work by now. Copied into the result, they would be refused by
    // MakeObject as unknown keys.
    if (key == "prefab" || key == "with") continue;
    // With a prefab rect of pos [0, 0] and size [10, 10], a use that gives only pos [5, 5] keeps
    // the size. If either side is not an object, the last branch replaces the rect, and a wrong
    // value is reported later.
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
  // Depths 0 to 63 pass, which also keeps the index into `childPaths` below at 64 or less, its
  // last element.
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
    // The count is a copy of the caller's, so siblings are not affected, but the children below
    // inherit it. That stops a prefab that contains itself as a child, not just one that starts
    // from itself.
    ++prefabDepth;
    // A prefab may itself start from another prefab.
    if (result.Contains("prefab")) ExpandObject(result, x, path, prefabDepth, objectDepth);
    // The result is complete before the object is laid over it, so the object wins over its
    // prefab, and that prefab over the one it starts from.
    MergeObject(result, obj, file, path);
    // `name` and `vars` point into `obj` and must not be used from here on.
    obj = std::move(result);
  }
  // This runs on the merged list, so indexes in error paths count the prefab's children first:
  // with two of those, the first child added by the use is "children/2".
  if (Node* children = obj.Find("children")) {
    if (!children->IsArray()) Fail(file, path + "/children", "a list of objects");
    // The buffer belongs to the level below. The recursive call writes only to deeper ones, and
    // the vector never grows, so the reference stays valid and `path` is not overwritten.
    std::string& childPath = x.childPaths[static_cast<size_t>(objectDepth) + 1];
    for (size_t i = 0; i < children->items.size(); ++i) {
      SetPath(childPath, path, "children", i);
      ExpandObject(children->items[i], x, childPath, prefabDepth, objectDepth + 1);
    }
  }
}

// Structural errors are found while a template is made, so only field values can fail later.
class TemplateContext : public LoadContext {
 public:
  // The name is kept by reference, so it has to outlive the context; ParseScene passes the
  // template's own copy.
  explicit TemplateContext(const std::string& file) : file_(file) {}
  // Most components in a file are of a few types, often one after another.
  const TypeDesc* FindType(const std::string& name) {
    if (!lastType_ || lastType_->name != name) lastType_ = Registry::Global().Find(name);
    return lastType_;
  }
  // The path of the component being read.
  std::string componentPath;
  [[noreturn]] void Fail(const std::string& jsonPath, const std::string& expected) override {
    throw SceneError(file_, jsonPath, expected);
  }
  void DeferObject(const std::string&, const std::string&, std::function<void(SceneObject&)>) override {
    assert(false && "a rect holds no object paths");
  }
  AssetStore& Assets() override {
    assert(false && "a rect holds no assets");
    // There is no store to return a reference to, so a build without asserts must stop here as
    // well.
    std::abort();
  }

 private:
  const std::string& file_;
  const TypeDesc* lastType_ = nullptr;
};

// Transform values beyond these fit no screen, and multiplied down a tree they would overflow
// the painter's pixel arithmetic.
constexpr float kMaxRectUnits = 100000.0f;
// Anchor and pivot are held to this bound as well as scale.
constexpr float kMaxRectScale = 1000.0f;
constexpr float kMaxRectTurn = 36000.0f;

// Every component of `v` within +-limit; the message gives the limit.
template <size_t N>
void CheckRange(const float (&v)[N], float limit, LoadContext& ctx, const std::string& p) {
  // The negated comparison also refuses NaN, which `> limit` would let through. A list's error
  // path gets the index of the bad element, a single number's does not.
  for (size_t i = 0; i < N; ++i)
    if (!(std::fabs(v[i]) <= limit))
      ctx.Fail(N == 1 ? p : p + "/" + std::to_string(i),
               "a value from -" + std::to_string(static_cast<int>(limit)) + " to " + std::to_string(static_cast<int>(limit)));
}

// With `allowScalar`, one number stands for both axes: 2 gives {2, 2}. Only scale asks for that.
Vec2 ReadVec2(const Json& j, LoadContext& ctx, const std::string& p, bool allowScalar, float limit) {
  Vec2 v;
  if (allowScalar && j.is_number()) {
    // A number FloatOf cannot give as a float becomes infinity, so CheckRange refuses it with the
    // range message.
    const float c[1] = {FloatOf(j).value_or(INFINITY)};
    CheckRange(c, limit, ctx, p);
    return {c[0], c[0]};
  }
  FieldTraits<Vec2>::Load(v, j, ctx, p);
  const float c[2] = {v.x, v.y};
  CheckRange(c, limit, ctx, p);
  return v;
}

// Reached only for rects ReadPlainRect has turned down, chiefly to name the exact fault. Keys and
// limits of the two must stay in step. A key that is not given leaves that part of `r` as it was.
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
      // A single number turns about z alone, so 90 becomes {0, 0, 90}.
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

// A number as FloatOf reads it, within +-limit as CheckRange wants it.
bool PlainFloat(const Node& n, float limit, float& out) {
  if (!n.IsNumber()) return false;
  const double d = n.AsDouble();
  // The test comes before the cast because converting a double beyond float's range is undefined
  // behaviour.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return std::fabs(out) <= limit;
}

template <size_t N>
bool PlainFloats(const Node& n, float limit, float (&out)[N]) {
  if (!n.IsArray() || n.items.size() != N) return false;
  for (size_t i = 0; i < N; ++i)
    if (!PlainFloat(n.items[i], limit, out[i])) return false;
  return true;
}

bool PlainVec2(const Node& n, float limit, Vec2& v) {
  float c[2];
  if (!PlainFloats(n, limit, c)) return false;
  v = {c[0], c[1]};
  return true;
}

// A well-formed rect read straight from the parsed values, as ReadRect reads it; false for
// anything else, which ReadRect then refuses with its message.
bool ReadPlainRect(RectData& r, const Node& j) {
  if (!j.IsObject()) return false;
  // Works on a copy, so that after a refusal halfway ReadRect still starts from the untouched
  // rect.
  RectData out = r;
  for (const Node::Member& m : j.members) {
    const std::string& k = m.key;
    const Node& v = m.value;
    bool ok;
    if (k == "pos") ok = PlainVec2(v, kMaxRectUnits, out.position);
    else if (k == "size") ok = PlainVec2(v, kMaxRectUnits, out.size);
    else if (k == "anchor") ok = PlainVec2(v, kMaxRectScale, out.anchor);
    else if (k == "pivot") ok = PlainVec2(v, kMaxRectScale, out.pivot);
    else if (k == "scale") {
      // `c` gets a value only when the scale is a number that was accepted, hence the second test
      // before it is read.
      float c;
      ok = v.IsNumber() ? PlainFloat(v, kMaxRectScale, c) : PlainVec2(v, kMaxRectScale, out.scale);
      if (ok && v.IsNumber()) out.scale = {c, c};
    } else if (k == "rotation") {
      float c[3];
      if (v.IsNumber()) {
        ok = PlainFloat(v, kMaxRectTurn, c[2]);
        c[0] = c[1] = 0;
      } else {
        ok = PlainFloats(v, kMaxRectTurn, c);
      }
      if (ok) out.rotation = {c[0], c[1], c[2]};
    } else if (k == "stretch") {
      ok = v.kind == Node::Kind::Bool;
      if (ok) out.stretch = v.boolean;
    } else {
      // An unknown key is not reported here; the refusal sends the rect to ReadRect, which names
      // it.
      ok = false;
    }
    if (!ok) return false;
  }
  r = out;
  return true;
}

// Names taken among siblings, as views of the names the template keeps: nothing is copied.
class NameSet {
 public:
  explicit NameSet(size_t names) {
    // The size is a power of two, so that a mask can wrap the index, and at least twice the number
    // of names, so that probing always meets a free slot. For 20 names it grows 16, 32, 64.
    size_t n = 16;
    while (n < names * 2) n *= 2;
    slots_.resize(n);
  }
  // False when the name is taken. At most `names` names go in, so a slot is always free.
  bool Insert(std::string_view name) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = std::hash<std::string_view>{}(name) & mask;; i = (i + 1) & mask) {
      // A view with null data marks a free slot; a view of a std::string never has null data.
      if (slots_[i].data() == nullptr) {
        slots_[i] = name;
        return true;
      }
      if (slots_[i] == name) return false;
    }
  }

 private:
  // The views point at the names of the template's objects, which must neither move nor change
  // while the set is in use.
  std::vector<std::string_view> slots_;
};

std::string FieldList(const TypeDesc& d) {
  std::string out;
  for (const auto& f : d.fields) out += (out.empty() ? "" : ", ") + f.name;
  return out.empty() ? "no fields" : out;
}

// Takes the values out of `j`, which is left in a moved-from state.
// `o.jsonPath` is set already.
void MakeObject(Node& j, SceneTemplate::Object& o, TemplateContext& ctx, NameSet* siblings) {
  const std::string& p = o.jsonPath;
  if (!j.IsObject()) ctx.Fail(p, "an object");
  // Expansion has removed "prefab" and its "with", so a "with" that is still here belongs to an
  // object without a prefab and is refused.
  for (const Node::Member& m : j.members) {
    const std::string& k = m.key;
    if (k != "name" && k != "shown" && k != "rect" && k != "components" && k != "children" && k != "comment")
      ctx.Fail(p + "/" + k, "one of name, shown, rect, components, children, prefab, with");
  }
  Node* name = j.Find("name");
  if (!name || !name->IsString() || name->string.empty()) ctx.Fail(p + "/name", "a non-empty name");
  o.name = std::move(name->string);
  // These names would be ambiguous in object paths, where "/" separates names and ".", ".." and
  // "~" say where the search starts.
  if (o.name.find('/') != std::string::npos || o.name == "." || o.name == ".." || o.name == "~")
    ctx.Fail(p + "/name", "a name without \"/\" that is not \".\", \"..\" or \"~\"");
  // Names at the top are checked against the root's objects when the scene is built.
  if (siblings && !siblings->Insert(o.name))
    ctx.Fail(p + "/name", "a name unique among its siblings, \"" + o.name + "\" is taken");
  if (const Node* shown = j.Find("shown")) {
    if (shown->kind != Node::Kind::Bool) ctx.Fail(p + "/shown", "true or false");
    o.shown = shown->boolean;
  }
  if (const Node* rect = j.Find("rect")) {
    o.hasRect = true;
    if (!ReadPlainRect(o.rect, *rect)) ReadRect(o.rect, ToJson(*rect), ctx, p + "/rect");
  }
  if (Node* comps = j.Find("components")) {
    if (!comps->IsArray()) ctx.Fail(p + "/components", "a list of components");
    o.components.reserve(comps->items.size());
    // One buffer serves all objects. This loop is done with it before the children below write
    // their own paths into it.
    std::string& cp = ctx.componentPath;
    for (size_t i = 0; i < comps->items.size(); ++i) {
      SetPath(cp, p, "components", i);
      Node& c = comps->items[i];
      const Node* typeNode = c.Find("type");
      if (!typeNode || !typeNode->IsString()) ctx.Fail(cp, "a component {\"type\": ..., fields...}");
      const std::string& type = typeNode->string;
      const TypeDesc* desc = ctx.FindType(type);
      if (!desc) ctx.Fail(cp + "/type", "a known component type, not \"" + type + "\"");
      // Entries of one type were merged only between a prefab and its use, so a list written out
      // twice with the same type is caught here.
      for (const SceneTemplate::Component& other : o.components)
        if (other.type == desc) ctx.Fail(cp + "/type", "one " + type + " per object");
      SceneTemplate::Component& tc = o.components.emplace_back();
      tc.type = desc;
      tc.fields.reserve(c.members.size());
      for (Node::Member& m : c.members) {
        const std::string& k = m.key;
        if (k == "type" || k == "comment") continue;
        // When the key is missing, `tc.enabled` stays unset and BuildObject leaves the component's
        // own state alone.
        if (k == "enabled") {
          if (m.value.kind != Node::Kind::Bool) ctx.Fail(cp + "/enabled", "true or false");
          tc.enabled = m.value.boolean;
          continue;
        }
        const FieldDesc* f = desc->FindField(k);
        if (!f) ctx.Fail(cp + "/" + k, "a field of " + type + " (" + FieldList(*desc) + ")");
        std::string fieldPath;
        fieldPath.reserve(cp.size() + 1 + k.size());
        fieldPath.append(cp).append(1, '/').append(k);
        // The value is stored without a check against the field's type; that happens when
        // BuildObject loads it. `f` points into the registry's description, which must stay in
        // place as long as the template is used.
        tc.fields.push_back({f, ToJson(m.value), std::move(fieldPath)});
      }
    }
  }
  if (Node* children = j.Find("children")) {
    if (!children->IsArray()) ctx.Fail(p + "/children", "a list of objects");
    // The children stay where they are, so the set may view their names.
    o.children.resize(children->items.size());
    NameSet names(children->items.size());
    for (size_t i = 0; i < children->items.size(); ++i) {
      SetPath(o.children[i].jsonPath, p, "children", i);
      // ExpandObject has already limited the nesting, so this recursion is bounded too.
      MakeObject(children->items[i], o.children[i], ctx, &names);
      // What the template has taken is let go at once, for the next objects to reuse.
      children->items[i] = Node{};
    }
  }
}

class SceneLoadContext : public LoadContext {
 public:
  SceneLoadContext(Engine& engine, const std::string& file, SceneObject& root)
      : engine_(engine), file_(file), root_(root) {}

  [[noreturn]] void Fail(const std::string& jsonPath, const std::string& expected) override {
    throw SceneError(file_, jsonPath, expected);
  }
  // Remembers the object being built, since relative paths start there. For reference fields
  // `assign` holds the field's address, so components and their lists must not move between
  // loading and ResolveAll.
  void DeferObject(const std::string& jsonPath, const std::string& objectPath,
                   std::function<void(SceneObject&)> assign) override {
    deferred_.push_back({jsonPath, objectPath, current_, std::move(assign)});
  }
  AssetStore& Assets() override { return engine_.Assets(); }

  void SetCurrent(SceneObject* o) { current_ = o; }
  void ResolveAll() {
    // "./x", "../x" and "." start at the object that carries the field, "~/Hud" looks up "Hud"
    // under the persistent root, and other paths start at the scene's root. The first path that
    // fails ends the whole pass.
    for (auto& d : deferred_) {
      SceneObject* target = nullptr;
      if (d.objectPath.starts_with("./") || d.objectPath.starts_with("../") || d.objectPath == ".")
        target = d.from ? d.from->Find(d.objectPath) : nullptr;
      else if (d.objectPath.starts_with("~/"))
        target = engine_.PersistentRoot().Find(d.objectPath.substr(2));
      else
        target = root_.Find(d.objectPath);
      // The root is not an object of the file, so a path that leads to it is refused like a
      // missing one.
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
    // Must come before the fields load, because DeferObject records this object as the start of
    // relative paths. It need not be restored after the children: by then this object has no
    // fields left to load.
    ctx.SetCurrent(&o);
    if (tc.enabled) comp.SetEnabled(*tc.enabled);
    for (const SceneTemplate::Field& f : tc.fields) f.desc->load(comp, f.value, ctx, f.jsonPath);
  }
  for (const SceneTemplate::Object& child : t.children) BuildObject(child, o, ctx);
}

}  // namespace

// Returns a complete template or throws; a partly filled one never gets out.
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
  // Prefabs are moved out so that they stay unchanged while the objects are rewritten in place. A
  // prefab that no object uses is never expanded, so its contents are not checked.
  if (Node* given = scene.Find("prefabs")) prefabs = std::move(*given);
  if (!prefabs.IsObject()) Fail(file, "/prefabs", "an object of named prefabs");
  Node* objects = scene.Find("objects");
  if (!objects || !objects->IsArray()) Fail(file, "/objects", "a list of objects");
  // Shared by all objects of the file, which makes the value limit count them together.
  Expansion x{prefabs, file};
  for (size_t i = 0; i < objects->items.size(); ++i)
    ExpandObject(objects->items[i], x, "/objects/" + std::to_string(i), 0, 0);
  auto t = std::make_shared<SceneTemplate>();
  t->file = file;
  TemplateContext ctx(t->file);
  t->objects.resize(objects->items.size());
  for (size_t i = 0; i < objects->items.size(); ++i) {
    t->objects[i].jsonPath = "/objects/" + std::to_string(i);
    // No name set is passed at the top level, as the names already under the root are known only
    // to BuildScene.
    MakeObject(objects->items[i], t->objects[i], ctx, nullptr);
  }
  return t;
}

// The template is only read, so it can be built any number of times. Objects made before an error
// is thrown stay under `root`; nothing here removes them.
void BuildScene(Engine& engine, const SceneTemplate& scene, SceneObject& root) {
  SceneLoadContext ctx(engine, scene.file, root);
  std::unordered_set<std::string> names;
  // Starts with the names already under the root, so the file's objects may clash neither with
  // those nor with one another.
  for (const auto& child : root.Children()) names.insert(child->Name());
  for (const SceneTemplate::Object& o : scene.objects) {
    if (!names.insert(o.name).second)
      ctx.Fail(o.jsonPath + "/name", "a name unique among its siblings, \"" + o.name + "\" is taken");
    BuildObject(o, root, ctx);
  }
  ctx.ResolveAll();
}

void BuildScene(Engine& engine, const std::string& file, const std::string& text, SceneObject& root) {
  // The temporary template lives until the call returns, which covers the references the load
  // context keeps into it.
  BuildScene(engine, *ParseScene(file, text), root);
}

}  // namespace tb
