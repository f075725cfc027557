#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace gloam {

// Named assets a scene file declares. The headless engine keeps what the game
// logic reads of them: the name, and a length for clips.
struct Texture {
  std::string name;
};
struct Sprite {
  std::string name;
};
struct AudioClip {
  std::string name;
  float length = 0;
};
struct AnimationClip {
  std::string name;
  float length = 0;
};

template <class A>
class AssetTable {
public:
  A* Find(std::string_view name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second.get();
  }
  A& Add(A asset) {
    auto owned = std::make_unique<A>(std::move(asset));
    A& ref = *owned;
    items_[ref.name] = std::move(owned);
    return ref;
  }
  std::size_t size() const { return items_.size(); }

private:
  std::map<std::string, std::unique_ptr<A>, std::less<>> items_;
};

struct Assets {
  AssetTable<Texture> textures;
  AssetTable<Sprite> sprites;
  AssetTable<AudioClip> audioClips;
  AssetTable<AnimationClip> animationClips;
};

// Which table holds an asset type; used by scene data to bind asset fields.
template <class A> AssetTable<A>& TableOf(Assets& a);
template <> inline AssetTable<Texture>& TableOf<Texture>(Assets& a) { return a.textures; }
template <> inline AssetTable<Sprite>& TableOf<Sprite>(Assets& a) { return a.sprites; }
template <> inline AssetTable<AudioClip>& TableOf<AudioClip>(Assets& a) { return a.audioClips; }
template <> inline AssetTable<AnimationClip>& TableOf<AnimationClip>(Assets& a) { return a.animationClips; }

}  // namespace gloam
