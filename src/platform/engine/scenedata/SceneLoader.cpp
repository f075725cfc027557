/*
 * Builds a Scene from scene text in stages. Collect parses the file and the files it includes into
 * an ordered list of parts; BuildParts then reads the assets of the parts, registers their
 * templates and builds their objects, so that a later stage can name what an earlier one made. One
 * BindContext travels through the readers with the location that errors name and the object whose
 * components are being read, so each reader sets these before a read and resets them afterwards.
 * Until the build ends the scene belongs to a local unique_ptr, so a failed load leaves no
 * half-built scene behind.
 */
#include "platform/engine/scenedata/SceneLoader.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/FieldCodec.h>
#include "platform/engine/scenedata/SceneJson.h"

namespace gloam::scenedata {
namespace {

using nlohmann::json;

// Whatever a read throws beyond the loader's own checks (a library's type or
// range error, a component's constructor) still names the place it was read at.
template <class Read>
decltype(auto) NamingThePlace(BindContext& ctx, Read&& read) {
  // A SceneLoadError passes through unchanged because it already names its place. Other exceptions
  // take the location ctx holds at that moment, which is why the readers keep it current. The
  // decltype(auto) return lets a callback hand back a reference, as the template builder does.
  try {
    return read();
  } catch (const SceneLoadError&) {
    throw;
  } catch (const std::exception& e) {
    ctx.Fail(std::string("cannot be read (") + e.what() + ")");
  }
}

// Refuses a misspelled key instead of ignoring it. For "enable" in a component the message reads:
// unknown key 'enable' in a component (allowed: type, enabled, fields).
void CheckKeys(const json& j, std::initializer_list<std::string_view> allowed, BindContext& ctx,
               std::string_view what) {
  for (const auto& [key, value] : j.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      std::string list;
      for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      ctx.Fail("unknown key '" + key + "' in " + std::string(what) + " (allowed: " + list + ")");
    }
  }
}

// A key that is left out calls no setter, so the transform keeps the value it was constructed
// with. The field name is put back at the end for the caller.
void ReadTransform(SceneObject& object, const json& j, BindContext& ctx) {
  const std::string saved = ctx.location.field;
  if (j.contains("position")) {
    ctx.location.field = "position";
    Vector3 p;
    FieldCodec<Vector3>::Read(p, j["position"], ctx);
    object.transform().SetLocalPosition(p);
  }
  if (j.contains("rotation")) {
    ctx.location.field = "rotation";
    Vector3 e;
    FieldCodec<Vector3>::Read(e, j["rotation"], ctx);
    object.transform().SetLocalEulerAngles(e);
  }
  if (j.contains("scale")) {
    ctx.location.field = "scale";
    Vector3 s;
    FieldCodec<Vector3>::Read(s, j["scale"], ctx);
    object.transform().SetLocalScale(s);
  }
  ctx.location.field = saved;
}

// Creates the component by its registered name, attaches it and only then reads its data. The
// checks rely on Fail not returning: the lines after each one use what it tested, such as info and
// info->create.
void ReadComponent(SceneObject& object, const json& j, BindContext& ctx) {
  ctx.location.component.clear();
  ctx.location.field.clear();
  if (!j.is_object()) ctx.Fail("a component must be an object, got " + JsonKind(j));
  CheckKeys(j, {"type", "enabled", "fields"}, ctx, "a component");
  if (!j.contains("type") || !j["type"].is_string()) ctx.Fail("a component needs \"type\", its registered name");
  const std::string type = j["type"].get<std::string>();
  ctx.location.component = type;
  const TypeInfo* info = FindRegisteredType(type);
  if (!info || !info->create) ctx.Fail("unknown component type '" + type + "'");

  std::unique_ptr<Component> component = info->create();
  // Taken before the move below, which leaves the pointer empty.
  Component& c = *component;
  object.Attach(std::move(component));
  if (j.contains("enabled")) {
    ctx.location.field = "enabled";
    bool enabled = true;
    FieldCodec<bool>::Read(enabled, j["enabled"], ctx);
    c.SetEnabled(enabled);
  }
  if (j.contains("fields")) {
    // Without this, an error in the fields would still name "enabled".
    ctx.location.field.clear();
    ReadStruct(*info, info->self(c), j["fields"], ctx);
  }
  // The checks are deferred, not run on the spot, and get their location passed in because
  // ctx.location has moved on by then. An empty string means no problem. The lambda keeps a raw
  // pointer to the component, so the object must outlive the fixups.
  if (!info->checks.empty()) {
    const void* self = info->self(c);
    ctx.Defer([info, self](const DataLocation& where) {
      for (const auto& check : info->checks) {
        std::string problem = check(self);
        if (!problem.empty()) BindContext::Fail(where, problem);
      }
    });
  }
  ctx.location.component.clear();
  ctx.location.field.clear();
}

}  // namespace

// The loader builds trees before the engine may run them, so it reaches
// ownership directly.
struct Access {
  // The child copies its scene from the parent, so the parent must already be linked. BuildObject
  // keeps to this by linking each object before it builds the children.
  static void AddChild(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    child->parent_ = &parent;
    child->transform_.Changed();
    child->scene_ = parent.scene_;
    parent.children_.push_back(std::move(child));
  }
  static void AddRoot(Scene& scene, std::unique_ptr<SceneObject> root) {
    root->scene_ = &scene;
    scene.roots_.push_back(std::move(root));
  }
  static void SetActiveSelf(SceneObject& object, bool active) { object.activeSelf_ = active; }
  // Erasing the owning pointer destroys the object, so the reference passed in dangles afterwards.
  static void RemoveRoot(Scene& scene, SceneObject& root) {
    auto& roots = scene.roots_;
    roots.erase(std::remove_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == &root; }),
                roots.end());
  }
};

// Builds one object and its subtree, dormant, under `parent` or as a root of `into`.
SceneObject& BuildObject(const json& j, SceneObject* parent, Scene& into, BindContext& ctx);

// Expects ctx.location.objectPath to hold the parent's path, or to be empty for a root. The
// object's own data is read first, then its components, then its children.
SceneObject& BuildObject(const json& j, SceneObject* parent, Scene& into, BindContext& ctx) {
  ctx.location.component.clear();
  ctx.location.field.clear();
  if (!j.is_object()) ctx.Fail("an object must be a JSON object, got " + JsonKind(j));
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
    ctx.Fail("an object needs a non-empty \"name\"");
  const std::string name = j["name"].get<std::string>();
  const std::string parentPath = ctx.location.objectPath;
  // Under "Canvas" an object named "Title" gets the path "Canvas/Title", which its children extend
  // in turn.
  ctx.location.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
  CheckKeys(j, {"name", "tag", "active", "position", "rotation", "scale", "components", "children"}, ctx,
            "an object");

  auto owned = std::make_unique<SceneObject>(ctx.engine(), name);
  SceneObject& object = *owned;
  // Linked before the rest is read, so that components are attached to an object that already has
  // its parent and scene. The reference taken above stays valid because only the owning pointer
  // moves.
  if (parent)
    Access::AddChild(*parent, std::move(owned));
  else
    Access::AddRoot(into, std::move(owned));

  if (j.contains("tag")) {
    ctx.location.field = "tag";
    std::string tag;
    FieldCodec<std::string>::Read(tag, j["tag"], ctx);
    object.SetTag(std::move(tag));
  }
  if (j.contains("active")) {
    ctx.location.field = "active";
    bool active = true;
    FieldCodec<bool>::Read(active, j["active"], ctx);
    Access::SetActiveSelf(object, active);
  }
  ctx.location.field.clear();
  ReadTransform(object, j, ctx);

  // The owner is this object while its components are read, and is put back before the children,
  // which set their own.
  SceneObject* savedOwner = ctx.owner;
  ctx.owner = &object;
  if (j.contains("components")) {
    if (!j["components"].is_array()) ctx.Fail("\"components\" must be a list");
    for (const auto& c : j["components"]) ReadComponent(object, c, ctx);
  }
  ctx.owner = savedOwner;
  if (j.contains("children")) {
    if (!j["children"].is_array()) ctx.Fail("\"children\" must be a list");
    // The recursion goes no deeper than the JSON itself, which ParseSceneJson limits to
    // kMaxSceneNesting levels.
    for (const auto& child : j["children"]) BuildObject(child, &object, into, ctx);
  }
  // Put back so that the next sibling starts from the same parent path. An exception skips this
  // and leaves the failing place in the location for NamingThePlace to report.
  ctx.location.objectPath = parentPath;
  return object;
}

namespace {

// Assets have no object path, so errors name "assets" in its place, with the list's key as the
// field. A list that is left out is skipped.
void ReadAssets(Scene& scene, const json& j, BindContext& ctx) {
  ctx.location.objectPath = "assets";
  if (!j.is_object()) ctx.Fail("\"assets\" must be an object");
  CheckKeys(j, {"textures", "sprites", "audio", "animations"}, ctx, "\"assets\"");
  auto names = [&](const char* key, auto add) {
    if (!j.contains(key)) return;
    ctx.location.field = key;
    if (!j[key].is_array()) ctx.Fail("must be a list of names");
    for (const auto& n : j[key]) {
      if (!n.is_string()) ctx.Fail("expected an asset name, got " + JsonKind(n));
      add(n.get<std::string>());
    }
  };
  auto clips = [&](const char* key, auto add) {
    if (!j.contains(key)) return;
    ctx.location.field = key;
    if (!j[key].is_array()) ctx.Fail("must be a list of {\"name\", \"length\"}");
    for (const auto& n : j[key]) {
      if (!n.is_object() || !n.contains("name") || !n["name"].is_string())
        ctx.Fail("a clip needs a \"name\"");
      // A clip without a "length" gets 0.
      float length = 0;
      if (n.contains("length")) FieldCodec<float>::Read(length, n["length"], ctx);
      if (length < 0) ctx.Fail("a clip's length cannot be negative");
      add(n["name"].get<std::string>(), length);
    }
  };
  names("textures", [&](std::string n) { scene.assets().textures.Add({std::move(n)}); });
  names("sprites", [&](std::string n) { scene.assets().sprites.Add({std::move(n)}); });
  clips("audio", [&](std::string n, float l) { scene.assets().audioClips.Add({std::move(n), l}); });
  clips("animations", [&](std::string n, float l) { scene.assets().animationClips.Add({std::move(n), l}); });
  // Clears everything but the file, so that later errors do not name the assets.
  ctx.location = DataLocation{ctx.location.file, {}, {}, {}};
}

}  // namespace

namespace {

// One file of a scene: the file itself and, before it, the files it includes.
struct Part {
  std::string display;
  json root;
};

// Adds the included files before the file itself, depth first: if A includes B and C, and B
// includes D, the parts come out as D, B, C, A. A file reached by two separate branches is added
// twice.
void Collect(const SceneSource* source, const std::string& display, std::string_view text,
             std::vector<std::string>& stack, std::vector<Part>& parts) {
  json root = ParseSceneJson(display, text);
  if (!root.is_object()) throw SceneLoadError(display + ": a scene file must be a JSON object with \"objects\"");
  for (const auto& [key, value] : root.items())
    if (key != "include" && key != "assets" && key != "templates" && key != "objects")
      throw SceneLoadError(display + ": unknown key '" + key +
                           "' in a scene file (allowed: include, assets, templates, objects)");
  if (root.contains("include")) {
    if (!root["include"].is_array()) throw SceneLoadError(display + ": \"include\" must be a list of file paths");
    for (const auto& inc : root["include"]) {
      if (!inc.is_string()) throw SceneLoadError(display + ": \"include\" must be a list of file paths");
      const std::string path = inc.get<std::string>();
      // The test for ".." looks at the plain text, so a name like "a..b.json" is refused too.
      if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos)
        throw SceneLoadError(display + ": include '" + path + "' must be a path inside the scene directory");
      // The stack holds only the includes being read right now. The top file is not on it, as only
      // its display name is known: if it includes B and B includes it, the cycle is caught when B
      // comes up the second time.
      if (std::find(stack.begin(), stack.end(), path) != stack.end())
        throw SceneLoadError(display + ": include '" + path + "' includes itself");
      // Without a source, each include counts as missing.
      const auto included = source ? source->Read(path) : std::nullopt;
      if (!included) throw SceneLoadError(display + ": included file '" + path + "' is missing");
      stack.push_back(path);
      Collect(source, source->DisplayName(path), *included, stack, parts);
      stack.pop_back();
    }
  }
  // Comes last, both for the order of the parts and because it moves root away.
  parts.push_back(Part{display, std::move(root)});
}

// Goes through the parts once for each stage rather than finishing one part at a time, so an
// object in an early file can use an asset or template from a later one.
void BuildParts(Engine& engine, Scene& sceneRef, const std::vector<Part>& parts, BindContext& ctx) {
  Scene* scene = &sceneRef;
  for (const Part& part : parts) {
    ctx.location = DataLocation{part.display, {}, {}, {}};
    if (part.root.contains("assets")) ReadAssets(*scene, part.root["assets"], ctx);
  }

  // Templates first, so objects and other templates can name them.
  std::vector<std::pair<std::string, std::shared_ptr<const json>>> templateData;
  for (const Part& part : parts) {
    ctx.location = DataLocation{part.display, {}, {}, {}};
    if (!part.root.contains("templates")) continue;
    if (!part.root["templates"].is_array()) ctx.Fail("\"templates\" must be a list of objects");
    for (const auto& t : part.root["templates"]) {
      if (!t.is_object() || !t.contains("name") || !t["name"].is_string())
        ctx.Fail("a template needs a \"name\"");
      const std::string name = t["name"].get<std::string>();
      // Looks in the scene, not in this file, so a name must be unique across the parts.
      if (scene->FindTemplate(name)) ctx.Fail("two templates are named '" + name + "'");
      // A copy shared with the lambda below, because parts is gone once BuildScene returns while
      // the template stays with the scene.
      auto data = std::make_shared<const json>(t);
      templateData.emplace_back(part.display, data);
      Scene* owner = scene;
      std::string file = part.display;
      // Each spawn gets a fresh context whose path starts at the parent, and runs its fixups
      // before the object is handed out. Without a parent, the object becomes a root of the active
      // scene.
      scene->AddTemplate(std::make_unique<Template>(
          name, [data, owner, file](Engine& e, SceneObject* parent) -> SceneObject& {
            BindContext clone(e, *owner, file + " (template)");
            clone.location.objectPath = parent ? parent->path() : std::string();
            return NamingThePlace(clone, [&]() -> SceneObject& {
              SceneObject& built = BuildObject(*data, parent, parent ? *parent->scene() : e.activeScene(), clone);
              clone.RunFixups();
              return built;
            });
          }));
    }
  }

  for (const Part& part : parts) {
    ctx.location = DataLocation{part.display, {}, {}, {}};
    if (!part.root.contains("objects")) continue;
    if (!part.root["objects"].is_array()) ctx.Fail("\"objects\" must be a list");
    for (const auto& object : part.root["objects"]) {
      // A file may hang its objects under an object an earlier file built
      // ("parent": "Canvas"), so that parts of one screen live in their own files.
      if (!object.is_object() || !object.contains("parent")) {
        // Something that is not an object comes here as well, and BuildObject reports it.
        BuildObject(object, nullptr, *scene, ctx);
        continue;
      }
      if (!object["parent"].is_string()) ctx.Fail("\"parent\" must be the path of an object built before this one");
      const std::string parentPath = object["parent"].get<std::string>();
      SceneObject* parent = scene->FindPath(parentPath);
      if (!parent)
        ctx.Fail("\"parent\" '" + parentPath +
                 "' names no object built before this one; list the file that builds it earlier in \"include\"");
      // BuildObject does not allow the key "parent" and the part is const, so the key is taken out
      // of a copy.
      json child = object;
      child.erase("parent");
      // BuildObject extends this path and puts it back on return, so it has to be cleared
      // afterwards or the next root would appear to sit under this parent.
      ctx.location.objectPath = parent->path();
      BuildObject(child, parent, *scene, ctx);
      ctx.location.objectPath.clear();
    }
  }
  // Waits until the objects of all parts exist, so that a deferred step can reach an object built
  // after the one that deferred it.
  ctx.RunFixups();

  // A dry run of every template, so that a broken one fails the load rather
  // than the first spawn.
  for (const auto& entry : templateData) {
    const json& data = *entry.second;
    BindContext check(engine, *scene, entry.first);
    // Errors then read like "templates/Zombie", which tells them apart from objects of the scene.
    check.location.objectPath = "templates";
    NamingThePlace(check, [&] {
      SceneObject& built = BuildObject(data, nullptr, *scene, check);
      // Must run before the removal, because deferred checks point into the components of the
      // built object.
      check.RunFixups();
      Access::RemoveRoot(*scene, built);
    });
  }
}

}  // namespace

// Collect runs outside NamingThePlace because its own errors already carry the file's display
// name. The parts stay alive until BuildParts is done with them.
std::unique_ptr<Scene> BuildScene(Engine& engine, const std::string& displayName, std::string_view text,
                                  std::string sceneName, int buildIndex, const SceneSource* includes) {
  std::vector<Part> parts;
  std::vector<std::string> stack;
  Collect(includes, displayName, text, stack, parts);

  auto scene = std::make_unique<Scene>(std::move(sceneName), buildIndex);
  BindContext ctx(engine, *scene, displayName);
  NamingThePlace(ctx, [&] { BuildParts(engine, *scene, parts, ctx); });
  return scene;
}

}  // namespace gloam::scenedata
