#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>

/// \file
/// Components describe their scene-data fields and bindable methods once, next
/// to their declaration:
///
/// ```cpp
///   class ZombieAttack : public gloam::Component {
///   public:
///     float distance = 3.5f;
///     gloam::SceneObject* hands = nullptr;
///     void Attack();
///     static void Reflect(gloam::TypeBuilder<ZombieAttack>& t) {
///       t.Field("distance", &ZombieAttack::distance).Field("hands", &ZombieAttack::hands)
///        .Method("Attack", &ZombieAttack::Attack);
///     }
///   };
/// ```
///
/// and register their type name in their .cpp file:
///
/// ```cpp
///   #include <gloamrest/engine/scenedata/Registration.h>
///   GLOAM_REGISTER_COMPONENT(AI::ZombieAttack, "AI::ZombieAttack");
/// ```
///
/// Reflect may also be defined in the .cpp, after that include. A scene file
/// then names the type and sets fields by their names:
///
/// ```json
///   {"type": "AI::ZombieAttack", "fields": {"distance": 4, "hands": "./Hands"}}
/// ```
///
/// The loader checks what it reads: an unknown type or field, a value of the
/// wrong kind or out of the field's range, a path, component, template or
/// asset that does not resolve, and a failed Check are load errors
/// (SceneLoadError) naming the file, the object path, the component and the
/// field, with what to do. A field the data leaves out keeps the value the
/// class gives it. Nothing is silently defaulted.
///
/// Plain structs held in fields (list entries of a component) describe their
/// fields the same way with a static Reflect(gloam::TypeBuilder<S>&).
namespace gloam {

class BindContext;

/// One scene-data field of a type, as TypeBuilder::Field describes it.
struct FieldInfo {
  /// The key scene data sets it by.
  std::string name;
  /// Reads the JSON value into the field of `self` (the exact owning type);
  /// throws SceneLoadError at `ctx`'s place on a bad value.
  std::function<void(void* self, const nlohmann::json& value, BindContext& ctx)> read;
};

/// The argument a bindable method takes: none, or one of int, float, bool, std::string.
enum class ArgumentKind { None, Int, Float, Bool, String };
/// As an error message says it ("a whole number", "true or false").
const char* ToString(ArgumentKind kind);

/// One bindable method of a component type, as TypeBuilder::Method describes it.
struct MethodInfo {
  /// The name a call in scene data gives ("method": "Attack").
  std::string name;
  /// What a call must give as its "argument".
  ArgumentKind argument = ArgumentKind::None;
  /// Calls the method on `target` (of the registered type) with the call's argument.
  std::function<void(Component& target, const CallArgument& argument)> invoke;
};

/// What scene data knows of a type: its name, fields, bindable methods and
/// checks. Made once at registration and kept for the process.
struct TypeInfo {
  /// The registered name ("AI::ZombieAttack"); for a plain struct, its C++ type's name.
  std::string name;
  /// In the order Reflect describes them.
  std::vector<FieldInfo> fields;
  /// In the order Reflect describes them.
  std::vector<MethodInfo> methods;
  /// Makes a default instance (components only).
  std::function<std::unique_ptr<Component>()> create;
  /// The registered type's address inside a component of it (components only).
  std::function<void*(Component&)> self;
  /// Checks of what the game requires of the data as a whole; each gives an
  /// empty text when the data is sound, else what is wrong.
  std::vector<std::function<std::string(const void* self)>> checks;

  /// The field of that name, or null.
  const FieldInfo* FindField(std::string_view field) const;
  /// The first method of that name, or null (overloads share a name).
  const MethodInfo* FindMethod(std::string_view method) const;
};

template <class T>
class TypeBuilder;

/// A type that describes its fields with a static Reflect(TypeBuilder<T>&).
template <class T>
concept Reflected = requires(TypeBuilder<T>& b) { T::Reflect(b); };

/// The field description of a plain struct, made once (defined in Registration.h).
template <Reflected S>
const TypeInfo& StructInfo();

/// What a type's Reflect uses to describe itself. Each call returns the
/// builder, so calls chain.
template <class T>
class TypeBuilder {
public:
  /// Fills `info` (the registry makes builders; a Reflect only uses one).
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A field scene data sets by `name`. Its type F needs a FieldCodec<F>
  /// (see FieldCodec.h): bool, whole numbers, enums (by number), float,
  /// double, std::string, Vector2, Vector3, Quaternion (Euler degrees),
  /// SceneObject*, Transform*, pointers to components, const Template*,
  /// asset pointers, CallbackList, std::vector of any of these, and structs
  /// with a Reflect; another type fails to compile ("no scene-data reader for
  /// this field type") unless you give it a FieldCodec. `member` may belong
  /// to a base of T (a variant binding its base's fields) and may be private
  /// when Reflect is a member. Two fields of one name: the first is read.
  template <class F, class Owner>
    requires std::is_base_of_v<Owner, T>
  TypeBuilder& Field(std::string name, F Owner::*member);

  /// A method scene-data calls may bind (a button's onClick). It returns
  /// void and takes no argument or one bool, int, float or std::string (by
  /// value or const reference); anything else fails to compile. Methods may
  /// share a name when one takes no argument and one takes one: a call's
  /// "argument" picks. A call whose argument does not fit is a load error.
  template <class Owner, class... A>
    requires std::is_base_of_v<Owner, T>
  TypeBuilder& Method(std::string name, void (Owner::*fn)(A...));

  /// A load-time check of the bound data, run once the scene's objects exist
  /// and this component's references are bound: `check` returns what is wrong and what to
  /// write instead, or "" when the data is sound. A text fails the load,
  /// naming the object and the component.
  TypeBuilder& Check(std::function<std::string(const T&)> check) {
    info_.checks.push_back([check = std::move(check)](const void* self) {
      return check(*static_cast<const T*>(self));
    });
    return *this;
  }

private:
  TypeInfo& info_;
};

/// The component types scene data can name, process-wide. Types register
/// while the program starts (GLOAM_REGISTER_COMPONENT); afterwards it is only
/// read, from any thread. Registering is not locked: do it before engines run.
class ComponentRegistry {
public:
  /// The one registry of the process.
  static ComponentRegistry& Global();

  /// Registers T under `name`, describing it with T::Reflect when T has one.
  /// Use GLOAM_REGISTER_COMPONENT rather than calling it. A name is given
  /// once: when it is already taken (by T or by another type) the first
  /// registration stays, a line on stderr names the clash, and it returns
  /// false. Defined in scenedata/Registration.h, which a component's .cpp includes.
  template <std::derived_from<Component> T>
  bool Register(std::string name);

  /// By registered name, or null.
  const TypeInfo* Find(std::string_view name) const;
  /// By C++ type (the exact dynamic type of a component), or null.
  const TypeInfo* Find(std::type_index type) const;
  /// Every registered name, sorted.
  std::vector<std::string> names() const;

private:
  bool Add(std::type_index type, TypeInfo info);

  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

}  // namespace gloam

