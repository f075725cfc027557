/*
 * Connects component types to JSON scene data by name. ComponentRegistry owns a TypeInfo for each
 * registered name, and ReadStruct and ReadCallbackList use such descriptions to fill fields and
 * lists of calls. BindContext carries the current location, so a failure throws an error that says
 * where it happened. Checks that need the finished object tree are deferred and must be run later
 * by RunFixups. At run time CallbackList::Invoke looks each target up again by path.
 */
#include <gloamrest/engine/scenedata/Reflection.h>

#include <algorithm>
#include <cstdio>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/FieldCodec.h>
#include "platform/engine/scenedata/SceneJson.h"

namespace gloam {

// The texts are worded to end a message such as "needs an argument: a whole number".
const char* ToString(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::None: return "no argument";
    case ArgumentKind::Int: return "a whole number";
    case ArgumentKind::Float: return "a number";
    case ArgumentKind::Bool: return "true or false";
    case ArgumentKind::String: return "a text";
  }
  return "?";
}

// The result points into the fields list, so it holds only while that list is unchanged; null
// means no such field.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const auto& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
  for (const auto& m : methods)
    if (m.name == method) return &m;
  return nullptr;
}

ComponentRegistry& ComponentRegistry::Global() {
  // Built on first use, so a registration made during static initialization finds it ready,
  // whatever the order of the source files.
  static ComponentRegistry registry;
  return registry;
}

bool ComponentRegistry::Add(std::type_index type, TypeInfo info) {
  // A second registration of a name keeps the first: replacing it would free
  // the description that the first type's entry (and its components) still use.
  if (const auto taken = byName_.find(info.name); taken != byName_.end()) {
    // Searched only to name the first type in the message. There may be no holder: a type
    // registered under a second name has no byType_ entry for that name.
    const auto holder = std::find_if(byType_.begin(), byType_.end(),
                                     [&](const auto& entry) { return entry.second == taken->second.get(); });
    const std::string first = holder == byType_.end() ? "another type" : holder->first.name();
    std::fprintf(stderr, "gloamrest: component name '%s' is registered twice (%s, then %s); the first stays. "
                 "Give each component type its own name and register it once.\n",
                 info.name.c_str(), first.c_str(), type.name());
    return false;
  }
  // Held on the heap, so the address that byType_ borrows stays the same when ownership moves into
  // byName_.
  auto owned = std::make_unique<TypeInfo>(std::move(info));
  byType_.try_emplace(type, owned.get());  // a type under two names keeps its first for TypeName
  // std::move is only a cast here: the key is read from owned before the assignment empties it.
  byName_[owned->name] = std::move(owned);
  return true;
}

const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* ComponentRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> names;
  for (const auto& [name, info] : byName_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// Empty parts are left out, giving for example: level.json: object 'Root/Door', component
// 'Animator', field 'defaultState'.
std::string DataLocation::Describe() const {
  std::string out = file;
  if (!objectPath.empty()) out += ": object '" + objectPath + "'";
  if (!component.empty()) out += ", component '" + component + "'";
  if (!field.empty()) out += ", field '" + field + "'";
  return out;
}

void BindContext::Fail(const std::string& what) const { Fail(location, what); }

// This must throw and not return: callers go on to use the value they just found missing, as
// ReadStruct does with its field pointer.
void BindContext::Fail(const DataLocation& where, const std::string& what) {
  throw SceneLoadError(where.Describe() + ": " + what);
}

// The location is stored with the fix-up, so a late failure names the field being read now, not
// the one read last.
void BindContext::Defer(std::function<void(const DataLocation&)> fixup) {
  fixups_.emplace_back(location, std::move(fixup));
}

void BindContext::RunFixups() {
  // A fix-up may defer more (a list inside a list), so run until none is left.
  for (std::size_t i = 0; i < fixups_.size(); ++i) {
    // Moved out before the call, because a fix-up that defers more can make the list grow and
    // relocate its entries while this one runs.
    auto [where, fixup] = std::move(fixups_[i]);
    try {
      fixup(where);
    } catch (const SceneLoadError&) {
      // This error already carries its location; other exceptions get it added below.
      throw;
    } catch (const std::exception& e) {
      Fail(where, std::string("cannot be bound (") + e.what() + ")");
    }
  }
  fixups_.clear();
}

// A path starting with a dot is walked from the given object; other paths are searched in this
// context's scene, then the active scene, then through the engine. An empty path gives null.
SceneObject* BindContext::ResolvePath(SceneObject* from, std::string_view path) const {
  if (path.empty()) return nullptr;
  if (path.front() == '.') {
    SceneObject* at = from;
    // From Root/Lamp, "../Door/Handle" climbs to Root, then goes down to Door and Handle. A step
    // that is not found makes the position null, which ends the walk.
    while (at && !path.empty()) {
      const auto slash = path.find('/');
      const std::string_view step = path.substr(0, slash);
      if (step == ".") {
      } else if (step == "..") {
        at = at->parent();
      } else {
        at = at->FindChild(step);
      }
      path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
  }
  // This scene goes first, so its own object wins over one with the same path in the active scene.
  if (SceneObject* found = scene_.FindPath(path)) return found;
  if (&scene_ != &engine_.activeScene())
    if (SceneObject* found = engine_.activeScene().FindPath(path)) return found;
  return engine_.Find(path);
}

const Template* BindContext::ResolveTemplate(std::string_view name) const { return scene_.FindTemplate(name); }

std::string JsonKind(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "true/false";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "a whole number";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    // JSON text cannot contain binary values, so this kind is free to carry a number that did not
    // fit.
    case nlohmann::json::value_t::binary: return "the number " + scenedata::OutOfRangeNumberText(j) + ", out of range";
    default: return "something else";
  }
}

void FailOutOfRange(const nlohmann::json& j, std::string_view range, BindContext& ctx) {
  // Dumping a binary value would print its bytes instead of the number.
  const std::string text = j.is_binary() ? scenedata::OutOfRangeNumberText(j) : j.dump();
  ctx.Fail("the number " + text + " is out of range (this field holds " + std::string(range) + ")");
}

void ReadFloats(float* out, std::size_t count, const char* shape, const nlohmann::json& j, BindContext& ctx) {
  if (!j.is_array() || j.size() != count) ctx.Fail(std::string("expected ") + shape + ", got " + JsonKind(j));
  // The field name is extended for each element, so a bad third number is reported as position[2],
  // and put back afterwards for the caller's next field.
  const std::string field = ctx.location.field;
  for (std::size_t i = 0; i < count; ++i) {
    ctx.location.field = field + "[" + std::to_string(i) + "]";
    FieldCodec<float>::Read(out[i], j[i], ctx);
  }
  ctx.location.field = field;
}

Component* FindComponentOn(SceneObject& object, std::string_view typeName) { return object.GetComponent(typeName); }

const TypeInfo* FindRegisteredType(std::string_view typeName) { return ComponentRegistry::Global().Find(typeName); }

// Keys that are absent leave their fields as they were, while an unknown key fails, so a
// misspelled one is not passed over. Nested fields are reported with dots, as in outer.inner. self
// must point to an object of the type that info describes, since the type is erased here.
void ReadStruct(const TypeInfo& info, void* self, const nlohmann::json& value, BindContext& ctx) {
  if (!value.is_object()) ctx.Fail("expected an object of fields, got " + JsonKind(value));
  const std::string outer = ctx.location.field;
  for (const auto& [key, v] : value.items()) {
    ctx.location.field = outer.empty() ? key : outer + "." + key;
    const FieldInfo* field = info.FindField(key);
    if (!field) ctx.Fail("unknown field");
    field->read(self, v, ctx);
  }
  ctx.location.field = outer;
}

// Shape, names and argument are checked at once, the target only in a fix-up. Bindings are added
// as they are read, so when a later call fails, the earlier ones are already in the list.
void ReadCallbackList(CallbackList& out, const nlohmann::json& j, BindContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of calls {\"target\", \"component\", \"method\", \"argument\"}");
  const std::string field = ctx.location.field;
  for (std::size_t i = 0; i < j.size(); ++i) {
    ctx.location.field = field + "[" + std::to_string(i) + "]";
    const auto& call = j[i];
    if (!call.is_object()) ctx.Fail("a call must be an object");
    for (const auto& [key, v] : call.items())
      if (key != "target" && key != "component" && key != "method" && key != "argument")
        ctx.Fail("unknown key '" + key + "' in a call (allowed: target, component, method, argument)");
    for (const char* key : {"target", "component", "method"})
      if (!call.contains(key) || !call[key].is_string()) ctx.Fail(std::string("a call needs \"") + key + "\"");

    CallbackList::Binding b;
    b.owner = ctx.owner;
    b.targetPath = call["target"].get<std::string>();
    b.componentType = call["component"].get<std::string>();
    // This target means the object itself, not a component. Its binding gets no method, and Invoke
    // takes that as the sign for SetActive.
    if (b.componentType == CallbackList::kObjectTarget) {
      if (call["method"] != "SetActive") ctx.Fail("a GameObject target's only method is 'SetActive'");
      if (!call.contains("argument") || !call["argument"].is_boolean())
        ctx.Fail("'SetActive' needs an argument: true or false");
      b.argument = call["argument"].get<bool>();
      SceneObject* from = ctx.owner;
      // Copied for the fix-up, because b is moved into the list before it runs.
      const std::string path = b.targetPath;
      // ctx is captured by reference, so the context must stay alive and in place until RunFixups
      // is done.
      ctx.Defer([from, path, &ctx](const DataLocation& where) {
        if (!ctx.ResolvePath(from, path))
          BindContext::Fail(where, "no call target at path '" + path + "'; check the object path");
      });
      out.AddBinding(std::move(b));
      continue;
    }
    const TypeInfo* type = FindRegisteredType(b.componentType);
    if (!type) ctx.Fail("unknown component type '" + b.componentType + "'");
    const std::string method = call["method"].get<std::string>();
    // The plain lookup is a fallback that the loop replaces when an overload fits. With only
    // Pause(bool) listed and no argument given, the fallback stays, so the switch can report the
    // missing argument instead of an unknown method. The loop compares only whether there is an
    // argument, not its kind, so the first such overload is taken.
    b.method = type->FindMethod(method);
    // Overloads share a name (Pause and Pause(bool)): the call's argument picks one.
    for (const auto& m : type->methods)
      if (m.name == method && (m.argument != ArgumentKind::None) == call.contains("argument")) {
        b.method = &m;
        break;
      }
    if (!b.method) ctx.Fail("'" + b.componentType + "' has no bindable method '" + method + "'");

    const bool has = call.contains("argument");
    // The key is read only when present, since a const JSON object must not be indexed by a
    // missing key. The reference keeps the temporary alive through the switch.
    const auto& a = has ? call["argument"] : nlohmann::json();
    // Each value is read through the codec for its type into a local of that type, so the stored
    // argument holds the alternative that matches the method's kind.
    switch (b.method->argument) {
      case ArgumentKind::None:
        if (has) ctx.Fail("'" + method + "' takes no argument");
        break;
      case ArgumentKind::Int: {
        int v = 0;
        if (!has) ctx.Fail("'" + method + "' needs an argument: " + ToString(b.method->argument));
        FieldCodec<int>::Read(v, a, ctx);
        b.argument = v;
        break;
      }
      case ArgumentKind::Float: {
        float v = 0;
        if (!has) ctx.Fail("'" + method + "' needs an argument: " + ToString(b.method->argument));
        FieldCodec<float>::Read(v, a, ctx);
        b.argument = v;
        break;
      }
      case ArgumentKind::Bool: {
        bool v = false;
        if (!has) ctx.Fail("'" + method + "' needs an argument: " + ToString(b.method->argument));
        FieldCodec<bool>::Read(v, a, ctx);
        b.argument = v;
        break;
      }
      case ArgumentKind::String: {
        std::string v;
        if (!has) ctx.Fail("'" + method + "' needs an argument: " + ToString(b.method->argument));
        FieldCodec<std::string>::Read(v, a, ctx);
        b.argument = v;
        break;
      }
    }
    // The target must exist and carry the component once the tree is built.
    SceneObject* from = ctx.owner;
    const std::string path = b.targetPath;
    const std::string typeName = b.componentType;
    ctx.Defer([from, path, typeName, &ctx](const DataLocation& where) {
      SceneObject* target = ctx.ResolvePath(from, path);
      if (!target) BindContext::Fail(where, "no call target at path '" + path + "'; check the object path");
      if (!target->GetComponent(typeName))
        BindContext::Fail(where, "call target '" + path + "' has no component '" + typeName + "'");
    });
    out.AddBinding(std::move(b));
  }
  ctx.location.field = field;
}

// Runs the calls bound from scene data first, then the listeners added in code. A binding whose
// owner is gone is skipped without a warning.
void CallbackList::Invoke() const {
  for (const auto& b : bindings_) {
    if (!b.owner || b.owner->isDestroyed()) continue;
    Engine& engine = b.owner->engine();
    const char* methodName = b.method ? b.method->name.c_str() : "SetActive";
    engine.Contain("call " + b.componentType + "." + methodName + " from '" + b.owner->path() + "'", [&] {
      SceneObject* target = nullptr;
      // The target is looked up on each call, so one destroyed or replaced since loading is
      // noticed. Only a relative path needs the owner as its starting point.
      if (!b.targetPath.empty() && b.targetPath.front() == '.') {
        // A throwaway context that serves only to walk the path, so its location can stay empty.
        BindContext resolver(engine, *b.owner->scene(), {});
        target = resolver.ResolvePath(b.owner, b.targetPath);
      } else {
        target = engine.Find(b.targetPath);
      }
      if (!target || target->isDestroyed()) {
        Log::Warning("call target '" + b.targetPath + "' is gone; " + methodName + " skipped");
        // Leaves only the lambda, so the loop can go on to the next binding.
        return;
      }
      if (!b.method) {
        // A binding made by ReadCallbackList holds a bool here, because loading refused any other
        // argument for SetActive.
        target->SetActive(std::get<bool>(b.argument));
        return;
      }
      Component* c = target->GetComponent(b.componentType);
      if (!c) {
        Log::Warning("'" + b.targetPath + "' has no " + b.componentType + "; " + b.method->name + " skipped");
        return;
      }
      b.method->invoke(*c, b.argument);
    });
  }
  for (const auto& listener : listeners_) {
    // Without a current engine the listener is called directly, so an exception from it reaches
    // the caller of Invoke and the remaining listeners do not run.
    if (auto* engine = Engine::TryCurrent())
      engine->Contain("a code listener", listener);
    else
      listener();
  }
}

}  // namespace gloam
