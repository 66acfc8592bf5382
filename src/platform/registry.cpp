/*
 * Keeps the descriptions of component types and uses them to turn JSON into fields and operation
 * calls. Add files each description under its name and its C++ type, and components made through
 * it carry a pointer back to it. While a scene loads, the FieldTraits loaders check each value and
 * report a bad one to the LoadContext with its path. A Binding is checked against the registry at
 * load and resolved to its object later; Fire then finds the component and runs the operation
 * through CallOpGuarded.
 */
#include "platform/registry.h"

#include <cmath>

#include "platform/engine.h"

namespace tb {

// Worded to follow "expected", since Binding loading puts these phrases in its failure messages.
const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "a string";
    case ArgKind::Bool: return "true or false";
  }
  return "?";
}

// nullopt means the JSON does not fit the kind, which differs from a held, empty OpArg: kind None
// with null gives OpArg{}, kind String with the number 5 gives nullopt.
std::optional<OpArg> ArgFromJson(ArgKind kind, const Json& value) {
  switch (kind) {
    case ArgKind::None:
      if (value.is_null()) return OpArg{};
      return std::nullopt;
    case ArgKind::Int:
      if (const auto n = Int32Of(value)) return OpArg{int{*n}};
      return std::nullopt;
    case ArgKind::Float:
      if (const auto f = FloatOf(value)) return OpArg{*f};
      return std::nullopt;
    case ArgKind::String:
      if (value.is_string()) return OpArg{value.get<std::string>()};
      return std::nullopt;
    case ArgKind::Bool:
      if (value.is_boolean()) return OpArg{value.get<bool>()};
      return std::nullopt;
  }
  return std::nullopt;
}

// A linear search; the pointer goes into `fields` and holds only while that list is not changed.
const FieldDesc* TypeDesc::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpDesc* TypeDesc::FindOp(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

Json TypeDesc::Dump(const Component& c) const {
  Json out = Json::object();
  for (const auto& f : fields) out[f.name] = f.dump(c);
  return out;
}

Registry& Registry::Global() {
  // Made on the first call, so registrations that run during static initialisation find it ready,
  // whatever order the source files start in.
  static Registry registry;
  return registry;
}

void Registry::Add(std::unique_ptr<TypeDesc> desc) {
  // A component made from its description knows it at once: attaching it looks nothing up.
  if (desc->create)
    desc->create = [make = std::move(desc->create), d = desc.get()] {
      std::unique_ptr<Component> c = make();
      c->type_ = d;
      return c;
    };
  byType_[desc->type] = desc.get();
  std::string name = desc->name;
  // byName_ owns the description and byType_ only points to it. Names must be unique: a second
  // description under the same name would destroy the first, which components already made still
  // point to.
  byName_[name] = std::move(desc);
}

const TypeDesc* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeDesc* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeDesc*> Registry::All() const {
  std::vector<const TypeDesc*> out;
  for (const auto& [name, d] : byName_) out.push_back(d.get());
  return out;
}

Json DumpObject(const SceneObject* o) {
  // Gives JSON null, so a reference to nothing still shows up in a dump.
  if (!o) return nullptr;
  return Json{{"path", o->Path()}, {"shown", o->Shown()}};
}

namespace {
// An exact type name wins over a derived type, whatever the order of the components: if a derived
// component stands before one of the named type itself, the latter is still returned.
Component* FindByTypeName(SceneObject& o, std::string_view typeName) {
  for (const auto& c : o.Components())
    if (c->Type() && c->Type()->name == typeName) return c.get();
  // A component of a type derived from the named one also answers.
  if (const TypeDesc* d = Registry::Global().Find(typeName))
    for (const auto& c : o.Components())
      if (d->isInstance(*c)) return c.get();
  return nullptr;
}
}  // namespace

void Binding::Fire() const {
  SceneObject* o = target.Get();
  // A target that was destroyed or never set makes firing do nothing, without an error; so does a
  // missing component.
  if (!o) return;
  Component* c = FindByTypeName(*o, component);
  if (!c) return;
  CallOpGuarded(*c, op, arg);
}

// Returns false without calling anything when the component has no description, the operation is
// unknown or the argument has the wrong type.
bool CallOp(Component& c, std::string_view op, const OpArg& arg) {
  const TypeDesc* d = c.Type();
  if (!d) return false;
  const OpDesc* o = d->FindOp(op);
  if (!o) return false;
  // No conversion takes place: an int is refused by an operation that takes a Float. An operation
  // of kind None accepts whatever is passed.
  const bool fits = (o->arg == ArgKind::None) || (o->arg == ArgKind::Int && std::holds_alternative<int>(arg)) ||
                    (o->arg == ArgKind::Float && std::holds_alternative<float>(arg)) ||
                    (o->arg == ArgKind::String && std::holds_alternative<std::string>(arg)) ||
                    (o->arg == ArgKind::Bool && std::holds_alternative<bool>(arg));
  if (!fits) return false;
  o->call(c, arg);
  return true;
}

void CallOpGuarded(Component& c, std::string_view op, const OpArg& arg) {
  Engine& e = c.GetEngine();
  e.Guard(&c, std::string(op).c_str(), [&] {
    // CallOp does not say which of its tests failed, so an unknown operation gets this same
    // message.
    if (!CallOp(c, op, arg)) e.Log().Error("no operation \"" + std::string(op) + "\" of " + c.TypeName() + " takes that argument");
  });
}

// ---- field traits that need the asset store or more than a line ----

namespace {
// Relies on ctx.Fail not returning: past a failed check the code would read missing elements or an
// empty optional. A bad second element is reported at p + "/1".
void LoadFloats(float* out, size_t n, const Json& j, LoadContext& ctx, const std::string& p, const char* what) {
  if (!j.is_array() || j.size() != n) ctx.Fail(p, what);
  for (size_t i = 0; i < n; ++i) {
    const auto f = FloatOf(j[i]);
    if (!f) ctx.Fail(p + "/" + std::to_string(i), "a number");
    out[i] = *f;
  }
}
}  // namespace

void FieldTraits<Color>::Load(Color& v, const Json& j, LoadContext& ctx, const std::string& p) {
  if (j.is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Two hex digits become a fraction of 255: in "#ff8000" they give 1.0, 128 / 255 = about
      // 0.502 and 0, and alpha is 1 as no fourth pair follows.
      auto hex = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
      // stoi throws on a pair such as "zz"; the empty catch then lets control fall to the failure
      // below, with v unchanged.
      try {
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
      } catch (...) {
      }
    }
    ctx.Fail(p, "a colour [r, g, b, a] or \"#rrggbb[aa]\"");
  }
  float c[4];
  // Three numbers mean an opaque colour; an array of another length has to pass the check for
  // exactly four.
  if (j.is_array() && j.size() == 3) {
    LoadFloats(c, 3, j, ctx, p, "a colour [r, g, b, a]");
    c[3] = 1.0f;
  } else {
    LoadFloats(c, 4, j, ctx, p, "a colour [r, g, b, a]");
  }
  v = {c[0], c[1], c[2], c[3]};
}

void FieldTraits<Vec2>::Load(Vec2& v, const Json& j, LoadContext& ctx, const std::string& p) {
  float c[2];
  LoadFloats(c, 2, j, ctx, p, "a vector [x, y]");
  v = {c[0], c[1]};
}

void FieldTraits<Vec3>::Load(Vec3& v, const Json& j, LoadContext& ctx, const std::string& p) {
  float c[3];
  LoadFloats(c, 3, j, ctx, p, "a vector [x, y, z]");
  v = {c[0], c[1], c[2]};
}

// null clears the sprite and a string is looked up by name. A failed lookup is turned into a load
// failure, so the message names the place in the JSON as well as the asset's own reason.
void FieldTraits<Sprite>::Load(Sprite& v, const Json& j, LoadContext& ctx, const std::string& p) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) ctx.Fail(p, "a sprite name");
  try {
    v = ctx.Assets().GetSprite(j.get<std::string>());
  } catch (const AssetError& e) {
    ctx.Fail(p, std::string("an existing sprite (") + e.what() + ")");
  }
}

void FieldTraits<AudioClip>::Load(AudioClip& v, const Json& j, LoadContext& ctx, const std::string& p) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) ctx.Fail(p, "an audio clip name");
  try {
    v = ctx.Assets().GetClip(j.get<std::string>());
  } catch (const AssetError& e) {
    ctx.Fail(p, std::string("an existing audio clip (") + e.what() + ")");
  }
}

void FieldTraits<AnimationController>::Load(AnimationController& v, const Json& j, LoadContext& ctx,
                                            const std::string& p) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) ctx.Fail(p, "an animation controller name");
  try {
    v = ctx.Assets().GetController(j.get<std::string>());
  } catch (const AssetError& e) {
    ctx.Fail(p, std::string("an existing animation controller (") + e.what() + ")");
  }
}

// Component, operation and argument are settled at once from the registry, so mistakes in them
// show up at load and not when the binding fires. Only the target has to wait for its object.
void FieldTraits<Binding>::Load(Binding& v, const Json& j, LoadContext& ctx, const std::string& p) {
  if (!j.is_object()) ctx.Fail(p, "a binding {\"target\", \"component\", \"op\", \"arg\"}");
  // Unknown keys are refused, so a misspelt "arg" is reported and not taken for a missing one.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg")
      ctx.Fail(p + "/" + it.key(), "one of target, component, op, arg");
  if (!j.contains("target") || !j["target"].is_string()) ctx.Fail(p + "/target", "an object path");
  if (!j.contains("component") || !j["component"].is_string()) ctx.Fail(p + "/component", "a component type name");
  if (!j.contains("op") || !j["op"].is_string()) ctx.Fail(p + "/op", "an operation name");
  v.component = j["component"].get<std::string>();
  v.op = j["op"].get<std::string>();
  const TypeDesc* type = Registry::Global().Find(v.component);
  if (!type) ctx.Fail(p + "/component", "a known component type, not \"" + v.component + "\"");
  const OpDesc* op = type->FindOp(v.op);
  if (!op) ctx.Fail(p + "/op", "an operation of " + v.component + ", not \"" + v.op + "\"");
  // A missing "arg" counts as null, which fits only an operation of kind None. For one of kind
  // Int, "arg": "3" fails with "an integer for" and the operation's name.
  auto arg = ArgFromJson(op->arg, j.contains("arg") ? j["arg"] : Json(nullptr));
  if (!arg) ctx.Fail(p + "/arg", std::string(ArgKindName(op->arg)) + " for " + v.component + "." + v.op);
  v.arg = *arg;
  Binding* field = &v;
  LoadContext* c = &ctx;
  std::string component = v.component;
  // Runs after Load has returned, so v and ctx must stay at their addresses until then; the path
  // and component name are copied because they are locals or references.
  ctx.DeferObject(p + "/target", j["target"].get<std::string>(), [field, c, p, component](SceneObject& o) {
    bool found = false;
    const TypeDesc* d = Registry::Global().Find(component);
    for (const auto& comp : o.Components())
      if (d->isInstance(*comp)) found = true;
    if (!found) c->Fail(p + "/target", "an object that carries a " + component);
    field->target.Set(&o);
  });
}

Json FieldTraits<Binding>::Dump(const Binding& v) {
  Json arg = nullptr;
  // The variant holds one alternative, so at most one of these four tests matches; with none, arg
  // stays null.
  if (auto* i = std::get_if<int>(&v.arg)) arg = *i;
  if (auto* f = std::get_if<float>(&v.arg)) arg = *f;
  if (auto* s = std::get_if<std::string>(&v.arg)) arg = *s;
  if (auto* b = std::get_if<bool>(&v.arg)) arg = *b;
  SceneObject* o = v.target.Get();
  return Json{{"target", o ? Json(o->Path()) : Json(nullptr)}, {"component", v.component}, {"op", v.op}, {"arg", arg}};
}

}  // namespace tb
