/*
 * Hooks write "label.Hook" through Note into one list that all probes share, so a test can read
 * the order across objects. Update is the exception: it only counts, which keeps the journal short
 * over many frames.
 */
#pragma once

// A component for engine tests: records its hooks into a shared journal and
// offers one field or method of every kind scene data can bind.
#include <string>
#include <vector>

#include <gloamrest/engine/core/CallbackList.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace probe {

std::vector<std::string>& Journal();

struct Entry {
  std::string label;
  int weight = 0;
  static void Reflect(gloam::TypeBuilder<Entry>& t);
};

class Probe : public gloam::Component {
public:
  // Read when a hook runs, so entries made before a test assigns it begin with "probe".
  std::string label = "probe";
  int count = 0;
  float speed = 0;
  bool flag = false;
  gloam::Vector3 offset;
  gloam::SceneObject* target = nullptr;
  Probe* peer = nullptr;
  const gloam::Template* prefab = nullptr;
  gloam::AnimationClip* clip = nullptr;
  std::vector<float> weights;
  std::vector<Entry> entries;
  gloam::CallbackList onClick;

  // Not bound in Reflect, like updates below, so tests set it from C++.
  bool throwInUpdate = false;
  int updates = 0;

  void Ping() { Journal().push_back(label + ".Ping"); }
  void Add(int n) { count += n; }
  void Say(std::string text) { Journal().push_back(label + ".Say " + text); }
  // Throws so that a test can see how a failing bound call is handled.
  void Fail() { throw std::runtime_error("bound call failure"); }

  static void Reflect(gloam::TypeBuilder<Probe>& t);

protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    // Counted before the throw, so a failing Update still shows up as a call.
    ++updates;
    if (throwInUpdate) throw std::runtime_error("probe failure");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  // One hook gives two different entries, depending on the flag.
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

private:
  void Note(const char* hook) { Journal().push_back(label + "." + hook); }
};

}  // namespace probe
