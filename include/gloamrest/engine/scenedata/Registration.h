#pragma once

/// \file
/// The template bodies behind Reflection.h: include this in the .cpp of a
/// component (or of a struct with a Reflect), not in headers, since it brings
/// in the JSON reader.
#include <tuple>

#include <nlohmann/json.hpp>

#include <gloamrest/engine/scenedata/FieldCodec.h>
#include <gloamrest/engine/scenedata/Reflection.h>

/// \cond
template <std::derived_from<gloam::Component> T>
bool gloam::ComponentRegistry::Register(std::string name) {
  static_assert(std::is_default_constructible_v<T>, "components are made by scene data");
  TypeInfo info;
  info.name = name;
  info.create = [] { return std::make_unique<T>(); };
  info.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
  if constexpr (Reflected<T>) {
    TypeBuilder<T> builder(info);
    T::Reflect(builder);
  }
  return Add(std::type_index(typeid(T)), std::move(info));
}
/// \endcond

/// Pastes two tokens after expanding them (a unique name per registration line).
#define GLOAM_CONCAT_INNER(a, b) a##b
/// \copydoc GLOAM_CONCAT_INNER
#define GLOAM_CONCAT(a, b) GLOAM_CONCAT_INNER(a, b)
/// Registers a component type under its scene-data name while the program
/// starts. Write it once per type, at namespace scope in the type's .cpp:
///
/// ```cpp
///   GLOAM_REGISTER_COMPONENT(MyGame::Lamp, "MyGame::Lamp");
/// ```
///
/// The type must be default-constructible (scene data makes it). Names are
/// the type's scene-data identity, so give each type its own ("Game::Name"
/// keeps clear of the engine's "Camera", "UI::Button"...); a name registered
/// twice keeps the first (see ComponentRegistry::Register). Built into a
/// static library that nothing else references, the linker may drop the file
/// and with it the registration: link such files into the program itself (an
/// object library or the executable's sources) and the type is there.
#define GLOAM_REGISTER_COMPONENT(Type, Name)                                     \
  [[maybe_unused]] static const bool GLOAM_CONCAT(gloamRegistered_, __LINE__) = \
      ::gloam::ComponentRegistry::Global().Register<Type>(Name)

/// \cond
template <class T>
template <class F, class Owner>
  requires std::is_base_of_v<Owner, T>
gloam::TypeBuilder<T>& gloam::TypeBuilder<T>::Field(std::string name, F Owner::*member) {
  info_.fields.push_back(FieldInfo{
      std::move(name), [member](void* self, const nlohmann::json& value, BindContext& ctx) {
        T* owner = static_cast<T*>(self);
        FieldCodec<F>::Read(owner->*member, value, ctx);
      }});
  return *this;
}

template <class T>
template <class Owner, class... A>
  requires std::is_base_of_v<Owner, T>
gloam::TypeBuilder<T>& gloam::TypeBuilder<T>::Method(std::string name, void (Owner::*fn)(A...)) {
  static_assert(sizeof...(A) <= 1, "a bound method takes at most one argument");
  MethodInfo m;
  m.name = std::move(name);
  if constexpr (sizeof...(A) == 0) {
    m.argument = ArgumentKind::None;
    m.invoke = [fn](Component& c, const CallArgument&) { (static_cast<Owner&>(static_cast<T&>(c)).*fn)(); };
  } else {
    using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
    if constexpr (std::is_same_v<Arg, bool>) {
      m.argument = ArgumentKind::Bool;
    } else if constexpr (std::is_same_v<Arg, int>) {
      m.argument = ArgumentKind::Int;
    } else if constexpr (std::is_same_v<Arg, float>) {
      m.argument = ArgumentKind::Float;
    } else if constexpr (std::is_same_v<Arg, std::string>) {
      m.argument = ArgumentKind::String;
    } else {
      static_assert(sizeof(Arg) == 0, "bound methods take bool, int, float or std::string");
    }
    m.invoke = [fn](Component& c, const CallArgument& a) {
      (static_cast<Owner&>(static_cast<T&>(c)).*fn)(std::get<Arg>(a));
    };
  }
  info_.methods.push_back(std::move(m));
  return *this;
}

template <gloam::Reflected S>
const gloam::TypeInfo& gloam::StructInfo() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = typeid(S).name();
    TypeBuilder<S> builder(i);
    S::Reflect(builder);
    return i;
  }();
  return info;
}
/// \endcond
