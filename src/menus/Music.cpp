/*
 * Plays background tracks one after another at the stored music volume. Start picks any clip at
 * random; once the source is no longer playing, Update draws a different one through
 * DrawOtherThan. The volume is read once in Start, and an empty list plays nothing.
 */
#include <gloamrest/menus/Music.h>

#include <algorithm>

#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace GUIScripts {

void Music::Start() {
  audioSource = GetComponent<gloam::AudioSource>();
  audioSource->volume = gloam::Prefs::GetFloat(keys::MusicVolume, 0.0f);
  if (audioclips.empty()) return;
  // With three clips the draw has to give 0, 1 or 2, so the count is the bound left out.
  audioSource->clip = audioclips[static_cast<std::size_t>(gloam::Random::Range(0, static_cast<int>(audioclips.size())))];
  audioSource->Play();
}

void Music::Update() {
  if (audioclips.empty() || audioSource->isPlaying()) return;
  audioSource->clip = DrawOtherThan(audioSource->clip);
  audioSource->Play();
}

gloam::AudioClip* Music::DrawOtherThan(const gloam::AudioClip* current) const {
  // With no other track to draw (one track, or every entry the same clip) the
  // search would never end: the current track plays again.
  const bool anotherExists =
      std::any_of(audioclips.begin(), audioclips.end(), [&](const gloam::AudioClip* c) { return c != current; });
  if (!anotherExists) return audioclips.front();
  const int count = static_cast<int>(audioclips.size());
  gloam::AudioClip* drawn = nullptr;
  // Redraws until the pointer differs, so the list A, A, B with A playing can only give B. The
  // test above guarantees that the loop has something to find.
  do {
    drawn = audioclips[static_cast<std::size_t>(gloam::Random::Range(0, count))];
  } while (drawn == current);
  return drawn;
}

void Music::Reflect(gloam::TypeBuilder<Music>& t) {
  t.Field("audioclips", &Music::audioclips);
  t.Check([](const Music& m) -> std::string {
    if (!m.GetComponent<gloam::AudioSource>()) return "Music needs an AudioSource on the same object";
    for (const gloam::AudioClip* clip : m.audioclips)
      if (!clip) return "audioclips: every entry needs an audio clip";
    // A clip without length could end at once, and Update would then start another every frame.
    for (const gloam::AudioClip* clip : m.audioclips)
      if (clip->length <= 0) return "audioclips: '" + clip->name + "' needs a length above 0 under \"audio\" in the assets";
    return "";
  });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::Music, "GUIScripts::Music");
