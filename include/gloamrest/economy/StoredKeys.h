#pragma once

#include <array>
#include <string_view>

/// Every preference key the game stores, once. No other file spells a key.
namespace keys {

// Secure entries, through SecurePrefs.
inline constexpr std::string_view Coins = "coins";                          ///< int
inline constexpr std::string_view Hands = "hands";                          ///< int
inline constexpr std::string_view Shields = "shields";                      ///< int
inline constexpr std::string_view Spears = "spears";                        ///< int
inline constexpr std::string_view SaveMe = "saveme";                        ///< int
inline constexpr std::string_view Energy = "energy";                        ///< text: energy record
inline constexpr std::string_view RouletteSavedTime = "RouletteSavedTime";  ///< text: date-time

// Plain entries, straight in the preference store.
inline constexpr std::string_view Score = "score";                            ///< int: best score
inline constexpr std::string_view CountZombie = "CountZombie";                ///< int: lifetime kills
inline constexpr std::string_view Mode = "Mode";                              ///< int: 0 classic, 1 bosses
inline constexpr std::string_view EffectsOff = "EffectsOff";                  ///< int: 1 means effects ON
inline constexpr std::string_view Shadows = "Shadows";                        ///< int: 1 on
inline constexpr std::string_view MainVolume = "mainVolume";                  ///< float
inline constexpr std::string_view MusicVolume = "musicVolume";                ///< float
inline constexpr std::string_view Resolution = "Resolution";                  ///< text: "WxH"
inline constexpr std::string_view ResolutionSelected = "ResolutionSelected";  ///< text: "WxH"
inline constexpr std::string_view Fps = "fps";                                ///< int
inline constexpr std::string_view DanceAchievement = "DanceAchievement";      ///< int: 1 earned
inline constexpr std::string_view TimeRoulette = "timeRoulette";              ///< text: date-time
inline constexpr std::string_view TimeRouletteServer = "timeRouletteServer";  ///< text: date-time
inline constexpr std::string_view TimeRouletteLocal = "timeRouletteLocal";    ///< text: date-time

/// Where an entry lives: encrypted through SecurePrefs, or plain.
enum class Store { Secure, Plain };
/// How an entry's value is stored.
enum class Form { Int, Float, Text };

/// One row of the key table.
struct StoredKey {
  std::string_view name;  ///< the key
  Store store;  ///< where it lives
  Form form;  ///< how its value is stored
};

/// The whole table, for tools (`gloamrest prefs list` names secure entries by their key instead of
/// their hashed name).
inline constexpr std::array<StoredKey, 21> All{{
    {Coins, Store::Secure, Form::Int},
    {Hands, Store::Secure, Form::Int},
    {Shields, Store::Secure, Form::Int},
    {Spears, Store::Secure, Form::Int},
    {SaveMe, Store::Secure, Form::Int},
    {Energy, Store::Secure, Form::Text},
    {RouletteSavedTime, Store::Secure, Form::Text},
    {Score, Store::Plain, Form::Int},
    {CountZombie, Store::Plain, Form::Int},
    {Mode, Store::Plain, Form::Int},
    {EffectsOff, Store::Plain, Form::Int},
    {Shadows, Store::Plain, Form::Int},
    {MainVolume, Store::Plain, Form::Float},
    {MusicVolume, Store::Plain, Form::Float},
    {Resolution, Store::Plain, Form::Text},
    {ResolutionSelected, Store::Plain, Form::Text},
    {Fps, Store::Plain, Form::Int},
    {DanceAchievement, Store::Plain, Form::Int},
    {TimeRoulette, Store::Plain, Form::Text},
    {TimeRouletteServer, Store::Plain, Form::Text},
    {TimeRouletteLocal, Store::Plain, Form::Text},
}};

/// The keys kept through SecurePrefs.
inline constexpr std::array<std::string_view, 7> Secure{
    Coins, Hands, Shields, Spears, SaveMe, Energy, RouletteSavedTime};

/// The entry of a key, or nullptr for a key the game does not store.
constexpr const StoredKey* Find(std::string_view name) {
  for (const StoredKey& key : All) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

}  // namespace keys
