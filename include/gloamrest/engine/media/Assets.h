#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace gloam {

// Named assets a scene file declares under "assets". The headless engine
// keeps what the game logic reads of them: the name, and a length for clips.
// They belong to their scene and live until it unloads.

/// A texture, by name (scene data: "textures": ["name", ...]).
struct Texture {
  /// The name scene data gives it.
  std::string name;
};
/// A sprite, by name (scene data: "sprites": ["name", ...]).
struct Sprite {
  /// The name scene data gives it.
  std::string name;
};
/// A sound (scene data: "audio": [{"name": ..., "length": seconds}, ...]).
struct AudioClip {
  /// The name scene data gives it.
  std::string name;
  /// Seconds of real time; 0 when scene data gives none.
  float length = 0;
};
/// An animation (scene data: "animations": [{"name": ..., "length": seconds}, ...]).
struct AnimationClip {
  /// The name scene data gives it.
  std::string name;
  /// Seconds of game time; 0 when scene data gives none.
  float length = 0;
};

/// The assets of one kind in a scene, by name. Addresses stay put while the
/// table lives, so fields may point at them.
template <class A>
class AssetTable {
public:
  /// The asset of that name, or null.
  A* Find(std::string_view name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second.get();
  }
  /// Adds an asset; one of the same name is replaced (pointers to the old one dangle).
  A& Add(A asset) {
    auto owned = std::make_unique<A>(std::move(asset));
    A& ref = *owned;
    items_[ref.name] = std::move(owned);
    return ref;
  }
  /// How many assets the table holds.
  std::size_t size() const { return items_.size(); }

private:
  std::map<std::string, std::unique_ptr<A>, std::less<>> items_;
};

/// The assets a scene declares, a table per kind (Scene::assets()).
struct Assets {
  /// By name: "textures", "sprites", "audio" and "animations" in scene data.
  AssetTable<Texture> textures;
  /// \copydoc textures
  AssetTable<Sprite> sprites;
  /// \copydoc textures
  AssetTable<AudioClip> audioClips;
  /// \copydoc textures
  AssetTable<AnimationClip> animationClips;
};

/// Which table holds an asset type; used by scene data to bind asset fields.
template <class A> AssetTable<A>& TableOf(Assets& a);
template <> inline AssetTable<Texture>& TableOf<Texture>(Assets& a) { return a.textures; }
template <> inline AssetTable<Sprite>& TableOf<Sprite>(Assets& a) { return a.sprites; }
template <> inline AssetTable<AudioClip>& TableOf<AudioClip>(Assets& a) { return a.audioClips; }
template <> inline AssetTable<AnimationClip>& TableOf<AnimationClip>(Assets& a) { return a.animationClips; }

}  // namespace gloam
