// The static faces game code uses; each forwards to the current engine.
#include <cstdint>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/SceneManager.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/device/Application.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/device/Screen.h>
#include <gloamrest/engine/device/SystemInfo.h>

namespace gloam {

// --- Time ---
float Time::time() { return static_cast<float>(Engine::Current().time()); }
// A float has 24 significant bits, so past 131072 seconds, about 36 hours, time() moves in steps
// of 1/64 second; this one keeps the engine's full double.
double Time::timeAsDouble() { return Engine::Current().time(); }
float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::timeScale() { return Engine::Current().timeScale(); }
void Time::setTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
float Time::unscaledTime() { return static_cast<float>(Engine::Current().unscaledTime()); }
float Time::unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
std::uint64_t Time::frameCount() { return Engine::Current().frameCount(); }

// --- Random ---
// Integer and float mappings are written out rather than taken from <random>'s
// distributions, whose output differs between standard libraries.
int Random::Range(int min, int max) {
  // An empty or reversed range gives min without taking a draw, so the generator's sequence does
  // not move on.
  if (max <= min) return min;
  // Widened before subtracting, because INT_MAX - INT_MIN does not fit an int.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  const std::uint64_t draw = Engine::Current().rng()();
  // Scales a 32-bit draw to the span and keeps the high half, so max itself is never returned. For
  // Range(0, 6) a draw of 2147483648 gives 12884901888 >> 32 = 3. With a span below 2^32 the
  // product still fits 64 bits.
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>((draw * span) >> 32));
}

float Random::Range(float min, float max) {
  // Dividing by the largest 32-bit value makes u reach exactly 1, so unlike the int overload this
  // one can return max.
  const double u = static_cast<double>(Engine::Current().rng()()) / 4294967295.0;
  return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

// The float literals matter: Range(0, 1) would pick the int overload, which gives only 0.
float Random::value() { return Range(0.0f, 1.0f); }

// Reseeds the one generator that both Range overloads and value() draw from, so the same seed
// followed by the same calls repeats the same results.
void Random::InitState(std::uint32_t seed) { Engine::Current().rng().seed(seed); }

// --- Prefs ---
PreferenceStore& Prefs::store() { return Engine::Current().prefs(); }
// The store is looked up once, when the batch is built, while the calls below look up the current
// engine's store each time.
Prefs::Batch::Batch() : PreferenceStore::Batch(store()) {}
bool Prefs::HasKey(std::string_view key) { return store().HasKey(key); }
std::int32_t Prefs::GetInt(std::string_view key, std::int32_t d) { return store().GetInt(key, d); }
float Prefs::GetFloat(std::string_view key, float d) { return store().GetFloat(key, d); }
std::string Prefs::GetString(std::string_view key, std::string_view d) { return store().GetString(key, d); }
void Prefs::SetInt(std::string_view key, std::int32_t v) { store().SetInt(key, v); }
void Prefs::SetFloat(std::string_view key, float v) { store().SetFloat(key, v); }
void Prefs::SetString(std::string_view key, std::string_view v) { store().SetString(key, v); }
void Prefs::DeleteKey(std::string_view key) { store().DeleteKey(key); }
void Prefs::DeleteAll() { store().DeleteAll(); }
void Prefs::Save() { store().Save(); }

// --- SystemInfo ---
const std::string& SystemInfo::deviceUniqueIdentifier() { return Engine::Current().deviceId(); }

// --- Application ---
int Application::targetFrameRate() { return Engine::Current().targetFrameRate(); }
void Application::setTargetFrameRate(int fps) { Engine::Current().SetTargetFrameRate(fps); }
// True whenever an engine is current, even a paused one. It asks TryCurrent, so it can be called
// when there is no engine.
bool Application::isPlaying() { return Engine::TryCurrent() != nullptr; }
bool Application::isPaused() { return Engine::Current().paused(); }
void Application::Quit() {
  Engine& engine = Engine::Current();
  // Inside a frame the call only leaves a request and returns, so the caller's remaining code
  // still runs; outside a frame the engine quits before this returns.
  if (engine.inFrame())
    engine.RequestQuit();  // notices go out at the end of the frame
  else
    engine.Quit();
}
bool Application::quitRequested() { return Engine::Current().quitRequested(); }
const Settings& Application::settings() { return Engine::Current().settings(); }
// The caller gets no result: a link that could not be handed over shows only as a warning in the
// engine's log.
void Application::OpenURL(std::string_view address) {
  Engine& engine = Engine::Current();
  const BrowserOutcome outcome = engine.browser().OpenURL(address);
  if (!outcome.handedOver) engine.log().Write(LogLevel::Warning, "link not opened: " + outcome.problem);
}

// --- Screen ---
int Screen::width() { return Engine::Current().screenWidth(); }
int Screen::height() { return Engine::Current().screenHeight(); }
bool Screen::fullScreen() { return Engine::Current().fullScreen(); }
void Screen::SetResolution(int width, int height, bool fullScreen) {
  Engine::Current().SetResolution(width, height, fullScreen);
}
// Takes the last entry of the mode list, so the list must not be empty and its order decides the
// answer. The size in use comes from width() and height().
Resolution Screen::currentResolution() { return Engine::Current().displayModes().back(); }
const std::vector<Resolution>& Screen::resolutions() { return Engine::Current().displayModes(); }

// --- SceneManager ---
void SceneManager::LoadScene(int buildIndex) { Engine::Current().LoadScene(buildIndex); }
void SceneManager::LoadScene(std::string_view name) { Engine::Current().LoadScene(name); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  return Engine::Current().LoadSceneAsync(buildIndex);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  // An unknown name gives a failed operation, as a bad index does.
  Engine& engine = Engine::Current();
  // The name becomes an index first, so both async overloads share one path through the engine.
  return engine.LoadSceneAsync(engine.SceneIndex(name));
}
Scene& SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }
int SceneManager::sceneCountInBuildSettings() { return Engine::Current().sceneCount(); }

}  // namespace gloam
