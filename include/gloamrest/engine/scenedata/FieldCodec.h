#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Math.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/core/Template.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

/// \file
/// How scene data reads a field of each type. A field type F is readable when
/// FieldCodec<F> exists: this file gives them for the engine's value types
/// (listed at TypeBuilder::Field). For a type of your own, specialise it in
/// namespace gloam, seen before the component's registration (in its .cpp or
/// a header the .cpp includes):
///
/// ```cpp
///   namespace gloam {
///   template <>
///   struct FieldCodec<MyGame::Weather> {  // read by name, not by number
///     static void Read(MyGame::Weather& out, const nlohmann::json& j, BindContext& ctx) {
///       if (j == "sun") out = MyGame::Weather::Sun;
///       else if (j == "rain") out = MyGame::Weather::Rain;
///       else ctx.Fail("expected \"sun\" or \"rain\", got " + JsonKind(j));
///     }
///   };
///   }  // namespace gloam
/// ```
///
/// Read sets `out` from `j` or calls ctx.Fail, which throws SceneLoadError
/// naming the file, object path, component and field; the load then fails as
/// a whole. A reference that names something built later
/// goes through ctx.Defer. A structure with named fields is simpler as a
/// struct with a static Reflect, which needs no codec.
namespace gloam {

class Engine;
class Scene;

/// Where a value sits in scene data, for error messages. Empty parts are left out.
struct DataLocation {
  /// The scene file as the engine shows it (its path in the scene directory).
  std::string file;
  /// The object's path from its root ("Canvas/Shop/BuyHand").
  std::string objectPath;
  /// The component's registered type name.
  std::string component;
  /// The field, with list indices and struct members ("entries[2].weight").
  std::string field;

  /// "file: object 'A/B', component 'T', field 'f'".
  std::string Describe() const;
};

/// What binding a value needs: the place it is read at, the object that owns
/// it, the scene its absolute paths and assets resolve in, and the fix-ups that
/// run once the whole tree exists (references may point forward). The loader
/// makes one per scene (and per template clone) and hands it to each Read.
class BindContext {
public:
  /// Reads data of `file` into `scene` for `engine` (the loader makes these).
  BindContext(Engine& engine, Scene& scene, std::string file)
      : engine_(engine), scene_(scene) {
    location.file = std::move(file);
  }

  /// The place being read; a codec that reads parts (list entries) extends
  /// `field` while it reads them and puts it back after.
  DataLocation location;
  /// The object whose component is being read; relative paths start here.
  SceneObject* owner = nullptr;

  /// The engine the scene is built for.
  Engine& engine() const { return engine_; }
  /// The scene being built; its assets and templates are what names resolve to.
  Scene& scene() const { return scene_; }

  /// Throws SceneLoadError: this place, then `what` (say what is wrong and what to write).
  [[noreturn]] void Fail(const std::string& what) const;
  /// The same at a place kept from earlier (inside a fix-up).
  [[noreturn]] static void Fail(const DataLocation& where, const std::string& what);

  /// Runs `fixup` after the tree is built, with the place it was deferred at;
  /// for references that may name objects built later. Anything it throws
  /// other than SceneLoadError becomes a load error at that place. Whatever
  /// it writes to must not move before then (a list's entries stay put).
  void Defer(std::function<void(const DataLocation&)> fixup);
  /// Runs the fix-ups in the order they were deferred (the loader calls it).
  void RunFixups();

  /// "." is `from`, "./A/B" and "../A" go from it; anything else is a path
  /// from the roots of the scene being built, then of the active scene, then
  /// of the persistent objects; a bare name with no "/" that is not a root
  /// finds the first object of that name anywhere in the active scene or the
  /// persistent objects (as Engine::Find). Null when none.
  SceneObject* ResolvePath(SceneObject* from, std::string_view path) const;
  /// The scene's template of that name, or null.
  const Template* ResolveTemplate(std::string_view name) const;

private:
  Engine& engine_;
  Scene& scene_;
  std::vector<std::pair<DataLocation, std::function<void(const DataLocation&)>>> fixups_;
};

/// What kind of JSON value `j` is, as an error message says it ("a text", "a list").
std::string JsonKind(const nlohmann::json& j);
/// The component of that registered type on the object, or null.
Component* FindComponentOn(SceneObject& object, std::string_view typeName);
/// The registered component type of that name, or null.
const TypeInfo* FindRegisteredType(std::string_view typeName);
/// Reads a JSON object of fields into `self` (of the type `info` describes);
/// an unknown key is a load error ("unknown field").
void ReadStruct(const TypeInfo& info, void* self, const nlohmann::json& value, BindContext& ctx);
/// Reads a list of calls {"target", "component", "method", "argument"}; the
/// method must be bindable and the argument fit it, and the target must exist
/// with that component once the tree is built.
void ReadCallbackList(CallbackList& out, const nlohmann::json& value, BindContext& ctx);

/// Reads one field type from scene data: `static void Read(V& out, const
/// nlohmann::json& j, BindContext& ctx)`. Without a specialisation for V,
/// binding a field of type V fails to compile.
template <class V, class = void>
struct FieldCodec {
  static_assert(sizeof(V) == 0, "no scene-data reader for this field type");
};

/// true or false; nothing else (not 0 or 1).

template <>
struct FieldCodec<bool> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(bool& out, const nlohmann::json& j, BindContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonKind(j));
    out = j.get<bool>();
  }
};

/// A number the field's type cannot hold, with the range it can; throws SceneLoadError.
[[noreturn]] void FailOutOfRange(const nlohmann::json& j, std::string_view range, BindContext& ctx);

/// A whole number within the type's range; a fraction ("1.5") or a number out
/// of range is a load error.

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(I& out, const nlohmann::json& j, BindContext& ctx) {
    if (!j.is_number_integer() && !j.is_binary()) ctx.Fail("expected a whole number, got " + JsonKind(j));
    const std::string range = std::to_string(std::numeric_limits<I>::min()) + " to " +
                              std::to_string(std::numeric_limits<I>::max());
    if (j.is_binary()) FailOutOfRange(j, range, ctx);
    if (j.is_number_unsigned()) {
      const auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) FailOutOfRange(j, range, ctx);
      out = static_cast<I>(v);
      return;
    }
    const auto v = j.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
      FailOutOfRange(j, range, ctx);
    out = static_cast<I>(v);
  }
};

/// An enum, written as its number. The number is only checked against the
/// underlying type's range, not against the enumerators: a component whose
/// enum must be one of them adds a TypeBuilder::Check.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(E& out, const nlohmann::json& j, BindContext& ctx) {
    std::underlying_type_t<E> raw{};
    FieldCodec<std::underlying_type_t<E>>::Read(raw, j, ctx);
    out = static_cast<E>(raw);
  }
};

/// Any number the type holds (whole numbers too); beyond its range is a load error.
template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(F& out, const nlohmann::json& j, BindContext& ctx) {
    if (!j.is_number() && !j.is_binary()) ctx.Fail("expected a number, got " + JsonKind(j));
    constexpr const char* range = sizeof(F) == sizeof(float) ? "-3.4e38 to 3.4e38" : "-1.7e308 to 1.7e308";
    if (j.is_binary()) FailOutOfRange(j, range, ctx);
    const double v = j.get<double>();
    if (!(v >= -static_cast<double>(std::numeric_limits<F>::max()) &&
          v <= static_cast<double>(std::numeric_limits<F>::max())))
      FailOutOfRange(j, range, ctx);
    out = static_cast<F>(v);
  }
};

/// A JSON text, UTF-8 as written.
template <>
struct FieldCodec<std::string> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(std::string& out, const nlohmann::json& j, BindContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a text, got " + JsonKind(j));
    out = j.get<std::string>();
  }
};

/// The numbers of a list of exactly `count` entries, each read (and named in
/// errors, "position[1]") as a float; `shape` tells the writer what is
/// expected ("[x, y, z]").
void ReadFloats(float* out, std::size_t count, const char* shape, const nlohmann::json& j, BindContext& ctx);

/// [x, y, z].
template <>
struct FieldCodec<Vector3> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(Vector3& out, const nlohmann::json& j, BindContext& ctx) {
    float v[3];
    ReadFloats(v, 3, "[x, y, z]", j, ctx);
    out = {v[0], v[1], v[2]};
  }
};

/// [x, y].
template <>
struct FieldCodec<Vector2> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(Vector2& out, const nlohmann::json& j, BindContext& ctx) {
    float v[2];
    ReadFloats(v, 2, "[x, y]", j, ctx);
    out = {v[0], v[1]};
  }
};

/// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<Quaternion> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(Quaternion& out, const nlohmann::json& j, BindContext& ctx) {
    Vector3 e;
    FieldCodec<Vector3>::Read(e, j, ctx);
    out = Quaternion::Euler(e);
  }
};

/// Reads an object path (or null) and hands the resolved object to `bind`
/// once the tree exists; a path that resolves to nothing is a load error.
/// Paths resolve as BindContext::ResolvePath does, from the owner.
template <class Bind>
void ReadObjectPath(const nlohmann::json& j, BindContext& ctx, Bind bind) {
  if (j.is_null()) return;
  if (!j.is_string()) ctx.Fail("expected an object path or null, got " + JsonKind(j));
  SceneObject* from = ctx.owner;
  std::string path = j.get<std::string>();
  ctx.Defer([bind, from, path, &ctx](const DataLocation& where) {
    SceneObject* target = ctx.ResolvePath(from, path);
    if (!target) BindContext::Fail(where, "no object at path '" + path + "'; check the object path");
    bind(*target);
  });
}

/// An object reference: a path, or null.
template <>
struct FieldCodec<SceneObject*> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(SceneObject*& out, const nlohmann::json& j, BindContext& ctx) {
    out = nullptr;
    ReadObjectPath(j, ctx, [&out](SceneObject& target) { out = &target; });
  }
};

/// A transform reference: the transform of the object at a path, or null.
template <>
struct FieldCodec<Transform*> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(Transform*& out, const nlohmann::json& j, BindContext& ctx) {
    out = nullptr;
    ReadObjectPath(j, ctx, [&out](SceneObject& target) { out = &target.transform(); });
  }
};

/// A component reference: "Path" (the first component of the field's type on
/// that object) or {"path": "Path", "component": "Type::Name"}, or null. A
/// missing object, a missing component, or one that does not fit the field
/// is a load error.
template <class C>
struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(C*& out, const nlohmann::json& j, BindContext& ctx) {
    out = nullptr;
    if (j.is_null()) return;
    std::string path;
    std::string typeName;
    if (j.is_string()) {
      path = j.get<std::string>();
    } else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
      path = j["path"].get<std::string>();
      if (j.contains("component")) {
        if (!j["component"].is_string()) ctx.Fail("\"component\" must be a type name");
        typeName = j["component"].get<std::string>();
        if (!FindRegisteredType(typeName)) ctx.Fail("unknown component type '" + typeName + "'");
      }
      for (const auto& [k, v] : j.items())
        if (k != "path" && k != "component") ctx.Fail("unknown key '" + k + "' in a component reference");
    } else {
      ctx.Fail("expected an object path, {\"path\": ..., \"component\": ...} or null, got " + JsonKind(j));
    }
    SceneObject* from = ctx.owner;
    ctx.Defer([&out, from, path, typeName, &ctx](const DataLocation& where) {
      SceneObject* target = ctx.ResolvePath(from, path);
      if (!target) BindContext::Fail(where, "no object at path '" + path + "'; check the object path");
      if (typeName.empty()) {
        out = target->GetComponent<C>();
        if (!out) BindContext::Fail(where, "object '" + path + "' has no component of the field's type");
      } else {
        Component* c = FindComponentOn(*target, typeName);
        if (!c) BindContext::Fail(where, "object '" + path + "' has no component '" + typeName + "'");
        out = dynamic_cast<C*>(c);
        if (!out) BindContext::Fail(where, "component '" + typeName + "' does not fit this field");
      }
    });
  }
};

/// A template, by name, of the same scene (or null); one that is not under
/// "templates" is a load error.
template <>
struct FieldCodec<const Template*> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(const Template*& out, const nlohmann::json& j, BindContext& ctx) {
    out = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail("expected a template name or null, got " + JsonKind(j));
    std::string name = j.get<std::string>();
    ctx.Defer([&out, name, &ctx](const DataLocation& where) {
      out = ctx.ResolveTemplate(name);
      if (!out) BindContext::Fail(where, "no template named '" + name + "'; add it under \"templates\"");
    });
  }
};

/// A named asset of the scene (or null), of the field's kind; one the scene
/// does not declare under "assets" is a load error.
template <class A>
struct FieldCodec<A*, std::enable_if_t<std::is_same_v<A, Texture> || std::is_same_v<A, Sprite> ||
                                       std::is_same_v<A, AudioClip> || std::is_same_v<A, AnimationClip>>> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(A*& out, const nlohmann::json& j, BindContext& ctx);
};

/// A list of bound calls (see ReadCallbackList); code listeners are added at run time.
template <>
struct FieldCodec<CallbackList> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(CallbackList& out, const nlohmann::json& j, BindContext& ctx) { ReadCallbackList(out, j, ctx); }
};

/// A JSON list, each entry read as V and named in errors by its index
/// ("clips[2]"). It replaces what the field held.
template <class V>
struct FieldCodec<std::vector<V>> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(std::vector<V>& out, const nlohmann::json& j, BindContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list, got " + JsonKind(j));
    out.clear();
    out.resize(j.size());  // element addresses stay put for the fix-ups
    const std::string field = ctx.location.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.location.field = field + "[" + std::to_string(i) + "]";
      if constexpr (std::is_same_v<V, bool>) {
        bool b = false;
        FieldCodec<bool>::Read(b, j[i], ctx);
        out[i] = b;
      } else {
        FieldCodec<V>::Read(out[i], j[i], ctx);
      }
    }
    ctx.location.field = field;
  }
};

/// A plain struct with a static Reflect, written as an object of its fields;
/// fields left out keep their defaults, an unknown key is a load error.
template <class S>
struct FieldCodec<S, std::enable_if_t<Reflected<S> && !std::is_base_of_v<Component, S>>> {
  /// Reads `j` into `out`; a bad value fails the load at ctx's place.
  static void Read(S& out, const nlohmann::json& j, BindContext& ctx) { ReadStruct(StructInfo<S>(), &out, j, ctx); }
};

}  // namespace gloam

#include <gloamrest/engine/core/Scene.h>

/// \cond
template <class A>
void gloam::FieldCodec<A*, std::enable_if_t<std::is_same_v<A, gloam::Texture> || std::is_same_v<A, gloam::Sprite> ||
                                            std::is_same_v<A, gloam::AudioClip> ||
                                            std::is_same_v<A, gloam::AnimationClip>>>::Read(A*& out,
                                                                                            const nlohmann::json& j,
                                                                                            BindContext& ctx) {
  out = nullptr;
  if (j.is_null()) return;
  if (!j.is_string()) ctx.Fail("expected an asset name or null, got " + JsonKind(j));
  const std::string name = j.get<std::string>();
  out = TableOf<A>(ctx.scene().assets()).Find(name);
  if (!out) ctx.Fail("no asset named '" + name + "' of this kind; declare it under \"assets\"");
}
/// \endcond
