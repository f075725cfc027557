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

// Components describe their scene-data fields and bindable methods once, next
// to their declaration:
//
//   class ZombieAttack : public gloam::Component {
//   public:
//     float distance = 3.5f;
//     gloam::SceneObject* hands = nullptr;
//     void Attack();
//     static void Reflect(gloam::TypeBuilder<ZombieAttack>& t) {
//       t.Field("distance", &ZombieAttack::distance).Field("hands", &ZombieAttack::hands)
//        .Method("Attack", &ZombieAttack::Attack);
//     }
//   };
//
// and register their type name in their .cpp file:
//
//   #include <gloamrest/engine/scenedata/Registration.h>
//   GLOAM_REGISTER_COMPONENT(AI::ZombieAttack, "AI::ZombieAttack");
//
// Reflect may also be defined in the .cpp, after that include.
//
// Plain structs held in fields (list entries of a component) describe their
// fields the same way with a static Reflect(gloam::TypeBuilder<S>&).
namespace gloam {

class BindContext;

struct FieldInfo {
  std::string name;
  // Reads the JSON value into the field of `self` (the exact owning type).
  std::function<void(void* self, const nlohmann::json& value, BindContext& ctx)> read;
};

enum class ArgumentKind { None, Int, Float, Bool, String };
const char* ToString(ArgumentKind kind);

struct MethodInfo {
  std::string name;
  ArgumentKind argument = ArgumentKind::None;
  std::function<void(Component& target, const CallArgument& argument)> invoke;
};

struct TypeInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::function<std::unique_ptr<Component>()> create;  // components only
  std::function<void*(Component&)> self;                // components only
  // Checks of what the game requires of the data as a whole; each gives an
  // empty text when the data is sound, else what is wrong.
  std::vector<std::function<std::string(const void* self)>> checks;

  const FieldInfo* FindField(std::string_view field) const;
  const MethodInfo* FindMethod(std::string_view method) const;
};

template <class T>
class TypeBuilder;

template <class T>
concept Reflected = requires(TypeBuilder<T>& b) { T::Reflect(b); };

// The field description of a plain struct, made once.
template <Reflected S>
const TypeInfo& StructInfo();

template <class T>
class TypeBuilder {
public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // `member` may belong to a base of T (a variant binding its base's fields).
  template <class F, class Owner>
    requires std::is_base_of_v<Owner, T>
  TypeBuilder& Field(std::string name, F Owner::*member);

  template <class Owner, class... A>
    requires std::is_base_of_v<Owner, T>
  TypeBuilder& Method(std::string name, void (Owner::*fn)(A...));

  // A load-time check of the bound data: `check` returns what is wrong, or "".
  TypeBuilder& Check(std::function<std::string(const T&)> check) {
    info_.checks.push_back([check = std::move(check)](const void* self) {
      return check(*static_cast<const T*>(self));
    });
    return *this;
  }

private:
  TypeInfo& info_;
};

class ComponentRegistry {
public:
  static ComponentRegistry& Global();

  // Defined in scenedata/Registration.h, which a component's .cpp includes.
  template <std::derived_from<Component> T>
  bool Register(std::string name);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

private:
  void Add(std::type_index type, TypeInfo info);

  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

}  // namespace gloam

