/*
 * Raises the match's events and runs the match flow: pausing, death, revival, restart and leaving
 * for the menu. A static raiser calls the subscribers of its event at once, and the component on
 * the scene is one of them from Start until OnDestroy. Its handlers switch buttons, camera
 * parameters and the time scale, with routines for the steps that must wait. Start also applies
 * the stored settings and reads what LevelManager::Awake has put in its statics, so that must have
 * run before. Alongside the events, match facts are raised for outside listeners.
 */
#include <gloamrest/match/EventManager.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include <gloamrest/economy/SaveMe.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/SceneManager.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/device/Screen.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/PlayerController.h>
#include "match/MatchFactsRaise.h"
#include "platform/engine/core/ThreadStatics.h"

namespace other {

namespace {

// Fields are required by the scene data (checked at load); a hub built by
// code may leave some out, so each use skips a missing one.
void Show(gloam::SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void SetCamera(gloam::Animator* anim, std::string_view parameter, bool value) {
  if (anim) anim->SetBool(parameter, value);
}

// Pulsed on every hit: resolved once.
const gloam::AnimatorParameter kHitCam{"HitCam"};

// Takes a parameter resolved beforehand, where the overload above is given its name on each call.
void SetCamera(gloam::Animator* anim, const gloam::AnimatorParameter& parameter, bool value) {
  if (anim) anim->SetBool(parameter, value);
}

void SetTexture(gloam::Renderer* renderer, gloam::Texture* texture) {
  if (renderer) renderer->material().mainTexture = texture;
}

// A whole run of decimal digits, else nothing.
std::optional<int> ParseDigits(std::string_view text) {
  // "1920" gives 1920. An empty text, "-5" or " 12" gives nothing, and the digit test is what
  // keeps out the minus sign, which from_chars would accept.
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for an int, such as "99999999999", is all digits but ends here with an
  // error, so it gives nothing either.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// --- static side ----------------------------------------------------------

namespace {
// The events are left to their subscribers: every component leaves them when
// destroyed, and a host may listen across engines.
void FreshHub() { EventManager::isAllBlock = false; }
// Exists for its initialiser, which registers FreshHub before any engine code asks for it; nothing
// reads the value.
[[maybe_unused]] const bool kHubIsPerThread = gloam::ThreadStatics::Register(&FreshHub);
}  // namespace

// Each raiser returns after its subscribers have run. A handler that subscribes or unsubscribes
// meanwhile changes the next raise, not this one.
void EventManager::KillZombie() { KillZombieEvent.Raise(); }
void EventManager::GiveCoins() { GiveCoinsEvent.Raise(); }
void EventManager::Block() { BlockEvent.Raise(); }
void EventManager::BlockOff() { BlockOffEvent.Raise(); }
void EventManager::DestroyZombie() { DestroyZombieEvent.Raise(); }

void EventManager::Death() {
  // With no subscriber the call leaves isDead as it was and raises no fact, so a later call can
  // still count as the death.
  if (DeathEvent.size() == 0) return;
  // The attackers call this on every step once health is gone: one death per life.
  if (AI::PlayerController::isDead) return;
  // Set before the raise, so that a handler which leads back here returns at the test above
  // instead of raising a second death.
  AI::PlayerController::isDead = true;
  DeathEvent.Raise();
  // Comes after the event: fact listeners hear of the death once the game's own handlers have
  // dealt with it.
  gloamrest::facts::internal::RaiseDeath();
}

void EventManager::Again() { AgainEvent.Raise(); }
void EventManager::Hit() { HitEvent.Raise(); }
void EventManager::RecycleZombie() { RecycleZombieEvent.Raise(); }
void EventManager::Dance() { DanceEvent.Raise(); }
void EventManager::UseEnergy() { UseEnergyEvent.Raise(); }
void EventManager::Spears() { SpearsEvent.Raise(); }
void EventManager::SaveMe() { SaveMeEvent.Raise(); }
void EventManager::Wind() { WindEvent.Raise(); }
void EventManager::Heal() { HealEvent.Raise(); }
void EventManager::StartZombieTelekinesis() { StartZombieTelekinesisEvent.Raise(); }
void EventManager::KillZombieTelekinesis() { KillZombieTelekinesisEvent.Raise(); }

// --- instance side --------------------------------------------------------

const std::array<EventManager::Subscription, 7> EventManager::kSubscriptions{{
    {[]() -> Event& { return DeathEvent; }, &EventManager::StartDeath},
    {[]() -> Event& { return BlockEvent; }, &EventManager::StartBlock},
    {[]() -> Event& { return BlockOffEvent; }, &EventManager::StartBlockOff},
    {[]() -> Event& { return HitEvent; }, &EventManager::StartHit},
    {[]() -> Event& { return SaveMeEvent; }, &EventManager::StartSaveMe},
    {[]() -> Event& { return StartZombieTelekinesisEvent; }, &EventManager::BlockAll},
    {[]() -> Event& { return KillZombieTelekinesisEvent; }, &EventManager::UnBlockAll},
}};

void EventManager::Awake() { RestoreFps(); }

void EventManager::Start() {
  // The flag is static and outlives the component, so a hold left over from an earlier match is
  // cleared here.
  isAllBlock = false;
  for (const Subscription& s : kSubscriptions) s.event().Subscribe(Callback::Bind(this, s.handler));
  RestoreEnergy();
  RestoreVolume();
  Resolution();
  Effects();
}

void EventManager::OnDestroy() {
  // Bind with the same object and handler makes a callback equal to the one Start subscribed,
  // which is how the event finds it. Where Start never ran there is no equal entry and nothing
  // changes.
  for (const Subscription& s : kSubscriptions) s.event().Unsubscribe(Callback::Bind(this, s.handler));
}

void EventManager::RestoreFps() {
  // A stored 0 counts as no choice and gives 60; a stored 30 gives 30.
  const std::int32_t fps = gloam::Prefs::GetInt(keys::Fps);
  gloam::Application::setTargetFrameRate(fps != 0 ? fps : 60);
}

void EventManager::RestoreEnergy() {
  // Only "Red" and "Black" replace the textures. With "Blue", or no energy set, both renderers
  // keep the ones they already have.
  if (LevelManager::nameEnergy == "Red") {
    SetTexture(particles1, redTexture);
    SetTexture(particles2, redTexture);
  } else if (LevelManager::nameEnergy == "Black") {
    SetTexture(particles1, blackTexture);
    SetTexture(particles2, blackTexture);
  }
}

void EventManager::RestoreVolume() {
  // The music volume needs both the stored key and the audio source; the main volume needs only
  // its key, as it is set on the listener for all sound.
  if (gloam::Prefs::HasKey(keys::MusicVolume) && audioMusic)
    audioMusic->volume = gloam::Prefs::GetFloat(keys::MusicVolume);
  if (gloam::Prefs::HasKey(keys::MainVolume)) gloam::AudioListener::setVolume(gloam::Prefs::GetFloat(keys::MainVolume));
}

void EventManager::Resolution() {
  if (!gloam::Prefs::HasKey(keys::ResolutionSelected)) return;
  const std::string text = gloam::Prefs::GetString(keys::ResolutionSelected);
  const std::size_t x = text.find('x');
  // A text that is not "digits x digits" applies nothing rather than a guess.
  if (x == std::string::npos) return;
  // "1280x720" splits at index 4 into "1280" and "720". With "1280x720x2" the split is still at
  // the first x, so the height text is "720x2", which is refused.
  const std::optional<int> width = ParseDigits(std::string_view(text).substr(0, x));
  const std::optional<int> height = ParseDigits(std::string_view(text).substr(x + 1));
  if (!width || !height) return;
  gloam::Screen::SetResolution(*width, *height, true);
}

void EventManager::Effects() {
  // Only ever hides the object: with effects on, it stays as the scene has it.
  if (!LevelManager::effects) Show(ParticlesOld, false);
}

// These two set the static flag shared by the whole match, while StartBlock and StartBlockOff
// below set this component's own isBlock.
void EventManager::BlockAll() { isAllBlock = true; }
void EventManager::UnBlockAll() { isAllBlock = false; }
void EventManager::StartBlock() { isBlock = true; }
void EventManager::StartBlockOff() { isBlock = false; }

void EventManager::StartHit() { StartRoutine(HitPause()); }

gloam::Routine EventManager::HitPause() {
  SetCamera(anim, kHitCam, true);
  // The wait leaves the parameter true until the routine is resumed, so the animator can see the
  // pulse. A routine stopped during the wait never clears it, which is why StartSaveMe and
  // ButtonAgain clear HitCam themselves.
  co_await gloam::WaitForSeconds{0.001f};
  SetCamera(anim, kHitCam, false);
}

// The camera moves at once; the buttons and the freeze follow a second later, in the routine.
void EventManager::StartDeath() {
  SetCamera(anim, "DeathCam", true);
  StartRoutine(PauseAfterDeath());
}

gloam::Routine EventManager::PauseAfterDeath() {
  co_await gloam::WaitForSeconds{1.0f};
  Show(PauseButton, false);
  Show(AgainButton, true);
  Show(ExitButton, true);
  // The revival button is offered only while at least one is left to spend: a count of 0 leaves it
  // untouched.
  if (saveMe && saveMe->countSaveMe.GetValue() >= 1) Show(SaveMeButton, true);
  // Freezes the game until StartSaveMe, ButtonAgain, GoToMenu or SetPause(false) puts the scale
  // back to 1.
  gloam::Time::setTimeScale(0);
}

// Runs as the handler of SaveMeEvent and is also exposed by name in Reflect.
void EventManager::StartSaveMe() {
  Show(PauseButton, true);
  SetCamera(anim, "DeathCam", false);
  SetCamera(anim, "MoveToZombieTelekinesis", false);
  SetCamera(anim, "HitCam", false);
  gloam::Time::setTimeScale(1);
  // Ends a PauseAfterDeath still waiting. After a revival 0.4 seconds into its wait, it would
  // otherwise go on to show the death buttons and freeze the running game.
  StopAllRoutines();
}

void EventManager::ButtonAgain() {
  // Subscribers of the restart run first, before the buttons, bar and camera are put back and
  // before the zombies are recycled.
  Again();
  Show(PauseButton, true);
  Show(AgainButton, false);
  Show(ExitButton, false);
  Show(BackButton, false);
  Show(SaveMeButton, false);
  if (hpBar) hpBar->SetValue(1);
  SetCamera(anim, "DeathCam", false);
  SetCamera(anim, "MoveToZombieTelekinesis", false);
  SetCamera(anim, "HitCam", false);
  RecycleZombie();
  gloam::Time::setTimeScale(1);
  // As in StartSaveMe, a death routine still waiting must not freeze the new run.
  StopAllRoutines();
  // Raised last, so listeners find the time scale and the screen already reset. Listening() spares
  // building the fact when nobody would hear it.
  if (gloamrest::facts::internal::Listening()) gloamrest::facts::internal::Raise(gloamrest::facts::AgainPressed{});
}

void EventManager::GoToMenu() {
  // A pause or a death may have left the scale at 0, and it is not a field of the scene being
  // left, so the menu could start frozen.
  gloam::Time::setTimeScale(1);
  // Told before the load: outside a frame it takes this component with it.
  if (gloamrest::facts::internal::Listening()) gloamrest::facts::internal::Raise(gloamrest::facts::ExitedToMenu{});
  // Outside a frame this unloads the scene, this component included: nothing after it.
  gloam::SceneManager::LoadScene(0);
}

// Keeps no record of the earlier state: two calls with true raise MatchPaused twice. The scale is
// set first, so listeners already see the new one.
void EventManager::SetPause(bool condition) {
  gloam::Time::setTimeScale(condition ? 0 : 1);
  namespace facts = gloamrest::facts;
  if (!facts::internal::Listening()) return;
  if (condition)
    facts::internal::Raise(facts::MatchPaused{});
  else
    facts::internal::Raise(facts::MatchResumed{});
}

// The texts are the names under which fields and methods are reached from outside the code, so
// renaming a member must leave its text alone. A new required field needs a line both here and in
// the check below.
void EventManager::Reflect(gloam::TypeBuilder<EventManager>& t) {
  t.Field("anim", &EventManager::anim)
      .Field("AgainButton", &EventManager::AgainButton)
      .Field("ExitButton", &EventManager::ExitButton)
      .Field("BackButton", &EventManager::BackButton)
      .Field("SaveMeButton", &EventManager::SaveMeButton)
      .Field("PauseButton", &EventManager::PauseButton)
      .Field("hpBar", &EventManager::hpBar)
      .Field("ParticlesOld", &EventManager::ParticlesOld)
      .Field("redTexture", &EventManager::redTexture)
      .Field("blackTexture", &EventManager::blackTexture)
      .Field("particles1", &EventManager::particles1)
      .Field("particles2", &EventManager::particles2)
      .Field("saveMe", &EventManager::saveMe)
      .Field("audioMusic", &EventManager::audioMusic)
      .Method("ButtonAgain", &EventManager::ButtonAgain)
      .Method("GoToMenu", &EventManager::GoToMenu)
      .Method("SetPause", &EventManager::SetPause)
      .Method("StartSaveMe", &EventManager::StartSaveMe)
      .Check([](const EventManager& m) -> std::string {
        const std::pair<const char*, bool> required[] = {
            {"anim", m.anim != nullptr},
            {"AgainButton", m.AgainButton != nullptr},
            {"ExitButton", m.ExitButton != nullptr},
            {"BackButton", m.BackButton != nullptr},
            {"SaveMeButton", m.SaveMeButton != nullptr},
            {"PauseButton", m.PauseButton != nullptr},
            {"hpBar", m.hpBar != nullptr},
            {"ParticlesOld", m.ParticlesOld != nullptr},
            {"redTexture", m.redTexture != nullptr},
            {"blackTexture", m.blackTexture != nullptr},
            {"particles1", m.particles1 != nullptr},
            {"particles2", m.particles2 != nullptr},
            {"saveMe", m.saveMe != nullptr},
            {"audioMusic", m.audioMusic != nullptr},
        };
        // Gathers every missing name rather than stopping at the first: without anim and hpBar the
        // message ends in "missing: anim, hpBar". An empty result means the component passes.
        std::string missing;
        for (const auto& [name, set] : required)
          if (!set) missing += missing.empty() ? name : std::string(", ") + name;
        return missing.empty() ? std::string() : "the match flow needs every field set; missing: " + missing;
      });
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::EventManager, "other::EventManager");
