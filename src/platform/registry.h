#pragma once
// The component registry: each component type describes its fields (with their types) and its
// named operations (with their argument type) once. Scene files, button bindings, the runner's
// `call` step and delayed calls by name all use that one description.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/json_text.h"
#include "platform/types.h"

namespace tb {

using Json = nlohmann::json;

enum class ArgKind { None, Int, Float, String, Bool };
using OpArg = std::variant<std::monostate, int, float, std::string, bool>;
const char* ArgKindName(ArgKind kind);
// Converts a JSON value to an argument of `kind`; nullopt when it does not fit.
std::optional<OpArg> ArgFromJson(ArgKind kind, const Json& value);

// Where scene-file values are read: reports errors with the JSON path and resolves object paths
// once the whole scene is built.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  [[noreturn]] virtual void Fail(const std::string& jsonPath, const std::string& expected) = 0;
  virtual void DeferObject(const std::string& jsonPath, const std::string& objectPath,
                           std::function<void(SceneObject&)> assign) = 0;
  virtual AssetStore& Assets() = 0;
};

// Sees one handle: its id, the object it names now (nullptr when empty or dead) and, for a
// component reference, that component.
using RefVisitor = std::function<void(ObjectId id, const SceneObject* object, const Component* component)>;

struct FieldDesc {
  std::string name;
  std::string typeName;
  std::function<void(Component&, const Json&, LoadContext&, const std::string& jsonPath)> load;
  std::function<Json(const Component&)> dump;
  // Set for fields that hold handles (object and component references, bindings, lists of them).
  std::function<void(const Component&, const RefVisitor&)> refs;
};

struct OpDesc {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct TypeDesc {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::function<bool(const Component&)> isInstance;
  std::vector<FieldDesc> fields;
  std::vector<OpDesc> ops;

  const FieldDesc* FindField(std::string_view n) const;
  const OpDesc* FindOp(std::string_view n) const;
  // Every field of `c` as JSON (object references as {"path", "shown"}).
  Json Dump(const Component& c) const;
};

class Registry {
 public:
  static Registry& Global();
  void Add(std::unique_ptr<TypeDesc> desc);
  const TypeDesc* Find(std::string_view name) const;
  const TypeDesc* Find(std::type_index type) const;
  std::vector<const TypeDesc*> All() const;

 private:
  std::map<std::string, std::unique_ptr<TypeDesc>, std::less<>> byName_;
  std::map<std::type_index, const TypeDesc*> byType_;
};

// A button, toggle or slider binding: calls `op` of the `component` on the `target` object.
struct Binding {
  ObjectRef target;
  std::string component;
  std::string op;
  OpArg arg;
  // Runs the bound operation; a missing target or component is skipped.
  void Fire() const;
};

inline void VisitRefs(const ObjectRef& r, const RefVisitor& v) { v(r.Id(), r.Get(), nullptr); }
template <class T>
  requires std::is_base_of_v<Component, T>
void VisitRefs(const Ref<T>& r, const RefVisitor& v) {
  const T* c = r.Get();
  v(r.Id(), c ? &c->Object() : nullptr, c);
}
inline void VisitRefs(const Binding& b, const RefVisitor& v) { VisitRefs(b.target, v); }
template <class T>
concept HoldsHandle = requires(const T& t, const RefVisitor& v) { VisitRefs(t, v); };
template <HoldsHandle T>
void VisitRefs(const std::vector<T>& list, const RefVisitor& v) {
  for (const T& e : list) VisitRefs(e, v);
}

// Runs the operation named `op` on `c` with `arg`. Returns false when there is no such operation
// or the argument does not fit. Exceptions reach the caller.
bool CallOp(Component& c, std::string_view op, const OpArg& arg = {});
// Runs an operation at an engine boundary: an exception is logged as an error and contained.
void CallOpGuarded(Component& c, std::string_view op, const OpArg& arg = {});

// ---- field traits: how a field type is read from a scene file and written to the trace ----

Json DumpObject(const SceneObject* o);

template <class T, class = void>
struct FieldTraits;

template <>
struct FieldTraits<int> {
  static const char* Name() { return "integer"; }
  static void Load(int& v, const Json& j, LoadContext& ctx, const std::string& p) {
    const auto n = Int32Of(j);
    if (!n) ctx.Fail(p, "an integer from -2147483648 to 2147483647");
    v = *n;
  }
  static Json Dump(const int& v) { return v; }
};
template <>
struct FieldTraits<float> {
  static const char* Name() { return "number"; }
  static void Load(float& v, const Json& j, LoadContext& ctx, const std::string& p) {
    const auto f = FloatOf(j);
    if (!f) ctx.Fail(p, "a number");
    v = *f;
  }
  static Json Dump(const float& v) { return v; }
};
template <>
struct FieldTraits<double> {
  static const char* Name() { return "number"; }
  static void Load(double& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_number()) ctx.Fail(p, "a number");
    v = j.get<double>();
  }
  static Json Dump(const double& v) { return v; }
};
template <>
struct FieldTraits<bool> {
  static const char* Name() { return "boolean"; }
  static void Load(bool& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_boolean()) ctx.Fail(p, "true or false");
    v = j.get<bool>();
  }
  static Json Dump(const bool& v) { return v; }
};
template <>
struct FieldTraits<std::string> {
  static const char* Name() { return "string"; }
  static void Load(std::string& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) ctx.Fail(p, "a string");
    v = j.get<std::string>();
  }
  static Json Dump(const std::string& v) { return v; }
};
template <>
struct FieldTraits<Color> {
  static const char* Name() { return "colour"; }
  static void Load(Color& v, const Json& j, LoadContext& ctx, const std::string& p);
  static Json Dump(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct FieldTraits<Vec2> {
  static const char* Name() { return "vector"; }
  static void Load(Vec2& v, const Json& j, LoadContext& ctx, const std::string& p);
  static Json Dump(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldTraits<Vec3> {
  static const char* Name() { return "vector3"; }
  static void Load(Vec3& v, const Json& j, LoadContext& ctx, const std::string& p);
  static Json Dump(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldTraits<Sprite> {
  static const char* Name() { return "sprite"; }
  static void Load(Sprite& v, const Json& j, LoadContext& ctx, const std::string& p);
  static Json Dump(const Sprite& v) { return v ? Json(v->name) : Json(nullptr); }
};
template <>
struct FieldTraits<AudioClip> {
  static const char* Name() { return "audio clip"; }
  static void Load(AudioClip& v, const Json& j, LoadContext& ctx, const std::string& p);
  static Json Dump(const AudioClip& v) { return v ? Json(v->name) : Json(nullptr); }
};
template <>
struct FieldTraits<AnimationController> {
  static const char* Name() { return "animation controller"; }
  static void Load(AnimationController& v, const Json& j, LoadContext& ctx, const std::string& p);
  static Json Dump(const AnimationController& v) { return v ? Json(v->name) : Json(nullptr); }
};
template <>
struct FieldTraits<ObjectRef> {
  static const char* Name() { return "object path"; }
  static void Load(ObjectRef& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail(p, "an object path (string) or null");
    ObjectRef* field = &v;
    ctx.DeferObject(p, j.get<std::string>(), [field](SceneObject& o) { field->Set(&o); });
  }
  static Json Dump(const ObjectRef& v) { return DumpObject(v.Get()); }
};
// A reference to a component of type T, given as the path of its object.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static const char* Name() { return "component reference"; }
  static void Load(Ref<T>& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (j.is_null()) return;
    std::string path;
    if (j.is_string()) {
      path = j.get<std::string>();
    } else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
      path = j["path"].get<std::string>();
    } else {
      ctx.Fail(p, "an object path (string), {\"path\": ...} or null");
    }
    Ref<T>* field = &v;
    LoadContext* c = &ctx;
    ctx.DeferObject(p, path, [field, c, p, path](SceneObject& o) {
      T* comp = o.GetComponent<T>();
      if (!comp) c->Fail(p, "object \"" + path + "\" to carry the component this field refers to");
      field->Set(comp);
    });
  }
  static Json Dump(const Ref<T>& v) {
    T* c = v.Get();
    return DumpObject(c ? &c->Object() : nullptr);
  }
};
template <>
struct FieldTraits<Binding> {
  static const char* Name() { return "binding"; }
  static void Load(Binding& v, const Json& j, LoadContext& ctx, const std::string& p);
  static Json Dump(const Binding& v);
};
template <class T>
struct FieldTraits<std::vector<T>> {
  static const char* Name() { return "list"; }
  static void Load(std::vector<T>& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_array()) ctx.Fail(p, std::string("a list of ") + FieldTraits<T>::Name());
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) FieldTraits<T>::Load(v[i], j[i], ctx, p + "/" + std::to_string(i));
  }
  static Json Dump(const std::vector<T>& v) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(FieldTraits<T>::Dump(e));
    return out;
  }
};
// Enumerations are given by their number in scene files.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* Name() { return "enumeration number"; }
  static void Load(E& v, const Json& j, LoadContext& ctx, const std::string& p) {
    const auto n = Int32Of(j);
    if (!n) ctx.Fail(p, "an enumeration number");
    v = static_cast<E>(*n);
  }
  static Json Dump(const E& v) { return static_cast<int>(v); }
};

// ---- describing a component type ----

template <class T>
struct ArgOf;
template <>
struct ArgOf<void> {
  static constexpr ArgKind kind = ArgKind::None;
};
template <>
struct ArgOf<int> {
  static constexpr ArgKind kind = ArgKind::Int;
  static int Get(const OpArg& a) { return std::get<int>(a); }
};
template <>
struct ArgOf<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  static float Get(const OpArg& a) { return std::get<float>(a); }
};
template <>
struct ArgOf<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  static bool Get(const OpArg& a) { return std::get<bool>(a); }
};
template <>
struct ArgOf<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
  static const std::string& Get(const OpArg& a) { return std::get<std::string>(a); }
};

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeDesc& desc) : desc_(desc) {}

  template <class F, class B>
  TypeBuilder& Field(std::string name, F B::*member) {
    static_assert(std::is_base_of_v<B, C>);
    FieldDesc f;
    f.name = std::move(name);
    f.typeName = FieldTraits<F>::Name();
    f.load = [member](Component& c, const Json& j, LoadContext& ctx, const std::string& p) {
      FieldTraits<F>::Load(static_cast<C&>(c).*member, j, ctx, p);
    };
    f.dump = [member](const Component& c) { return FieldTraits<F>::Dump(static_cast<const C&>(c).*member); };
    if constexpr (requires(const F& field, const RefVisitor& v) { VisitRefs(field, v); })
      f.refs = [member](const Component& c, const RefVisitor& v) { VisitRefs(static_cast<const C&>(c).*member, v); };
    desc_.fields.push_back(std::move(f));
    return *this;
  }

  template <class R, class B>
  TypeBuilder& Op(std::string name, R (B::*fn)()) {
    static_assert(std::is_base_of_v<B, C>);
    desc_.ops.push_back({std::move(name), ArgKind::None,
                         [fn](Component& c, const OpArg&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  template <class R, class B, class A>
  TypeBuilder& Op(std::string name, R (B::*fn)(A)) {
    static_assert(std::is_base_of_v<B, C>);
    using Arg = std::remove_cvref_t<A>;
    desc_.ops.push_back({std::move(name), ArgOf<Arg>::kind,
                         [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(ArgOf<Arg>::Get(a)); }});
    return *this;
  }

 private:
  TypeDesc& desc_;
};

template <class C>
concept Describable = requires(TypeBuilder<C>& b) { C::Describe(b); };

template <class C>
bool RegisterComponent(const char* name) {
  auto desc = std::make_unique<TypeDesc>();
  desc->name = name;
  desc->type = typeid(C);
  desc->create = [] { return std::unique_ptr<Component>(new C()); };
  desc->isInstance = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
  if constexpr (Describable<C>) {
    TypeBuilder<C> b(*desc);
    C::Describe(b);
  }
  Registry::Global().Add(std::move(desc));
  return true;
}

}  // namespace tb

// Registers a component type under its own name; put it in the type's source file.
#define TB_REGISTER_COMPONENT(Type) \
  [[maybe_unused]] static const bool tb_registered_##Type = ::tb::RegisterComponent<Type>(#Type)
